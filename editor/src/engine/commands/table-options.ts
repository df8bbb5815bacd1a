// A table's options in the core: style, banded rows, filter buttons and filter criteria.
import type { JsonRecord } from '../workbook-model';

export interface TableOptionsArgs {
  sheet: string;
  tableId: string;
  // Any of style ("green", "blue", "orange", "gray"), bandedRows, showFilter, criteria.
  patch: JsonRecord;
}

declare module '../core-commands' {
  interface CoreCommands {
    setTableOptions: { args: TableOptionsArgs; result: boolean };
  }
}
