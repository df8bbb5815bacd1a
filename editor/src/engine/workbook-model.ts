// The workbook model service. The model itself lives in the engine module; this class holds a
// handle to it, sends records as JSON text and hands back plain copies. Sheets are named by id
// (a sheet record with an id is accepted in its place).
import type { EngineModule } from './load-engine';

export const MAX_ROWS = 1048576;
export const MAX_COLS = 16384;
export const DEFAULT_COL_WIDTH = 96;
export const DEFAULT_ROW_HEIGHT = 22;
export const MAX_ROW_HEIGHT = 546;
export const MAX_SCENARIOS = 32;
export const MAX_SCENARIO_INPUTS = 32;
export const MAX_SCENARIO_NAME = 80;
export const MAX_SCENARIO_VALUE = 32767;

export const INVALID_WORKBOOK_DATA = 'Invalid workbook data.';

export type JsonData = null | boolean | number | string | JsonData[] | { [key: string]: JsonData };
export type JsonRecord = { [key: string]: JsonData };

export interface RangeRecord {
  minRow: number;
  maxRow: number;
  minCol: number;
  maxCol: number;
}

export type CellValue = number | string | boolean | null;

export interface CellRecord {
  v?: CellValue;
  f?: string;
  s?: JsonRecord;
}

export interface ClearedCell {
  row: number;
  col: number;
  cell: CellRecord;
}

export interface RawInputRecord {
  v?: CellValue;
  f?: string;
  inferredNumFormat?: 'percent' | 'currency' | 'shortDate';
}

export interface WorkbookProperties {
  author: string;
  subject: string;
  description: string;
  keywords: string;
  category: string;
  protectStructure: boolean;
}

export interface AddSheetOptions {
  index?: number;
  activate?: boolean;
  touch?: boolean;
}

export type SheetRef = string | { readonly id: string };
export type GroupAxis = 'row' | 'col';

interface SnapshotHandle {
  delete(): void;
}

// The module's side of the model: every record is JSON text.
interface ModelHandle {
  delete(): void;
  load(text: string): string;
  serialize(pretty: boolean): string;
  snapshot(): SnapshotHandle;
  restore(snapshot: SnapshotHandle): boolean;
  reset(title: string): void;
  touch(): void;
  title(): string;
  setTitle(title: string): boolean;
  properties(): string;
  setProperties(patch: string): boolean;
  createdAt(): string;
  modifiedAt(): string;
  activeSheetId(): string;
  sheetIds(): string;
  sheetSummary(id: string): string;
  sheetRecord(id: string): string;
  namedRanges(): string;
  uniqueSheetName(base: string): string;
  addSheet(name: string, options: string): string;
  activateSheet(id: string): boolean;
  setSheetHidden(id: string, hidden: boolean): boolean;
  moveSheet(id: string, index: number): boolean;
  renameSheet(id: string, name: string): boolean;
  deleteSheet(id: string): boolean;
  duplicateSheet(id: string): string;
  getCell(id: string, row: number, col: number): string;
  setCellObject(id: string, row: number, col: number, cell: string): boolean;
  setRaw(id: string, row: number, col: number, raw: string): boolean;
  clearRange(id: string, range: string, all: boolean): string;
  applyStyle(id: string, range: string, patch: string): string;
  usedRange(id: string): string;
  setColumnWidth(id: string, col: number, width: string): boolean;
  setRowHeight(id: string, row: number, height: string): boolean;
  columnWidth(id: string, col: number): number;
  rowHeight(id: string, row: number): number;
  setRowsHidden(id: string, start: number, end: number, hidden: boolean): boolean;
  setColsHidden(id: string, start: number, end: number, hidden: boolean): boolean;
  unhideAllRows(id: string): boolean;
  unhideAllCols(id: string): boolean;
  setFreeze(id: string, rows: number, cols: number): boolean;
  setSheetTabColor(id: string, color: string): boolean;
  setShowGridlines(id: string, show: boolean): boolean;
  setSheetProtection(id: string, isProtected: boolean, options: string): boolean;
  setPageLayout(id: string, patch: string): boolean;
  groupRange(id: string, axis: string, start: number, end: number): string;
  ungroupRange(id: string, axis: string, start: number, end: number): boolean;
  setGroupCollapsed(id: string, axis: string, groupId: string, collapsed: boolean): boolean;
  mergedRangeAt(id: string, row: number, col: number): string;
  mergeRange(id: string, range: string): boolean;
  unmergeRange(id: string, range: string): boolean;
  addComment(id: string, row: string, col: string, text: string, author: string): string;
  updateComment(id: string, commentId: string, patch: string): boolean;
  removeComment(id: string, commentId: string): boolean;
  addObject(id: string, object: string): string;
  removeObject(id: string, objectId: string): boolean;
  addChart(id: string, sourceRange: string, options: string): string;
  chartById(id: string, chartId: string): string;
  removeChart(id: string, chartId: string): boolean;
  moveChartBetweenSheets(from: string, to: string, chartId: string, range: string): boolean;
  saveScenario(id: string, scenario: string): string;
  deleteScenario(id: string, scenarioId: string): boolean;
  moveScenarioInputs(source: string, range: string, target: string, row: number, col: number, transpose: boolean): boolean;
  addSparklineGroup(id: string, options: string): string;
  updateSparklineGroup(id: string, groupId: string, patch: string): boolean;
  sparklineGroupById(id: string, groupId: string): string;
  sparklineAt(id: string, row: number, col: number): string;
  removeSparklineGroup(id: string, groupId: string): boolean;
  removeSparklinesInRange(id: string, range: string): number;
  addPivot(id: string, sourceRange: string, options: string): string;
  pivotById(id: string, pivotId: string): string;
  updatePivot(id: string, pivotId: string, patch: string): boolean;
  setPivotOutputRange(id: string, pivotId: string, range: string): boolean;
  removePivot(id: string, pivotId: string): boolean;
  addPivotControl(id: string, options: string): string;
  pivotControlById(id: string, controlId: string): string;
  updatePivotControl(id: string, controlId: string, patch: string): boolean;
  removePivotControl(id: string, controlId: string): boolean;
  setConditionalFormats(id: string, rules: string): boolean;
  addConditionalFormat(id: string, rule: string): string;
  removeConditionalFormat(id: string, ruleId: string): boolean;
  setDataValidations(id: string, rules: string): boolean;
  addDataValidation(id: string, rule: string): string;
  removeDataValidation(id: string, ruleId: string): boolean;
  setAutoFilter(id: string, range: string, criteria: string): boolean;
  setFilterCriteria(id: string, col: number, criteria: string): boolean;
  clearAutoFilter(id: string): boolean;
  setFilteredRows(id: string, rows: string): boolean;
  updateObject(id: string, objectId: string, patch: string): boolean;
  updateChart(id: string, chartId: string, patch: string): boolean;
  addDefinedName(entry: string): string;
  updateDefinedName(nameId: string, patch: string): string;
  removeDefinedName(nameId: string): boolean;
  definedNameById(nameId: string): string;
  shiftCells(id: string, axis: string, index: number, count: number, deleting: boolean): boolean;
  uniqueTableName(base: string): string;
  tableByName(name: string): string;
  tableById(id: string, tableId: string): string;
  tableAt(id: string, row: number, col: number): string;
  tableColumnOffset(id: string, tableId: string, name: string): number;
  tableHeaderNames(id: string, tableId: string): string;
  addTable(id: string, range: string, options: string): string;
  ensureTableHeaders(id: string, tableId: string): string;
  renameTable(id: string, tableId: string, name: string): boolean;
  renameTableColumn(id: string, tableId: string, col: number, name: string): string;
  removeTable(id: string, tableId: string): boolean;
  defaultTableTotals(id: string, tableId: string): string;
  applyTableTotals(id: string, tableId: string): boolean;
  setTableTotals(id: string, tableId: string, show: boolean, totals: string): boolean;
  setCalculatedColumnFormula(id: string, tableId: string, col: number, formula: string, sourceRow: number): boolean;
  setCalculatedColumnException(id: string, tableId: string, col: number, row: number, raw: string): boolean;
  resetCalculatedColumnExceptions(id: string, tableId: string, col: string): number;
  calculatedColumnExceptionCells(id: string, tableId: string): string;
  refillCalculatedColumns(id: string, tableId: string): boolean;
  expandTableForNewRow(id: string, row: number, col: number): string;
  expandTableForNewColumn(id: string, row: number, col: number): string;
  insertTableDataRowBeforeTotals(id: string, tableId: string): number;
  syncTableCharts(id: string, tableId: string, detach: boolean): boolean;
  moveTableBetweenSheets(from: string, to: string, tableId: string, range: string): boolean;
  tableReferencedByFormula(id: string, tableId: string): boolean;
  canTransposeTable(id: string, tableId: string): boolean;
  transposeTableBetweenSheets(from: string, to: string, tableId: string, range: string): boolean;
}

