// Every user change is one of these plain records, dispatched to the document session. Families
// of later tools add their own records and handlers beside these.
import type { CellInput } from '../../engine/core-commands';
import type { CommentCommand } from '../features/comments/comment-commands';
import type { ArrangeObjectsCommand, RemoveObjectsCommand, UpdateObjectsCommand } from '../features/objects/object-commands';
import type { InsertHyperlinkCommand } from '../features/objects/hyperlink-command';
import type { InsertSymbolCommand } from '../features/objects/symbol-insert';
import type { InsertObjectsCommand } from '../features/objects/object-commands';
import type { ClipboardCommand } from '../features/clipboard/commands';
import type { InsertObjectCommand, RemoveObjectCommand, UpdateObjectCommand } from '../features/objects/object-commands';
import type { DeleteScenarioCommand, SaveScenarioCommand } from '../features/scenarios/scenario-commands';
import type { WhatIfResultCommand } from '../features/what-if/what-if-command';
import type { JsonRecord, RangeRecord } from '../../engine/workbook-model';
import type { ApplyValidationCommand, ClearConditionalRulesCommand, ClearValidationCommand, SetConditionalRulesCommand } from './rule-lists';
import type { ApplyStyleCommand, ChangeCaseCommand } from '../features/formatting/style-command';
import type { ViewCommand } from '../features/view/view-commands';
import type { DefinedNameCommand } from '../features/names/name-commands';
import type { ProtectionCommand } from '../features/protection/protection-commands';
import type { ReplaceCommand } from '../features/find/replace-command';
import type { SheetTabsCommand } from '../features/sheets/commands';
import type { LineToolsCommand } from '../features/lines/commands';
import type { SortFilterCommand } from '../features/sort-filter/commands';
import type { TablesCommand } from '../features/tables/commands';
import type { DataToolsCommand } from '../features/data-tools/commands';
import type { PivotCommand } from '../features/pivots/commands';
import type { PageLayoutCommand } from '../features/print/layout-commands';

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

// Moving (or with `copy`, copying) a block of cells by dragging the selection's outline.
export interface MoveCellsCommand {
  type: 'moveCells';
  sheet: string;
  range: RangeRecord;
  // The destination's top-left.
  row: number;
  col: number;
  copy?: boolean;
}

// A typed entry in a wrapped cell whose row grows to `height` (sheet units) with it.
export interface EnterWrappedCommand {
  type: 'enterWrapped';
  sheet: string;
  row: number;
  col: number;
  input: CellInput;
  height: number;
  label?: string;
}

// Column widths or row heights fitted to their contents by a double-click on a header edge.
export interface AutoFitLinesCommand {
  type: 'autoFitLines';
  sheet: string;
  axis: 'row' | 'col';
  sizes: [number, number][];
}

// A row or column group collapsed or expanded with its header box.
export interface ToggleGroupCommand {
  type: 'toggleGroup';
  sheet: string;
  axis: 'row' | 'col';
  id: string;
  collapsed: boolean;
}

// The contents of several selected ranges cleared at once (Delete with extra ranges).
export interface ClearRangesCommand {
  type: 'clearRanges';
  sheet: string;
  ranges: RangeRecord[];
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
  | WhatIfResultCommand
  | SaveScenarioCommand
  | DeleteScenarioCommand
  | MoveCellsCommand
  | EnterWrappedCommand
  | AutoFitLinesCommand
  | ToggleGroupCommand
  | ClearRangesCommand
  | InsertObjectCommand
  | UpdateObjectCommand
  | RemoveObjectCommand
  | InsertChartCommand
  | UpdateChartCommand
  | DeleteChartCommand
  | InsertSparklinesCommand
  | UpdateSparklinesCommand
  | ClearSparklinesCommand
  | SetConditionalRulesCommand
  | ClearConditionalRulesCommand
  | ApplyValidationCommand
  | ClearValidationCommand
  | ClipboardCommand
  | ApplyStyleCommand
  | ChangeCaseCommand
  | ViewCommand
  | DefinedNameCommand
  | ProtectionCommand
  | ReplaceCommand
  | SheetTabsCommand
  | LineToolsCommand
  | SortFilterCommand
  | TablesCommand
  | DataToolsCommand
  | CommentCommand
  | ArrangeObjectsCommand
  | PivotCommand
  | UpdateObjectsCommand
  | RemoveObjectsCommand
  | InsertHyperlinkCommand
  | InsertSymbolCommand
  | InsertObjectsCommand
  | PageLayoutCommand;

export type CommandType = SheetsCommand['type'];
