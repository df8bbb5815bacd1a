// The workbook document in parts: its outline and its cells in row bands.
import type { JsonRecord } from '../workbook-model';

export interface DocumentRowsArgs {
  sheet: string;
  fromRow: number;
  maxCells?: number;
}

declare module '../core-commands' {
  interface CoreCommands {
    documentOutline: { args: Record<string, never>; result: JsonRecord };
    documentRows: { args: DocumentRowsArgs; result: { cells: unknown[]; nextRow: number } };
  }
}
