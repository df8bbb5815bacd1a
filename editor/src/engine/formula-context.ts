// The callback form of the evaluation context. Every field is optional; a callback that throws
// counts as an error value, so that nothing escapes an evaluation.
import type { CellPoint, FormulaValue } from './formula-values';

export interface RawCellRecord {
  v?: FormulaValue;
  f?: string;
}

export interface FormulaContext {
  currentRow?: number;
  currentCol?: number;
  currentSheetName?: string;
  getCellValue?(row: number, col: number, sheetName: string | null): FormulaValue;
  getCellRaw?(row: number, col: number, sheetName: string | null): RawCellRecord | null | '#REF!';
  getCellFormula?(row: number, col: number, sheetName: string | null): string | null | undefined;
  getRangeValues?(
    start: CellPoint,
    end: CellPoint,
    sheetName: string | null,
    options: { preserveEmptyText: boolean },
  ): FormulaValue[] | string;
  getDenseRangeValues?(
    start: CellPoint,
    end: CellPoint,
    sheetName: string | null,
    options: { distinguishBlank: boolean },
  ): FormulaValue[] | string;
  getRowVisibility?(row: number, sheetName: string | null): { hidden?: boolean; filtered?: boolean } | null;
  markVolatile?(): void;
  resolveName?(name: string, callerContext: unknown): FormulaValue;
  resolveStructuredReference?(tableName: string, spec: string): FormulaValue;
  now?(): Date | number;
}

const VALUE_ERROR = '#VALUE!';

const callbacks = [
  'getCellValue',
  'getCellRaw',
  'getCellFormula',
  'getRangeValues',
  'getDenseRangeValues',
  'getRowVisibility',
  'markVolatile',
  'resolveName',
  'resolveStructuredReference',
  'now',
] as const;

// A copy of the context whose callbacks cannot throw into the engine.
export function guardContext(context: FormulaContext | null | undefined): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (!context || typeof context !== 'object') return out;
  for (const key of ['currentRow', 'currentCol', 'currentSheetName'] as const) {
    if (context[key] !== undefined) out[key] = context[key];
  }
  for (const key of callbacks) {
    const fn: unknown = Reflect.get(context, key);
    if (typeof fn !== 'function') continue;
    out[key] = (...args: unknown[]): unknown => {
      try {
        return Reflect.apply(fn, context, args);
      } catch {
        return key === 'now' || key === 'markVolatile' ? undefined : VALUE_ERROR;
      }
    };
  }
  return out;
}
