// The calculation engine service: one engine per workbook model. Values are computed in the
// engine module when read and cached there. The engine follows its model's revisions: before any
// read it forgets what the model's recorded changes made stale, so callers need not report
// changes; invalidateCell, invalidateRange and invalidateAll stay valid and are harmless.
// An engine reads its model through the model's handle: dispose the engine before the model.
import type { EngineModule } from './load-engine';
import type { RangeRecord, SheetRef, WorkbookModel } from './workbook-model';

export type CalcValue = number | string | boolean | null;

export interface CellAddress {
  sheet: string;
  row: number;
  col: number;
}

export interface SpillInfo {
  anchorKey: string;
  rowOffset: number;
  colOffset: number;
  anchorRow: number;
  anchorCol: number;
  rows: number;
  cols: number;
  value: CalcValue;
  range: RangeRecord;
}

export interface Precedents {
  direct: CellAddress[];
  ranges: { sheet: string; range: RangeRecord }[];
}

export interface CalcStats {
  evaluations: number;
  cacheHits: number;
  invalidations: number;
  fullResets: number;
  cachedFormulas: number;
  formulaNodes: number;
  volatileFormulas: number;
  spills: number;
  directEdges: number;
  rangeEdges: number;
}

export interface InvalidateOptions {
  formulaChanged?: boolean;
}

export interface FormulaTrace {
  result: CalcValue;
  steps: { kind: string; expression: string; result: string }[];
  truncated: boolean;
  cellValue: CalcValue;
}

// Values as the module packs a rectangle: kinds 0 number, 1 true, 2 false, 3 text, 4 empty.
interface PackedValues {
  kinds: Uint8Array;
  numbers: Float64Array;
  texts: string[];
}

function unpackValues(packed: PackedValues): CalcValue[] {
  const { kinds, numbers, texts } = packed;
  const out = new Array<CalcValue>(kinds.length);
  let t = 0;
  for (let i = 0; i < kinds.length; i++) {
    switch (kinds[i]) {
      case 0:
        out[i] = numbers[i] ?? 0;
        break;
      case 1:
        out[i] = true;
        break;
      case 2:
        out[i] = false;
        break;
      case 3:
        out[i] = texts[t++] ?? '';
        break;
      default:
        out[i] = null;
    }
  }
  return out;
}

interface CalcHandle {
  delete(): void;
  setWorkbook(model: object | null): void;
  evaluateCell(sheet: string, row: number, col: number): CalcValue;
  evaluateRange(sheet: string, range: RangeRecord): PackedValues | null;
  invalidateCell(sheet: string, row: number, col: number, options: InvalidateOptions | undefined): number;
  invalidateRange(sheet: string, range: RangeRecord, options: InvalidateOptions | undefined): number;
  invalidateAll(): number;
  ensureDynamicSpills(sheet: string): void;
  spillInfoAt(sheet: string, row: number, col: number): SpillInfo | null;
  spillRangeForAnchor(sheet: string, row: number, col: number): RangeRecord | null;
  precedentsForFormula(sheet: string, row: number, col: number): Precedents;
  dependentsForCell(sheet: string, row: number, col: number): CellAddress[];
  buildDependencyGraph(limit: number | undefined): { count: number; truncated: boolean };
  traceFormula(sheet: string, row: number, col: number, options: { maxSteps?: number } | undefined): FormulaTrace | null;
  resolveSheet(current: string, name: string): string | null;
  resolveSheetSpan(current: string, name: string): string[] | null;
  getStats(): CalcStats;
  resetStats(): void;
  decodeKey(key: string): CellAddress | null;
}

export interface CalculationEngineModule extends EngineModule {
  CalculationEngineHandle: new (model: object | null) => CalcHandle;
  calculationKey(sheet: string, row: number, col: number): string;
}

export class CalculationEngineError extends Error {
  override readonly name = 'CalculationEngineError';
}

export function hasCalculationEngine(module: EngineModule): module is CalculationEngineModule {
  return typeof Reflect.get(module, 'CalculationEngineHandle') === 'function';
}

function sheetId(sheet: SheetRef): string {
  return typeof sheet === 'string' ? sheet : sheet.id;
}

const handleRegistry = new FinalizationRegistry<{ delete(): void }>((handle) => handle.delete());

export class CalculationEngine {
  #handle: CalcHandle | null;
  // Keeps the model (and so its C++ memory) alive while this engine reads it.
  #model: WorkbookModel | null;

