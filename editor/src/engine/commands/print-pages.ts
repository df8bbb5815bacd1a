// Page splitting in the core: one call answers a sheet's whole page grid.
// Records mirror engine/include/tavro/ranges/print_pages.hpp.
import type { RangeRecord } from '../workbook-model';

export interface PrintPageRecord {
  area: number;
  rowStart: number;
  rowEnd: number;
  colStart: number;
  colEnd: number;
  // The page starts after the repeated title rows (columns), which print above (left of) it.
  titleRows: boolean;
  titleCols: boolean;
}

export interface PrintGridRecord {
  areas: RangeRecord[];
  pages: PrintPageRecord[];
  scale: number;
  fitted: boolean;
  paperWidth: number;
  paperHeight: number;
  contentWidth: number;
  contentHeight: number;
  rowBreaks: number[];
  colBreaks: number[];
}

declare module '../core-commands' {
  interface CoreCommands {
    printPages: { args: { sheet: string }; result: PrintGridRecord };
  }
}
