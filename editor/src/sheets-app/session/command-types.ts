// Every user change is one of these plain records, dispatched to the document session. Families
// of later tools add their own records and handlers beside these.
import type { CellInput } from '../../engine/core-commands';
import type { RangeRecord } from '../../engine/workbook-model';
import type { SheetTabsCommand } from '../features/sheets/commands';
import type { LineToolsCommand } from '../features/lines/commands';
import type { SortFilterCommand } from '../features/sort-filter/commands';
import type { TablesCommand } from '../features/tables/commands';
import type { DataToolsCommand } from '../features/data-tools/commands';

export interface SetCellsCommand {
  type: 'setCells';
  sheet: string;
  row: number;
  col: number;
  rows: CellInput[][];
  label?: string;
}

export interface ClearContentsCommand {
  type: 'clearContents';
  sheet: string;
  range: RangeRecord;
}

export interface LinesCommand {
  type: 'insertRows' | 'deleteRows' | 'insertCols' | 'deleteCols';
  sheet: string;
  index: number;
  count: number;
}

// Widths of columns or heights of rows, each index with its new size.
export interface LineSizesCommand {
  type: 'setLineSizes';
  sheet: string;
  axis: 'row' | 'col';
  sizes: [number, number][];
}

export interface AddSheetCommand {
  type: 'addSheet';
  name?: string;
}

export interface RenameSheetCommand {
  type: 'renameSheet';
  sheet: string;
  name: string;
}

export interface DeleteSheetCommand {
  type: 'deleteSheet';
  sheet: string;
}

export interface WorkbookPropertiesCommand {
  type: 'workbookProperties';
  title: string;
  author: string;
  description: string;
}

export type SheetsCommand =
  | SetCellsCommand
  | ClearContentsCommand
  | LinesCommand
  | LineSizesCommand
  | AddSheetCommand
  | RenameSheetCommand
  | DeleteSheetCommand
  | WorkbookPropertiesCommand
  | SheetTabsCommand
  | LineToolsCommand
  | SortFilterCommand
  | TablesCommand
  | DataToolsCommand;

export type CommandType = SheetsCommand['type'];
