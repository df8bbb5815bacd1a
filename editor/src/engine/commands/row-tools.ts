// The Data tab's tools in the core: delete empty rows, remove duplicates, text to columns,
// transpose.
// Records mirror engine/include/tavro/ranges/row_tools.hpp and transpose_range.hpp.
import type { RangeRecord } from '../workbook-model';

export interface RowToolArgs {
  sheet: string;
  range: RangeRecord;
}

export interface RowToolResult {
  removed: number;
  // Whole sheet rows were deleted (the selection spanned whole rows).
  wholeRows: boolean;
}

export interface TextToColumnsArgs {
  sheet: string;
  range: RangeRecord;
  // Empty means a comma.
  delimiter: string;
  mergeDelimiters: boolean;
}

export interface TransposeArgs {
  sheet: string;
  range: RangeRecord;
}

declare module '../core-commands' {
  interface CoreCommands {
    deleteEmptyRows: { args: RowToolArgs; result: RowToolResult };
    removeDuplicateRows: { args: RowToolArgs; result: RowToolResult };
    previewTextToColumns: { args: TextToColumnsArgs; result: { rows: string[][] } };
    textToColumns: { args: TextToColumnsArgs; result: { rows: number; parts: number } };
    transposeRange: { args: TransposeArgs; result: { range: RangeRecord; cells: number } };
  }
}
