// Range operations of the core: copy and paste of cell blocks, fill, data validation checks and
// formulas evaluated at a cell. The editor keeps a copied block as its own clipboard.
import type { RangeRecord } from '../workbook-model';

export type PasteMode =
  | 'all'
  | 'values'
  | 'formulas'
  | 'formatting'
  | 'valuesFormats'
  | 'formulasFormats'
  | 'noBorders'
  | 'columnWidths'
  | 'transpose';

// A JSON scalar as stored in a cell; errors are their texts.
export type CellScalar = string | number | boolean | null;

export interface BlockCell {
  row: number; // from the block's top-left
  col: number;
  value: CellScalar; // stored value
  formula: string; // '' for none
  style: number; // index into CopiedBlock.styles, -1 for none
  shown: CellScalar; // evaluated value
  stored: boolean; // false for an empty cell showing a spilled value
}

export interface CopiedBlock {
  sheet: string;
  range: RangeRecord;
  cut: boolean;
  cells: BlockCell[];
  styles: Record<string, unknown>[];
  merges: RangeRecord[];
  colWidths: number[];
  conditionalFormats: Record<string, unknown>[];
  dataValidations: Record<string, unknown>[];
  text: string; // raw texts (formulas, values), tab-separated
  // Displayed texts, tab-separated, for other programs; tabs and line breaks inside a cell's
  // text are spaces, so it splits back into the block's cells.
  shownText: string;
}

export interface CopyBlockArgs {
  sheet: string;
  range: RangeRecord;
  cut?: boolean;
}

export type PasteOperation = 'none' | 'add' | 'subtract' | 'multiply' | 'divide';

export interface PasteBlockArgs {
  block: CopiedBlock;
  sheet: string;
  row: number;
  col: number;
  mode?: PasteMode;
  operation?: PasteOperation;
  // Empty source cells leave their targets as they are.
  skipBlanks?: boolean;
  // The selected destination: a whole multiple of the block repeats it.
  target?: RangeRecord | null;
}

export interface PasteTextArgs {
  sheet: string;
  row: number;
  col: number;
  text: string;
  transpose?: boolean;
  // Formatting from another program's table: distinct patches (bold, italic, underline,
  // textColor, fillColor, align only) and per cell, row by row, the patch index or -1.
  styles?: Record<string, unknown>[];
  cellStyles?: number[];
}

export interface PasteResult {
  range: RangeRecord;
  cells: number;
  moved: boolean;
}

export type SeriesKind = 'copy' | 'date' | 'number' | 'list' | 'text';

export interface CustomFillList {
  name: string;
  entries: string[];
}

export interface FillArgs {
  sheet: string;
  source: RangeRecord;
  target: RangeRecord; // contains the source
  lists?: CustomFillList[]; // the user's lists in stored order
  series?: boolean; // false copies the source (Fill Down, Right, Up, Left); default true
}

export interface FillCell {
  row: number;
  col: number;
  value: CellScalar;
  formula: string;
}

export interface FillPlan {
  series: SeriesKind;
  range: RangeRecord;
  cells: FillCell[];
}

export type StepKind = 'linear' | 'growth' | 'date';
export type DateUnit = 'day' | 'weekday' | 'month' | 'year';

export interface StepFillArgs {
  sheet: string;
  range: RangeRecord;
  byRows?: boolean; // along each row, else down each column
  kind?: StepKind;
  unit?: DateUnit;
  step?: number;
  stop?: number | null;
}

export interface StepFillResult {
  range: RangeRecord;
  cells: number;
}

export type AlertStyle = 'stop' | 'warning' | 'information';

export interface ValidationQuery {
  sheet: string;
  row: number;
  col: number;
  input: string | number | boolean | null;
  // The interface language's decimal sign: list items and typed numbers then compare as numbers.
  decimal?: '.' | ',';
}

export interface ValidationVerdict {
  allowed: boolean;
  hasRule: boolean;
  ruleId: string;
  style: AlertStyle;
  showAlert: boolean;
  title: string;
  message: string;
}

export interface CellQuery {
  sheet: string;
  row: number;
  col: number;
}

export interface ValidationListItems {
  isList: boolean;
  showDropdown: boolean;
  items: string[];
}

export interface FormulaAtArgs {
  sheet: string;
  row: number;
  col: number;
  formula: string;
  // Where the formula was written (a rule range's top-left); relative references shift from there.
  fromRow?: number | null;
  fromCol?: number | null;
}

export interface FormulaResult {
  kind: 'blank' | 'number' | 'text' | 'logical' | 'error';
  number: number;
  text: string;
  logical: boolean;
  rows: number;
  cols: number;
  isTrue: boolean;
}

declare module '../core-commands' {
  interface CoreCommands {
    copyBlock: { args: CopyBlockArgs; result: CopiedBlock };
    pasteBlock: { args: PasteBlockArgs; result: PasteResult };
    pasteText: { args: PasteTextArgs; result: PasteResult };
    previewFill: { args: FillArgs; result: FillPlan };
    applyFill: { args: FillArgs; result: FillPlan };
    fillSteps: { args: StepFillArgs; result: StepFillResult };
    builtInFillLists: { args: Record<string, never>; result: CustomFillList[] };
    checkValidation: { args: ValidationQuery; result: ValidationVerdict };
    validationListItems: { args: CellQuery; result: ValidationListItems };
    formulaAt: { args: FormulaAtArgs; result: FormulaResult };
  }
}
