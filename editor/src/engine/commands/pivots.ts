// Pivot Tables, slicers and timelines in the core.
// Records mirror engine/include/tavro/pivot/pivot_table.hpp.
import type { RangeRecord } from '../workbook-model';

export type PivotAggregate = 'sum' | 'count' | 'average' | 'min' | 'max';

export interface PivotValueField {
  field: number;
  aggregate: PivotAggregate;
}

export interface PivotFieldFilter {
  field: number;
  // Value keys ("s:North", "n:3", "b:1"); empty allows everything.
  allowed: string[];
  // A timeline's span of calendar dates (ISO), when it set the filter.
  from?: string;
  to?: string;
}

export interface PivotLayout {
  rows: number[];
  columns: number[];
  values: PivotValueField[];
  filters: PivotFieldFilter[];
  showGrandTotals: boolean;
}

export interface PivotFieldInfo {
  name: string;
  numeric: boolean;
  date: boolean;
}

export interface PivotPreviewResult {
  aggregate: PivotAggregate;
  field: string;
  groups: { label: string; value: number | string | null }[];
  rowsRead: number;
  dataRows: number;
}

export interface PivotApplyArgs {
  sheet: string;
  // Empty for a new pivot.
  id: string;
  sourceSheetId: string;
  sourceRange: RangeRecord;
  // Top-left cell of a new pivot's output.
  destination: RangeRecord | null;
  name: string;
  layout: PivotLayout;
}

export interface PivotItemsResult {
  total: number;
  matched: number;
  items: { key: string; label: string }[];
  firstDate: string;
  lastDate: string;
}

declare module '../core-commands' {
  interface CoreCommands {
    pivotFields: { args: { sheet: string; range: RangeRecord }; result: { fields: PivotFieldInfo[]; dataRows: number } };
    pivotPreview: { args: { sheet: string; range: RangeRecord; layout: PivotLayout }; result: PivotPreviewResult };
    pivotApply: { args: PivotApplyArgs; result: { id: string; outputRange: RangeRecord } };
    pivotRefresh: { args: { sheet: string; ids: string[] }; result: { refreshed: number } };
    pivotDelete: { args: { sheet: string; id: string }; result: boolean };
    pivotItems: { args: { sheet: string; pivot: string; sourceRange?: RangeRecord; field: number; search: string; offset: number; limit: number }; result: PivotItemsResult };
    pivotControlFilter: { args: { sheet: string; control: string; selected: string[]; start: string; end: string }; result: { refreshed: number } };
    pivotControlRemove: { args: { sheet: string; control: string }; result: { refreshed: number } };
  }
}