export interface WorkbookModelModule extends EngineModule {
  WorkbookModelHandle: new () => ModelHandle;
  workbookSnapshotsEqual(a: SnapshotHandle, b: SnapshotHandle): boolean;
  workbookNormalizeRange(value: string): string;
  workbookParseRawInput(raw: string): string;
  workbookDefaultPageLayout(): string;
  workbookNormalizePageLayout(value: string): string;
  workbookIsValidDefinedName(name: string): boolean;
  workbookShiftFormulaForCopy(formula: string, deltaRow: number, deltaCol: number): string;
  workbookAdjustFormulaForMove(formula: string, source: string, deltaRow: number, deltaCol: number, options: string): string;
  workbookAdjustMovedFormulaAcrossSheets(
    formula: string,
    source: string,
    deltaRow: number,
    deltaCol: number,
    sourceSheetName: string,
    destinationSheetName: string,
  ): string;
  workbookTransposeRangeForMove(range: string, source: string, row: number, col: number): string;
  workbookAdjustFormulaForStructure(
    formula: string,
    axis: string,
    index: number,
    count: number,
    deleting: boolean,
    options: string,
  ): string;
  workbookRenameSheetReferences(formula: string, oldName: string, newName: string): string;
  workbookRenameTableReferences(formula: string, oldName: string, newName: string): string;
  workbookRenameStructuredColumnReferences(
    formula: string,
    tableName: string,
    oldName: string,
    newName: string,
    localAllowed: boolean,
  ): string;
  workbookTableDataRange(table: string): string;
  workbookTableChartRange(table: string): string;
}

export type LineAxis = 'row' | 'col';
export type TableRef = string | { readonly id?: unknown };

export interface MoveFormulaOptions {
  sourceSheetName?: string;
  targetSheetName?: string;
  destinationSheetName?: string;
  formulaSheetName?: string;
}

export interface StructureFormulaOptions {
  targetSheetName?: string;
  formulaSheetName?: string;
}

function tableIdOf(table: TableRef): string {
  if (typeof table === 'string') return table;
  const id: unknown = typeof table === 'object' && table !== null ? table.id : undefined;
  return typeof id === 'string' ? id : '';
}

// A defined-name change: the stored record, or the reason it was refused.
export type DefinedNameResult = { ok: true; name: JsonRecord } | { ok: false; failure: string };

function definedNameResult(text: string): DefinedNameResult {
  const r = JSON.parse(text) as { name?: JsonRecord; failure?: string };
  return r.name ? { ok: true, name: r.name } : { ok: false, failure: r.failure ?? '' };
}