  constructor(module: CalculationEngineModule, workbook: WorkbookModel | null = null) {
    this.#model = workbook;
    this.#handle = new module.CalculationEngineHandle(workbook ? workbook.nativeHandle() : null);
    handleRegistry.register(this, this.#handle, this);
  }

  get #h(): CalcHandle {
    if (!this.#handle) throw new CalculationEngineError('the calculation engine was disposed');
    return this.#handle;
  }

  get disposed(): boolean {
    return this.#handle === null;
  }

  dispose(): void {
    if (!this.#handle) return;
    handleRegistry.unregister(this);
    this.#handle.delete();
    this.#handle = null;
    this.#model = null;
  }

  get workbook(): WorkbookModel | null {
    return this.#model;
  }

  // The module's engine handle, for services of the same module that read through it.
  nativeHandle(): object {
    return this.#h;
  }

  setWorkbook(workbook: WorkbookModel | null): void {
    this.#h.setWorkbook(workbook ? workbook.nativeHandle() : null);
    this.#model = workbook;
  }

  evaluateCell(sheet: SheetRef, row: number, col: number): CalcValue {
    return this.#h.evaluateCell(sheetId(sheet), row, col);
  }
  // Every cell of a rectangle (a visible area, a range) in one call: one flat array, row by
  // row; null for an unknown sheet, a bad rectangle or one of over 1,048,576 cells.
  evaluateRange(sheet: SheetRef, range: RangeRecord): CalcValue[] | null {
    const packed = this.#h.evaluateRange(sheetId(sheet), range);
    return packed ? unpackValues(packed) : null;
  }
  invalidateCell(sheet: SheetRef, row: number, col: number, options?: InvalidateOptions): number {
    return this.#h.invalidateCell(sheetId(sheet), row, col, options);
  }
  invalidateRange(sheet: SheetRef, range: RangeRecord, options?: InvalidateOptions): number {
    return this.#h.invalidateRange(sheetId(sheet), range, options);
  }
  invalidateAll(): number {
    return this.#h.invalidateAll();
  }
  ensureDynamicSpills(sheet: SheetRef): void {
    this.#h.ensureDynamicSpills(sheetId(sheet));
  }
  spillInfoAt(sheet: SheetRef, row: number, col: number): SpillInfo | null {
    return this.#h.spillInfoAt(sheetId(sheet), row, col);
  }
  spillRangeForAnchor(sheet: SheetRef, row: number, col: number): RangeRecord | null {
    return this.#h.spillRangeForAnchor(sheetId(sheet), row, col);
  }
  precedentsForFormula(sheet: SheetRef, row: number, col: number): Precedents {
    return this.#h.precedentsForFormula(sheetId(sheet), row, col);
  }
  dependentsForCell(sheet: SheetRef, row: number, col: number): CellAddress[] {
    return this.#h.dependentsForCell(sheetId(sheet), row, col);
  }
  buildDependencyGraph(limit?: number): { count: number; truncated: boolean } {
    return this.#h.buildDependencyGraph(limit);
  }
  traceFormula(sheet: SheetRef, row: number, col: number, options?: { maxSteps?: number }): FormulaTrace | null {
    return this.#h.traceFormula(sheetId(sheet), row, col, options);
  }
  resolveSheet(currentSheet: SheetRef, sheetName?: string | null): string | null {
    return this.#h.resolveSheet(sheetId(currentSheet), sheetName ?? '');
  }
  resolveSheetSpan(currentSheet: SheetRef, sheetName?: string | null): string[] | null {
    return this.#h.resolveSheetSpan(sheetId(currentSheet), sheetName ?? '');
  }
  getStats(): CalcStats {
    return this.#h.getStats();
  }
  resetStats(): void {
    this.#h.resetStats();
  }
  decodeKey(key: string): CellAddress | null {
    return this.#h.decodeKey(key);
  }
}

export interface CalculationEngineService {
  readonly CalculationEngine: new (workbook?: WorkbookModel | null) => CalculationEngine;
  key(sheet: SheetRef, row: number, col: number): string;
}

export function createCalculationEngineService(module: EngineModule): CalculationEngineService {
  if (!hasCalculationEngine(module)) throw new CalculationEngineError('the engine module has no calculation engine');
  const engine = module;
  class BoundCalculationEngine extends CalculationEngine {
    constructor(workbook: WorkbookModel | null = null) {
      super(engine, workbook);
    }
  }
  return {
    CalculationEngine: BoundCalculationEngine,
    key: (sheet, row, col) => engine.calculationKey(sheetId(sheet), row, col),
  };
}
