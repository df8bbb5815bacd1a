// Value shapes that cross between the formula engine and its callers.

export interface CellPoint {
  row: number;
  col: number;
  sheetName?: string;
}
export interface RangeValue {
  __range: true;
  start: CellPoint;
  end: CellPoint;
}
export interface ArrayValue {
  __array: true;
  rows: number;
  cols: number;
  values: FormulaValue[];
}
export interface LambdaValue {
  __lambda: true;
  params: string[];
  body: string;
  context?: unknown;
}
export interface OmittedMarker {
  readonly __omitted: true;
}
export type FormulaValue =
  | number
  | string
  | boolean
  | null
  | undefined
  | RangeValue
  | ArrayValue
  | LambdaValue
  | OmittedMarker;

export const OMITTED: OmittedMarker = Object.freeze({ __omitted: true as const });

function field(v: unknown, name: string): unknown {
  return typeof v === 'object' && v !== null ? Reflect.get(v, name) : undefined;
}

export function isOmitted(v: unknown): v is OmittedMarker {
  return field(v, '__omitted') === true;
}

export function isRange(v: unknown): v is RangeValue {
  return field(v, '__range') === true;
}

export function isArrayResult(v: unknown): v is ArrayValue {
  return (
    field(v, '__array') === true &&
    Number.isInteger(field(v, 'rows')) &&
    Number.isInteger(field(v, 'cols')) &&
    Array.isArray(field(v, 'values'))
  );
}

export function arrayResult(values: readonly FormulaValue[], rows: number, cols: number): ArrayValue {
  const r = Math.max(0, Math.trunc(Number(rows)) || 0);
  const c = Math.max(0, Math.trunc(Number(cols)) || 0);
  const out = values.slice(0, r * c);
  while (out.length < r * c) out.push('');
  return { __array: true, rows: r, cols: c, values: out };
}

// The engine hands back plain records; the omitted marker becomes the one frozen OMITTED.
export function withOmittedMarker(v: FormulaValue): FormulaValue {
  if (isOmitted(v)) return OMITTED;
  if (isArrayResult(v)) v.values = v.values.map((e) => (isOmitted(e) ? OMITTED : e));
  return v;
}