export class WorkbookModelError extends Error {
  override readonly name = 'WorkbookModelError';
}

export function hasWorkbookModel(module: EngineModule): module is WorkbookModelModule {
  return typeof Reflect.get(module, 'WorkbookModelHandle') === 'function';
}

// Text for the module: undefined and functions have no JSON form and travel as null.
function toJson(value: unknown): string {
  return JSON.stringify(value) ?? 'null';
}

function sheetIdOf(sheet: SheetRef): string {
  if (typeof sheet === 'string') return sheet;
  const id: unknown = typeof sheet === 'object' && sheet !== null ? sheet.id : undefined;
  return typeof id === 'string' ? id : '';
}

// Safety net for models that are dropped without dispose(): the handle's C++ memory is freed
// when the JavaScript object is collected. dispose() stays the way to free it promptly.
const handleRegistry = new FinalizationRegistry<{ delete(): void }>((handle) => handle.delete());

// A whole-workbook state taken by WorkbookModel.snapshot(); it shares storage with the model.
export class WorkbookSnapshot {
  #handle: SnapshotHandle | null;

  constructor(handle: SnapshotHandle) {
    this.#handle = handle;
    handleRegistry.register(this, handle, this);
  }

  get disposed(): boolean {
    return this.#handle === null;
  }

