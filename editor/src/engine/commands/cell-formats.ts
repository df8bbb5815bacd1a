// Formatting operations of the core: the state a selection shows on the ribbon, and default
// styles of whole rows and columns. Mirrors engine/include/tavro/ranges/cell_formats.hpp.
import type { JsonRecord, RangeRecord } from '../workbook-model';

export type ToggleState = 'on' | 'off' | 'mixed';

export interface FormatStateArgs {
  sheet: string;
  ranges: RangeRecord[];
  row: number;
  col: number;
}

export interface FormatState {
  bold: ToggleState;
  italic: ToggleState;
  underline: ToggleState;
  strike: ToggleState;
  wrap: ToggleState;
  // The shared value, "" for the default, or "mixed".
  align: string;
  valign: string;
  numFormat: string;
  // The active cell's style as shown.
  active: JsonRecord;
}

export type CaseMode = 'lower' | 'upper' | 'words';

export interface LineStyleArgs {
  sheet: string;
  axis: 'row' | 'col';
  first: number;
  last: number;
  patch: JsonRecord;
}

declare module '../core-commands' {
  interface CoreCommands {
    // Whether a defined name is referred to where formulas see it (cells, names, rules, tables).
    definedNameInUse: { args: { id: string }; result: { inUse: boolean } };
    formatState: { args: FormatStateArgs; result: FormatState };
    applyLineStyle: { args: LineStyleArgs; result: { written: number } };
    changeCase: { args: { sheet: string; ranges: RangeRecord[]; mode: CaseMode }; result: { cells: number } };
  }
}
