// Range operations of the core: sorting, filtering, find and replace. The records mirror the
// described C++ records (engine/include/tavro/ranges/); unset optional fields come back as null.
import type { RangeRecord } from '../workbook-model';

export interface SortLevel {
  // Exactly one: an absolute column, or an offset from the range's first column.
  column?: number | null;
  offset?: number | null;
  descending?: boolean;
}

export interface SortRangeArgs {
  sheet: string;
  range: RangeRecord;
  levels: SortLevel[];
  hasHeader?: boolean;
  // Unset: 100,000 cells; 0 lifts the limit.
  maxCells?: number | null;
  // The interface language: "hr" and "sl" sort č, ć, đ, š, ž as letters of their own.
  locale?: string | null;
}

export interface SortRangeResult {
  sorted: RangeRecord;
  rowsMoved: number;
}

export interface FilterSource {
  kind: 'autoFilter' | 'table';
  tableId: string;
  range: RangeRecord;
  dataRows: RangeRecord | null;
  criteria: unknown;
}

export interface FilterUnknown {
  kind: 'autoFilter' | 'table';
  tableId: string;
  column: number;
  type: string;
}

export interface FilterQuery {
  sheet: string;
  // Days since 1899-12-30; unset is today's UTC date.
  today?: number | null;
  // Only these rows changed: when every criterion judges a row alone, only they are judged again.
  changedRows?: RangeRecord | null;
  // The interface language: "hr" and "sl" tell č, ć, đ, š, ž from c, d, s, z in "equal".
  locale?: string | null;
}

export interface FilterEvaluation {
  hiddenRows: number[];
  unknown: FilterUnknown[];
  // The rows judged, when only the changed rows were.
  window?: RangeRecord | null;
}

export interface FilterApplied {
  hiddenRows: number;
  unknown: FilterUnknown[];
}

export interface FilterValuesArgs {
  sheet: string;
  tableId?: string;
  column: number;
  // The interface language: the list follows its alphabet.
  locale?: string | null;
}

export interface FilterValueItem {
  key: string;
  label: string;
  count: number;
  checked: boolean;
}

export interface FilterValueList {
  items: FilterValueItem[];
  rows: number;
}

export interface FindOptions {
  text: string;
  sheet: string;
  wholeWorkbook?: boolean;
  matchCase?: boolean;
  wholeWords?: boolean;
  wholeCell?: boolean;
  lookIn?: 'both' | 'formulas' | 'values';
  byColumns?: boolean;
}

export interface FoundCell {
  sheet: string;
  row: number;
  col: number;
  text: string;
}

export interface FindNextArgs {
  options: FindOptions;
  row: number;
  col: number;
  backward?: boolean;
}

export interface FindNextResult {
  found: FoundCell | null;
  wrapped: boolean;
}

export interface FindAllArgs {
  options: FindOptions;
  limit?: number;
}

export interface FindAllResult {
  matches: FoundCell[];
  total: number;
  truncated: boolean;
}

export interface ReplaceArgs {
  options: FindOptions;
  replacement: string;
  row?: number;
  col?: number;
}

declare module '../core-commands' {
  interface CoreCommands {
    sortRange: { args: SortRangeArgs; result: SortRangeResult };
    filterSources: { args: { sheet: string }; result: FilterSource[] };
    evaluateFilters: { args: FilterQuery; result: FilterEvaluation };
    applyFilters: { args: FilterQuery; result: FilterApplied };
    filterValues: { args: FilterValuesArgs; result: FilterValueList };
    findNext: { args: FindNextArgs; result: FindNextResult };
    findAll: { args: FindAllArgs; result: FindAllResult };
    replaceOne: { args: ReplaceArgs; result: { replaced: boolean; next: FoundCell | null } };
    replaceAll: { args: ReplaceArgs; result: { cells: number } };
  }
}