  /** @internal */
  handle(): SnapshotHandle {
    if (!this.#handle) throw new WorkbookModelError('the workbook snapshot was disposed');
    return this.#handle;
  }

  dispose(): void {
    if (!this.#handle) return;
    handleRegistry.unregister(this);
    this.#handle.delete();
    this.#handle = null;
  }
}

export class WorkbookModel {
  readonly #module: WorkbookModelModule;
  #handle: ModelHandle | null;

  // With data (a document record or its JSON text) the model loads it; without, it starts as a
  // fresh workbook.
  constructor(module: WorkbookModelModule, data?: unknown) {
    this.#module = module;
    const handle = new module.WorkbookModelHandle();
    if (data !== undefined && data !== null) {
      const failure = handle.load(typeof data === 'string' ? data : toJson(data));
      if (failure) {
        handle.delete();
        throw new WorkbookModelError(failure);
      }
    } else {
      handle.reset('Book1');
    }
    this.#handle = handle;
    handleRegistry.register(this, handle, this);
  }

  get #h(): ModelHandle {
    if (!this.#handle) throw new WorkbookModelError('the workbook model was disposed');
    return this.#handle;
  }

  get disposed(): boolean {
    return this.#handle === null;
  }

  // Frees the C++ model; any later call throws.
  dispose(): void {
    if (!this.#handle) return;
    handleRegistry.unregister(this);
    this.#handle.delete();
    this.#handle = null;
  }

  // The module's handle, for services of the same module that read this model (the
  // calculation engine). It stays owned by this model.
  nativeHandle(): object {
    return this.#h;
  }

  // --- document ---
  load(data: unknown): void {
    const failure = this.#h.load(typeof data === 'string' ? data : toJson(data));
    if (failure) throw new WorkbookModelError(failure);
  }
  serialize(pretty = false): string {
    return this.#h.serialize(pretty);
  }
  toJSON(): JsonRecord {
    return JSON.parse(this.#h.serialize(false)) as JsonRecord;
  }

  // --- snapshots ---
  snapshot(): WorkbookSnapshot {
    return new WorkbookSnapshot(this.#h.snapshot());
  }
  restore(snapshot: WorkbookSnapshot): boolean {
    return this.#h.restore(snapshot.handle());
  }
  sameContent(a: WorkbookSnapshot, b: WorkbookSnapshot): boolean {
    return this.#module.workbookSnapshotsEqual(a.handle(), b.handle());
  }

  // --- workbook ---
  reset(title = 'Book1'): void {
    this.#h.reset(title);
  }
  touch(): void {
    this.#h.touch();
  }
  get title(): string {
    return this.#h.title();
  }
  setTitle(title: string): boolean {
    return this.#h.setTitle(String(title));
  }
  get properties(): WorkbookProperties {
    return JSON.parse(this.#h.properties()) as WorkbookProperties;
  }
  setProperties(patch: Partial<WorkbookProperties>): boolean {
    return this.#h.setProperties(toJson(patch));
  }
  get createdAt(): string {
    return this.#h.createdAt();
  }
  get modifiedAt(): string {
    return this.#h.modifiedAt();
  }
  get namedRanges(): JsonRecord[] {
    return JSON.parse(this.#h.namedRanges()) as JsonRecord[];
  }

  // --- sheets ---
  get activeSheetId(): string {
    return this.#h.activeSheetId();
  }
  sheetIds(): string[] {
    return JSON.parse(this.#h.sheetIds()) as string[];
  }
  // The sheet's record without its cells, or null.
  sheetById(sheet: SheetRef): JsonRecord | null {
    return JSON.parse(this.#h.sheetSummary(sheetIdOf(sheet))) as JsonRecord | null;
  }
  activeSheet(): JsonRecord | null {
    return this.sheetById(this.activeSheetId);
  }
  // The sheet's full document record, cells included.
  sheetRecord(sheet: SheetRef): JsonRecord | null {
    return JSON.parse(this.#h.sheetRecord(sheetIdOf(sheet))) as JsonRecord | null;
  }
  uniqueSheetName(base = 'Sheet'): string {
    return this.#h.uniqueSheetName(String(base));
  }
  // Returns the new sheet's id.
  addSheet(name?: string, options: AddSheetOptions = {}): string {
    return this.#h.addSheet(name === undefined || name === null ? '' : String(name), toJson(options));
  }
  activateSheet(sheet: SheetRef): boolean {
    return this.#h.activateSheet(sheetIdOf(sheet));
  }
  setSheetHidden(sheet: SheetRef, hidden = true): boolean {
    return this.#h.setSheetHidden(sheetIdOf(sheet), hidden === true);
  }
  moveSheet(sheet: SheetRef, targetIndex: number): boolean {
    return this.#h.moveSheet(sheetIdOf(sheet), Number(targetIndex));
  }
  renameSheet(sheet: SheetRef, name: string): boolean {
    return this.#h.renameSheet(sheetIdOf(sheet), String(name));
  }
  deleteSheet(sheet: SheetRef): boolean {
    return this.#h.deleteSheet(sheetIdOf(sheet));
  }
  // The copy's id, or null when the sheet does not exist.
  duplicateSheet(sheet: SheetRef): string | null {
    return this.#h.duplicateSheet(sheetIdOf(sheet)) || null;
  }

  // --- cells ---
  getCell(sheet: SheetRef, row: number, col: number): CellRecord | null {
    return JSON.parse(this.#h.getCell(sheetIdOf(sheet), Number(row), Number(col))) as CellRecord | null;
  }
  setCellObject(sheet: SheetRef, row: number, col: number, cell: CellRecord | null): boolean {
    return this.#h.setCellObject(sheetIdOf(sheet), Number(row), Number(col), toJson(cell ?? {}));
  }
  setRaw(sheet: SheetRef, row: number, col: number, raw: CellValue | undefined): boolean {
    return this.#h.setRaw(sheetIdOf(sheet), Number(row), Number(col), toJson(raw ?? null));
  }
  clearRange(sheet: SheetRef, range: RangeRecord, options: { all?: boolean } = {}): ClearedCell[] {
    return JSON.parse(this.#h.clearRange(sheetIdOf(sheet), toJson(range), options.all === true)) as ClearedCell[];
  }
  // Throws beyond 100,000 cells; returns the number of positions written.
  applyStyle(sheet: SheetRef, range: RangeRecord, patch: JsonRecord): number {
    const result = JSON.parse(this.#h.applyStyle(sheetIdOf(sheet), toJson(range), toJson(patch))) as {
      written?: number;
      failure?: string;
    };
    if (result.failure) throw new WorkbookModelError(result.failure);
    return result.written ?? 0;
  }
  usedRange(sheet: SheetRef): RangeRecord | null {
    return JSON.parse(this.#h.usedRange(sheetIdOf(sheet))) as RangeRecord | null;
  }

  // --- dimensions and lines ---
  setColumnWidth(sheet: SheetRef, col: number, width?: number | null): boolean {
    return this.#h.setColumnWidth(sheetIdOf(sheet), Number(col), toJson(width ?? null));
  }
  setRowHeight(sheet: SheetRef, row: number, height?: number | null): boolean {
    return this.#h.setRowHeight(sheetIdOf(sheet), Number(row), toJson(height ?? null));
  }
  columnWidth(sheet: SheetRef, col: number): number {
    return this.#h.columnWidth(sheetIdOf(sheet), Number(col));
  }
  rowHeight(sheet: SheetRef, row: number): number {
    return this.#h.rowHeight(sheetIdOf(sheet), Number(row));
  }
  setRowsHidden(sheet: SheetRef, start: number, end: number, hidden: boolean): boolean {
    return this.#h.setRowsHidden(sheetIdOf(sheet), Number(start), Number(end), hidden === true);
  }
  setColsHidden(sheet: SheetRef, start: number, end: number, hidden: boolean): boolean {
    return this.#h.setColsHidden(sheetIdOf(sheet), Number(start), Number(end), hidden === true);
  }
  unhideAllRows(sheet: SheetRef): boolean {
    return this.#h.unhideAllRows(sheetIdOf(sheet));
  }
  unhideAllCols(sheet: SheetRef): boolean {
    return this.#h.unhideAllCols(sheetIdOf(sheet));
  }
  setFreeze(sheet: SheetRef, rows: number, cols: number): boolean {
    return this.#h.setFreeze(sheetIdOf(sheet), Number(rows), Number(cols));
  }
  setSheetTabColor(sheet: SheetRef, color: string | null): boolean {
    return this.#h.setSheetTabColor(sheetIdOf(sheet), toJson(color));
  }
  setShowGridlines(sheet: SheetRef, show: boolean): boolean {
    return this.#h.setShowGridlines(sheetIdOf(sheet), show === true);
  }
  setSheetProtection(sheet: SheetRef, isProtected: boolean, options: JsonRecord | null = null): boolean {
    return this.#h.setSheetProtection(sheetIdOf(sheet), isProtected === true, toJson(options));
  }
  setPageLayout(sheet: SheetRef, patch: JsonRecord): boolean {
    return this.#h.setPageLayout(sheetIdOf(sheet), toJson(patch));
  }
  groupRange(sheet: SheetRef, axis: GroupAxis, start: number, end: number): JsonRecord | null {
    return JSON.parse(this.#h.groupRange(sheetIdOf(sheet), String(axis), Number(start), Number(end))) as JsonRecord | null;
  }
  ungroupRange(sheet: SheetRef, axis: GroupAxis, start: number, end: number): boolean {
    return this.#h.ungroupRange(sheetIdOf(sheet), String(axis), Number(start), Number(end));
  }
  setGroupCollapsed(sheet: SheetRef, axis: GroupAxis, id: string, collapsed: boolean): boolean {
    return this.#h.setGroupCollapsed(sheetIdOf(sheet), String(axis), String(id), collapsed === true);
  }

  // --- merges ---
  mergedRangeAt(sheet: SheetRef, row: number, col: number): RangeRecord | null {
    return JSON.parse(this.#h.mergedRangeAt(sheetIdOf(sheet), Number(row), Number(col))) as RangeRecord | null;
  }
  mergeRange(sheet: SheetRef, range: RangeRecord): boolean {
    return this.#h.mergeRange(sheetIdOf(sheet), toJson(range));
  }
  unmergeRange(sheet: SheetRef, range: RangeRecord): boolean {
    return this.#h.unmergeRange(sheetIdOf(sheet), toJson(range));
  }

  // --- comments and objects ---
  addComment(sheet: SheetRef, row: number, col: number, text: string, author = ''): JsonRecord | null {
    return JSON.parse(
      this.#h.addComment(sheetIdOf(sheet), toJson(row), toJson(col), String(text ?? ''), String(author ?? '')),
    ) as JsonRecord | null;
  }
  updateComment(sheet: SheetRef, id: string, patch: { text?: string; resolved?: boolean }): boolean {
    return this.#h.updateComment(sheetIdOf(sheet), String(id), toJson(patch));
  }
  removeComment(sheet: SheetRef, id: string): boolean {
    return this.#h.removeComment(sheetIdOf(sheet), String(id));
  }
  addObject(sheet: SheetRef, object: JsonRecord): JsonRecord | null {
    return JSON.parse(this.#h.addObject(sheetIdOf(sheet), toJson(object))) as JsonRecord | null;
  }
  removeObject(sheet: SheetRef, id: string): boolean {
    return this.#h.removeObject(sheetIdOf(sheet), String(id));
  }

  // --- charts ---
  // A null source lets options.sourceTableId or options.sourcePivotId name the source.
  addChart(sheet: SheetRef, sourceRange: RangeRecord | null, options: JsonRecord = {}): JsonRecord | null {
    return JSON.parse(this.#h.addChart(sheetIdOf(sheet), toJson(sourceRange), toJson(options))) as JsonRecord | null;
  }
  chartById(sheet: SheetRef, id: string): JsonRecord | null {
    return JSON.parse(this.#h.chartById(sheetIdOf(sheet), String(id))) as JsonRecord | null;
  }
  removeChart(sheet: SheetRef, id: string): boolean {
    return this.#h.removeChart(sheetIdOf(sheet), String(id));
  }
  moveChartBetweenSheets(source: SheetRef, destination: SheetRef, id: string, newSourceRange: RangeRecord): boolean {
    return this.#h.moveChartBetweenSheets(sheetIdOf(source), sheetIdOf(destination), String(id), toJson(newSourceRange));
  }

  // --- scenarios ---
  // Without an id a new scenario is made; null when refused.
  saveScenario(sheet: SheetRef, scenario: JsonRecord): JsonRecord | null {
    return JSON.parse(this.#h.saveScenario(sheetIdOf(sheet), toJson(scenario))) as JsonRecord | null;
  }
  deleteScenario(sheet: SheetRef, id: string): boolean {
    return this.#h.deleteScenario(sheetIdOf(sheet), String(id));
  }
  // A block of cells moved from range on source to start on target.
  moveScenarioInputs(
    source: SheetRef,
    range: RangeRecord,
    target: SheetRef,
    start: { row: number; col: number },
    transpose = false,
  ): boolean {
    return this.#h.moveScenarioInputs(
      sheetIdOf(source),
      toJson(range),
      sheetIdOf(target),
      Number(start.row),
      Number(start.col),
      transpose === true,
    );
  }

  // --- sparklines ---
  addSparklineGroup(sheet: SheetRef, options: JsonRecord): JsonRecord | null {
    return JSON.parse(this.#h.addSparklineGroup(sheetIdOf(sheet), toJson(options))) as JsonRecord | null;
  }
  updateSparklineGroup(sheet: SheetRef, id: string, patch: JsonRecord): boolean {
    return this.#h.updateSparklineGroup(sheetIdOf(sheet), String(id), toJson(patch));
  }
  sparklineGroupById(sheet: SheetRef, id: string): JsonRecord | null {
    return JSON.parse(this.#h.sparklineGroupById(sheetIdOf(sheet), String(id))) as JsonRecord | null;
  }
  sparklineAt(sheet: SheetRef, row: number, col: number): { group: JsonRecord; item: JsonRecord } | null {
    return JSON.parse(this.#h.sparklineAt(sheetIdOf(sheet), Number(row), Number(col))) as {
      group: JsonRecord;
      item: JsonRecord;
    } | null;
  }
  removeSparklineGroup(sheet: SheetRef, id: string): boolean {
    return this.#h.removeSparklineGroup(sheetIdOf(sheet), String(id));
  }
  removeSparklinesInRange(sheet: SheetRef, range: RangeRecord): number {
    return this.#h.removeSparklinesInRange(sheetIdOf(sheet), toJson(range));
  }

  // --- pivot tables and their controls ---
  addPivot(sheet: SheetRef, sourceRange: RangeRecord, options: JsonRecord = {}): JsonRecord | null {
    return JSON.parse(this.#h.addPivot(sheetIdOf(sheet), toJson(sourceRange), toJson(options))) as JsonRecord | null;
  }
  pivotById(sheet: SheetRef, id: string): JsonRecord | null {
    return JSON.parse(this.#h.pivotById(sheetIdOf(sheet), String(id))) as JsonRecord | null;
  }
  updatePivot(sheet: SheetRef, id: string, patch: JsonRecord): boolean {
    return this.#h.updatePivot(sheetIdOf(sheet), String(id), toJson(patch));
  }
  setPivotOutputRange(sheet: SheetRef, id: string, range: RangeRecord | null): boolean {
    return this.#h.setPivotOutputRange(sheetIdOf(sheet), String(id), toJson(range));
  }
  removePivot(sheet: SheetRef, id: string): boolean {
    return this.#h.removePivot(sheetIdOf(sheet), String(id));
  }
  addPivotControl(sheet: SheetRef, options: JsonRecord): JsonRecord | null {
    return JSON.parse(this.#h.addPivotControl(sheetIdOf(sheet), toJson(options))) as JsonRecord | null;
  }
  pivotControlById(sheet: SheetRef, id: string): JsonRecord | null {
    return JSON.parse(this.#h.pivotControlById(sheetIdOf(sheet), String(id))) as JsonRecord | null;
  }
  updatePivotControl(sheet: SheetRef, id: string, patch: JsonRecord): boolean {
    return this.#h.updatePivotControl(sheetIdOf(sheet), String(id), toJson(patch));
  }
  removePivotControl(sheet: SheetRef, id: string): boolean {
    return this.#h.removePivotControl(sheetIdOf(sheet), String(id));
  }

  // --- rule lists, filter, object and chart fields ---
  setConditionalFormats(sheet: SheetRef, rules: JsonRecord[]): boolean {
    return this.#h.setConditionalFormats(sheetIdOf(sheet), toJson(rules));
  }
  addConditionalFormat(sheet: SheetRef, rule: JsonRecord): JsonRecord | null {
    return JSON.parse(this.#h.addConditionalFormat(sheetIdOf(sheet), toJson(rule))) as JsonRecord | null;
  }
  removeConditionalFormat(sheet: SheetRef, id: string): boolean {
    return this.#h.removeConditionalFormat(sheetIdOf(sheet), String(id));
  }
  setDataValidations(sheet: SheetRef, rules: JsonRecord[]): boolean {
    return this.#h.setDataValidations(sheetIdOf(sheet), toJson(rules));
  }
  addDataValidation(sheet: SheetRef, rule: JsonRecord): JsonRecord | null {
    return JSON.parse(this.#h.addDataValidation(sheetIdOf(sheet), toJson(rule))) as JsonRecord | null;
  }
  removeDataValidation(sheet: SheetRef, id: string): boolean {
    return this.#h.removeDataValidation(sheetIdOf(sheet), String(id));
  }
  setAutoFilter(sheet: SheetRef, range: RangeRecord, criteria: JsonRecord = {}): boolean {
    return this.#h.setAutoFilter(sheetIdOf(sheet), toJson(range), toJson(criteria));
  }
  // Criteria for one absolute column of the filter; null removes them.
  setFilterCriteria(sheet: SheetRef, col: number, criteria: JsonData): boolean {
    return this.#h.setFilterCriteria(sheetIdOf(sheet), Number(col), toJson(criteria));
  }
  clearAutoFilter(sheet: SheetRef): boolean {
    return this.#h.clearAutoFilter(sheetIdOf(sheet));
  }
  setFilteredRows(sheet: SheetRef, rows: Iterable<number>): boolean {
    return this.#h.setFilteredRows(sheetIdOf(sheet), toJson([...rows]));
  }
  updateObject(sheet: SheetRef, id: string, patch: JsonRecord): boolean {
    return this.#h.updateObject(sheetIdOf(sheet), String(id), toJson(patch));
  }
  updateChart(sheet: SheetRef, id: string, patch: JsonRecord): boolean {
    return this.#h.updateChart(sheetIdOf(sheet), String(id), toJson(patch));
  }

  // --- defined names ---
  addDefinedName(entry: JsonRecord): DefinedNameResult {
    return definedNameResult(this.#h.addDefinedName(toJson(entry)));
  }
  updateDefinedName(id: string, patch: JsonRecord): DefinedNameResult {
    return definedNameResult(this.#h.updateDefinedName(String(id), toJson(patch)));
  }
  removeDefinedName(id: string): boolean {
    return this.#h.removeDefinedName(String(id));
  }
  definedNameById(id: string): JsonRecord | null {
    return JSON.parse(this.#h.definedNameById(String(id))) as JsonRecord | null;
  }

  // --- rows and columns: formulas, areas and anchors of the whole workbook follow ---
  shiftCells(sheet: SheetRef, axis: LineAxis, index: number, count: number, deleting: boolean): boolean {
    return this.#h.shiftCells(sheetIdOf(sheet), String(axis), Number(index), Number(count), deleting === true);
  }
  insertRows(sheet: SheetRef, index: number, count = 1): boolean {
    return this.shiftCells(sheet, 'row', index, count, false);
  }
  deleteRows(sheet: SheetRef, index: number, count = 1): boolean {
    return this.shiftCells(sheet, 'row', index, count, true);
  }
  insertCols(sheet: SheetRef, index: number, count = 1): boolean {
    return this.shiftCells(sheet, 'col', index, count, false);
  }
  deleteCols(sheet: SheetRef, index: number, count = 1): boolean {
    return this.shiftCells(sheet, 'col', index, count, true);
  }

  // --- tables (a table is named by its id or its record) ---
  uniqueTableName(base = 'Table'): string {
    return this.#h.uniqueTableName(String(base));
  }
  tableByName(name: string): { sheetId: string; table: JsonRecord } | null {
    return JSON.parse(this.#h.tableByName(String(name))) as { sheetId: string; table: JsonRecord } | null;
  }
  tableById(sheet: SheetRef, table: TableRef): JsonRecord | null {
    return JSON.parse(this.#h.tableById(sheetIdOf(sheet), tableIdOf(table))) as JsonRecord | null;
  }
  tableAt(sheet: SheetRef, row: number, col: number): JsonRecord | null {
    return JSON.parse(this.#h.tableAt(sheetIdOf(sheet), Number(row), Number(col))) as JsonRecord | null;
  }
  tableColumnOffset(sheet: SheetRef, table: TableRef, columnName: string): number {
    return this.#h.tableColumnOffset(sheetIdOf(sheet), tableIdOf(table), String(columnName));
  }
  tableHeaderNames(sheet: SheetRef, table: TableRef): string[] {
    return JSON.parse(this.#h.tableHeaderNames(sheetIdOf(sheet), tableIdOf(table))) as string[];
  }
  tableDataRange(table: JsonRecord): RangeRecord | null {
    return JSON.parse(this.#module.workbookTableDataRange(toJson(table))) as RangeRecord | null;
  }
  tableChartRange(table: JsonRecord): RangeRecord {
    return JSON.parse(this.#module.workbookTableChartRange(toJson(table))) as RangeRecord;
  }
  addTable(sheet: SheetRef, range: RangeRecord, options: JsonRecord = {}): JsonRecord | null {
    return JSON.parse(this.#h.addTable(sheetIdOf(sheet), toJson(range), toJson(options))) as JsonRecord | null;
  }
  ensureTableHeaders(sheet: SheetRef, table: TableRef): string[] {
    return JSON.parse(this.#h.ensureTableHeaders(sheetIdOf(sheet), tableIdOf(table))) as string[];
  }
  renameTable(sheet: SheetRef, table: TableRef, newName: string): boolean {
    return this.#h.renameTable(sheetIdOf(sheet), tableIdOf(table), String(newName ?? ''));
  }
  // The header written, or null when refused.
  renameTableColumn(sheet: SheetRef, table: TableRef, col: number, newName: string): string | null {
    return JSON.parse(
      this.#h.renameTableColumn(sheetIdOf(sheet), tableIdOf(table), Number(col), String(newName ?? '')),
    ) as string | null;
  }
  removeTable(sheet: SheetRef, table: TableRef): boolean {
    return this.#h.removeTable(sheetIdOf(sheet), tableIdOf(table));
  }
  defaultTableTotals(sheet: SheetRef, table: TableRef): JsonRecord | null {
    return JSON.parse(this.#h.defaultTableTotals(sheetIdOf(sheet), tableIdOf(table))) as JsonRecord | null;
  }
  applyTableTotals(sheet: SheetRef, table: TableRef): boolean {
    return this.#h.applyTableTotals(sheetIdOf(sheet), tableIdOf(table));
  }
  setTableTotals(sheet: SheetRef, table: TableRef, show: boolean, totals: JsonRecord | null = null): boolean {
    return this.#h.setTableTotals(sheetIdOf(sheet), tableIdOf(table), show === true, toJson(totals));
  }
  setCalculatedColumnFormula(sheet: SheetRef, table: TableRef, col: number, formula: string, sourceRow: number): boolean {
    return this.#h.setCalculatedColumnFormula(
      sheetIdOf(sheet),
      tableIdOf(table),
      Number(col),
      String(formula ?? ''),
      Number(sourceRow),
    );
  }
  setCalculatedColumnException(sheet: SheetRef, table: TableRef, col: number, row: number, raw: CellValue): boolean {
    return this.#h.setCalculatedColumnException(sheetIdOf(sheet), tableIdOf(table), Number(col), Number(row), toJson(raw ?? null));
  }
  resetCalculatedColumnExceptions(sheet: SheetRef, table: TableRef, col: number | null = null): number {
    return this.#h.resetCalculatedColumnExceptions(sheetIdOf(sheet), tableIdOf(table), toJson(col));
  }
  calculatedColumnExceptionCells(sheet: SheetRef, table: TableRef): { row: number; col: number; offset: number }[] {
    return JSON.parse(this.#h.calculatedColumnExceptionCells(sheetIdOf(sheet), tableIdOf(table))) as {
      row: number;
      col: number;
      offset: number;
    }[];
  }
  refillCalculatedColumns(sheet: SheetRef, table: TableRef): boolean {
    return this.#h.refillCalculatedColumns(sheetIdOf(sheet), tableIdOf(table));
  }
  expandTableForNewRow(sheet: SheetRef, row: number, col: number): JsonRecord | null {
    return JSON.parse(this.#h.expandTableForNewRow(sheetIdOf(sheet), Number(row), Number(col))) as JsonRecord | null;
  }
  expandTableForNewColumn(sheet: SheetRef, row: number, col: number): JsonRecord | null {
    return JSON.parse(this.#h.expandTableForNewColumn(sheetIdOf(sheet), Number(row), Number(col))) as JsonRecord | null;
  }
  // The new data row's index, or null when refused.
  insertTableDataRowBeforeTotals(sheet: SheetRef, table: TableRef): number | null {
    const row = this.#h.insertTableDataRowBeforeTotals(sheetIdOf(sheet), tableIdOf(table));
    return row < 0 ? null : row;
  }
  syncTableCharts(sheet: SheetRef, table: TableRef, options: { detach?: boolean } = {}): boolean {
    return this.#h.syncTableCharts(sheetIdOf(sheet), tableIdOf(table), options.detach === true);
  }
  moveTableBetweenSheets(source: SheetRef, destination: SheetRef, table: TableRef, newRange: RangeRecord): boolean {
    return this.#h.moveTableBetweenSheets(sheetIdOf(source), sheetIdOf(destination), tableIdOf(table), toJson(newRange));
  }
  tableReferencedByFormula(sheet: SheetRef, table: TableRef): boolean {
    return this.#h.tableReferencedByFormula(sheetIdOf(sheet), tableIdOf(table));
  }
  canTransposeTable(sheet: SheetRef, table: TableRef): boolean {
    return this.#h.canTransposeTable(sheetIdOf(sheet), tableIdOf(table));
  }
  transposeTableBetweenSheets(source: SheetRef, destination: SheetRef, table: TableRef, newRange: RangeRecord): boolean {
    return this.#h.transposeTableBetweenSheets(sheetIdOf(source), sheetIdOf(destination), tableIdOf(table), toJson(newRange));
  }
}

export interface WorkbookModelService {
  readonly WorkbookModel: new (data?: unknown) => WorkbookModel;
  readonly MAX_ROWS: number;
  readonly MAX_COLS: number;
  readonly DEFAULT_COL_WIDTH: number;
  readonly DEFAULT_ROW_HEIGHT: number;
  readonly MAX_ROW_HEIGHT: number;
  readonly MAX_SCENARIOS: number;
  readonly MAX_SCENARIO_INPUTS: number;
  readonly MAX_SCENARIO_NAME: number;
  readonly MAX_SCENARIO_VALUE: number;
  normalizeRange(value: unknown): RangeRecord;
  parseRawInput(raw: CellValue | undefined): RawInputRecord | null;
  key(row: number, col: number): string;
  defaultPageLayout(): JsonRecord;
  normalizePageLayout(value: unknown): JsonRecord;
  isValidDefinedName(name: string): boolean;
  sameContent(a: WorkbookSnapshot, b: WorkbookSnapshot): boolean;
  shiftFormulaForCopy(formula: string, deltaRow: number, deltaCol: number): string;
  adjustFormulaForMove(
    formula: string,
    source: RangeRecord,
    deltaRow: number,
    deltaCol: number,
    options?: MoveFormulaOptions,
  ): string;
  adjustMovedFormulaAcrossSheets(
    formula: string,
    source: RangeRecord,
    deltaRow: number,
    deltaCol: number,
    sourceSheetName: string,
    destinationSheetName: string,
  ): string;
  transposeRangeForMove(range: RangeRecord, source: RangeRecord, destinationStart: { row: number; col: number }): RangeRecord | null;
  adjustFormulaForStructure(
    formula: string,
    axis: LineAxis,
    index: number,
    count: number,
    deleting: boolean,
    options?: StructureFormulaOptions,
  ): string;
  renameSheetReferences(formula: string, oldName: string, newName?: string | null): string;
  renameTableReferences(formula: string, oldName: string, newName: string): string;
  renameStructuredColumnReferences(
    formula: string,
    tableName: string,
    oldName: string,
    newName: string,
    localAllowed?: boolean,
  ): string;
}

export function createWorkbookModelService(module: EngineModule): WorkbookModelService {
  if (!hasWorkbookModel(module)) throw new WorkbookModelError('the engine module has no workbook model');
  const engine = module;
  class BoundWorkbookModel extends WorkbookModel {
    constructor(data?: unknown) {
      super(engine, data);
    }
  }
  return {
    WorkbookModel: BoundWorkbookModel,
    MAX_ROWS,
    MAX_COLS,
    DEFAULT_COL_WIDTH,
    DEFAULT_ROW_HEIGHT,
    MAX_ROW_HEIGHT,
    MAX_SCENARIOS,
    MAX_SCENARIO_INPUTS,
    MAX_SCENARIO_NAME,
    MAX_SCENARIO_VALUE,
    normalizeRange: (value) => JSON.parse(engine.workbookNormalizeRange(toJson(value))) as RangeRecord,
    parseRawInput: (raw) => JSON.parse(engine.workbookParseRawInput(toJson(raw ?? null))) as RawInputRecord | null,
    key: (row, col) => `${row}:${col}`,
    defaultPageLayout: () => JSON.parse(engine.workbookDefaultPageLayout()) as JsonRecord,
    normalizePageLayout: (value) => JSON.parse(engine.workbookNormalizePageLayout(toJson(value))) as JsonRecord,
    isValidDefinedName: (name) => engine.workbookIsValidDefinedName(String(name)),
    sameContent: (a, b) => engine.workbookSnapshotsEqual(a.handle(), b.handle()),
    // Anything that is not formula text is handed back as it came.
    shiftFormulaForCopy: (formula, deltaRow, deltaCol) =>
      typeof formula === 'string' ? engine.workbookShiftFormulaForCopy(formula, Number(deltaRow), Number(deltaCol)) : formula,
    adjustFormulaForMove: (formula, source, deltaRow, deltaCol, options = {}) =>
      typeof formula === 'string'
        ? engine.workbookAdjustFormulaForMove(formula, toJson(source), Number(deltaRow), Number(deltaCol), toJson(options))
        : formula,
    adjustMovedFormulaAcrossSheets: (formula, source, deltaRow, deltaCol, sourceSheetName, destinationSheetName) =>
      typeof formula === 'string'
        ? engine.workbookAdjustMovedFormulaAcrossSheets(
            formula,
            toJson(source),
            Number(deltaRow),
            Number(deltaCol),
            String(sourceSheetName ?? ''),
            String(destinationSheetName ?? ''),
          )
        : formula,
    transposeRangeForMove: (range, source, destinationStart) =>
      JSON.parse(
        engine.workbookTransposeRangeForMove(
          toJson(range),
          toJson(source),
          Number(destinationStart?.row ?? 0),
          Number(destinationStart?.col ?? 0),
        ),
      ) as RangeRecord | null,
    adjustFormulaForStructure: (formula, axis, index, count, deleting, options = {}) =>
      typeof formula === 'string'
        ? engine.workbookAdjustFormulaForStructure(formula, String(axis), Number(index), Number(count), deleting === true, toJson(options))
        : formula,
    renameSheetReferences: (formula, oldName, newName = null) =>
      typeof formula === 'string' ? engine.workbookRenameSheetReferences(formula, String(oldName ?? ''), toJson(newName)) : formula,
    renameTableReferences: (formula, oldName, newName) =>
      typeof formula === 'string'
        ? engine.workbookRenameTableReferences(formula, String(oldName ?? ''), String(newName ?? ''))
        : formula,
    renameStructuredColumnReferences: (formula, tableName, oldName, newName, localAllowed = false) =>
      typeof formula === 'string'
        ? engine.workbookRenameStructuredColumnReferences(
            formula,
            String(tableName ?? ''),
            String(oldName ?? ''),
            String(newName ?? ''),
            localAllowed === true,
          )
        : formula,
  };
}
