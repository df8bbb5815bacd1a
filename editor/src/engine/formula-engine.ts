// The formula engine service: the C++ core in the WebAssembly module behind the documented
// JavaScript shapes (errors as texts, ranges, arrays, the omitted marker, LAMBDA values).
import { guardContext, type FormulaContext } from './formula-context';
import {
  OMITTED,
  arrayResult,
  isArrayResult,
  isOmitted,
  withOmittedMarker,
  type FormulaValue,
} from './formula-values';
import type { EngineModule } from './load-engine';

export { OMITTED, arrayResult, isArrayResult, isOmitted } from './formula-values';
export type { FormulaValue } from './formula-values';
export type { FormulaContext } from './formula-context';

export const MAX_ROWS = 1048576;
export const MAX_COLS = 16384;

export const ERR = {
  DIV0: '#DIV/0!',
  VALUE: '#VALUE!',
  REF: '#REF!',
  NAME: '#NAME?',
  CYCLE: '#CYCLE!',
  NUM: '#NUM!',
  NA: '#N/A',
  CALC: '#CALC!',
  SPILL: '#SPILL!',
} as const;

export interface TraceStep {
  kind: string;
  expression: string;
  result: string;
}

export interface TraceResult {
  result: FormulaValue;
  steps: TraceStep[];
  ast: unknown;
  truncated: boolean;
}

export interface RawInputResult {
  v?: FormulaValue;
  f?: string;
  inferredNumFormat?: 'percent' | 'currency' | 'shortDate';
}

// Entry points the module exports (engine/bindings/formula_bindings.cpp).
export interface FormulaModule {
  formulaEvaluate(formula: string, context: object, keepLambda: boolean): FormulaValue;
  formulaTrace(formula: string, context: object, options: object): TraceResult;
  formulaReferencesDefinedName(formula: string, name: string): boolean;
  formulaIndexToColLetters(index: number): string;
  formulaColLettersToIndex(letters: string): number;
  formulaParseCellRef(text: string): { row: number; col: number } | null;
  formulaCellRef(row: number, col: number): string;
  valueIsError(v: unknown): boolean;
  valueToNumber(v: unknown): number | string;
  valueTruthy(v: unknown): boolean | string;
  valueToText(v: unknown): string;
  valueRoundDecimal(value: number, places: number): number | string;
  inputParseRaw(raw: unknown): RawInputResult | null;
  inputParseDate(text: string): number | null;
  inputParseFlexibleNumber(text: string): number | null;
}

export interface FormulaEngine {
  readonly MAX_ROWS: number;
  readonly MAX_COLS: number;
  readonly ERR: typeof ERR;
  readonly OMITTED: typeof OMITTED;
  engineVersion(): string;
  isOmitted(v: unknown): boolean;
  isArrayResult(v: unknown): boolean;
  arrayResult(values: readonly FormulaValue[], rows: number, cols: number): FormulaValue;
  isError(v: unknown): boolean;
  indexToColLetters(index: number): string;
  colLettersToIndex(letters: string): number;
  parseCellRef(text: string): { row: number; col: number } | null;
  cellRef(row: number, col: number): string;
  evaluateFormula(formula: string, context?: FormulaContext): FormulaValue;
  evaluateFormulaValue(formula: string, context?: FormulaContext): FormulaValue;
  evaluateFormulaTrace(formula: string, context?: FormulaContext, options?: { maxSteps?: number }): TraceResult;
  referencesDefinedName(formula: string, name: string): boolean;
  toNumber(v: FormulaValue): number | string;
  truthy(v: FormulaValue): boolean | string;
  toText(v: FormulaValue): string;
  roundDecimal(value: number, places: number): number | string;
  parseRawInput(raw: unknown): RawInputResult | null;
  parseDateInput(text: string): number | null;
  parseFlexibleNumber(text: string): number | null;
}

function formulaModule(module: EngineModule): FormulaModule {
  if (typeof Reflect.get(module, 'formulaEvaluate') !== 'function') {
    throw new Error('the engine module has no formula entry points');
  }
  return module as unknown as FormulaModule;
}

// Plain values cross as they are; records are passed through (the engine reads their fields).
function scalar(v: unknown): unknown {
  return v === undefined ? null : v;
}

export function createFormulaEngine(module: EngineModule): FormulaEngine {
  const m = (): FormulaModule => formulaModule(module);
  const evaluate = (formula: string, context: FormulaContext | undefined, keepLambda: boolean): FormulaValue => {
    if (typeof formula !== 'string') return formula;
    if (!formula.startsWith('=')) return formula;
    return withOmittedMarker(m().formulaEvaluate(formula, guardContext(context), keepLambda));
  };
  return {
    MAX_ROWS,
    MAX_COLS,
    ERR,
    OMITTED,
    engineVersion: () => module.engineVersion(),
    isOmitted,
    isArrayResult,
    arrayResult,
    isError: (v) => typeof v === 'string' && m().valueIsError(v),
    indexToColLetters: (index) => (typeof index === 'number' ? m().formulaIndexToColLetters(index) : ''),
    colLettersToIndex: (letters) => (typeof letters === 'string' ? m().formulaColLettersToIndex(letters) : -1),
    parseCellRef: (text) => (typeof text === 'string' ? m().formulaParseCellRef(text) : null),
    cellRef: (row, col) => (typeof row === 'number' && typeof col === 'number' ? m().formulaCellRef(row, col) : ''),
    evaluateFormula: (formula, context) => evaluate(formula, context, false),
    evaluateFormulaValue: (formula, context) => evaluate(formula, context, true),
    evaluateFormulaTrace: (formula, context, options) => {
      if (typeof formula !== 'string') return { result: formula, steps: [], ast: null, truncated: false };
      const result = m().formulaTrace(formula, guardContext(context), options ?? {});
      result.result = withOmittedMarker(result.result);
      return result;
    },
    referencesDefinedName: (formula, name) =>
      typeof formula === 'string' && typeof name === 'string' && m().formulaReferencesDefinedName(formula, name),
    toNumber: (v) => m().valueToNumber(scalar(v)),
    truthy: (v) => m().valueTruthy(scalar(v)),
    toText: (v) => m().valueToText(scalar(v)),
    roundDecimal: (value, places) => m().valueRoundDecimal(Number(value), Number(places)),
    parseRawInput: (raw) => m().inputParseRaw(scalar(raw)),
    parseDateInput: (text) => (typeof text === 'string' ? m().inputParseDate(text) : null),
    parseFlexibleNumber: (text) => (typeof text === 'string' ? m().inputParseFlexibleNumber(text) : null),
  };
}
