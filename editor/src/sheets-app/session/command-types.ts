// Every user change is one of these plain records, dispatched to the document session. Families
// of later tools add their own records and handlers beside these.
import type { CellInput } from '../../engine/core-commands';
import type { JsonRecord, RangeRecord } from '../../engine/workbook-model';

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

// Charts and sparklines (features/charts).
export interface InsertChartCommand {
  type: 'insertChart';
  sheet: string;
  range: RangeRecord;
  options: JsonRecord;
}

export interface UpdateChartCommand {
  type: 'updateChart';
  sheet: string;
  id: string;
  patch: JsonRecord;
  label: string;
}

export interface DeleteChartCommand {
  type: 'deleteChart';
  sheet: string;
  id: string;
}

export interface InsertSparklinesCommand {
  type: 'insertSparklines';
  sheet: string;
  group: JsonRecord;
}

export interface UpdateSparklinesCommand {
  type: 'updateSparklines';
  sheet: string;
  id: string;
  patch: JsonRecord;
}

export interface ClearSparklinesCommand {
  type: 'clearSparklines';
  sheet: string;
  range: RangeRecord;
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
  | InsertChartCommand
  | UpdateChartCommand
  | DeleteChartCommand
  | InsertSparklinesCommand
  | UpdateSparklinesCommand
  | ClearSparklinesCommand;

export type CommandType = SheetsCommand['type'];
