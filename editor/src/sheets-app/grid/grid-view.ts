// The grid in the page: the canvases, the scroll area with its virtual extent, the formula bar
// and the in-cell editor; painting once per animation frame from the tile cache; keyboard and
// pointer input turned into selection changes and session commands.
import { CELL_FLAG, CELL_KIND, cellText, type CellStyleRecord, type Viewport, type ViewportRead } from '../../engine/viewport';
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import { gridKeyAction } from '../input/grid-keys';
import type { DocumentSession } from '../session/session';
import { clampLineSize } from '../session/line-sizes';
import { EditSession } from '../view/edit-session';
import { AssistCatalog, formulaAidsOff } from '../view/assist-catalog';
import { ErrorHelp } from '../view/error-help';
import { cellRef, colLetters } from '../view/formula-refs';
import { followableLink, looksLikeLink } from '../view/links';
import { parseNameBox } from '../view/name-box';
import { findRangeName, nameForRange, NameBoxNames, type RangeName } from '../view/name-box-names';
import { advanceInSelection, homeSelection, moveSelection, pageSelection, type NavContext } from '../view/navigation';
import {
  dragTo,
  inRange,
  mergeAt,
  rangeLabel,
  selectAll,
  selectCell,
  selectColumns,
  selectedRanges,
  selectRows,
  withMerges,
  type Selection,
} from '../view/selection';
import { Axis } from './axis';
import { OutlineDrags } from './outline-drags';
import { COL_WHEEL_STEP, ROW_WHEEL_STEP, stepPosition, wheelPixels, wheelSteps } from './scroll-steps';
import { cellLabel, GridStandIn, selectionLabel } from './grid-a11y';
import { COL_HEADER_HEIGHT, paintColumnHeaders, paintRowHeaders, ROW_HEADER_WIDTH } from './headers';
import { clampZoom, GridLayout } from './layout';
import { paintCells } from './painter';
import { StyleTable } from './style-table';
import { DEFAULT_FONT_FAMILY, fontSizeOf } from './text-layout';
import { canvasMeasure, rowGrowth } from './wrap-height';
import { autoFitSizes } from './auto-fit';
import { groupBoxAt, groupBoxes, paintGroupBoxes, readGroups, type LineGroup } from './group-toggles';
import { readTheme, type GridTheme } from './theme';
import { createZoomControls } from './zoom-controls';
import { TileCache } from './tile-cache';

// What a layer over the cells gets after each painted frame: the cell canvas (in layout pixels),
// its size and the layout, so charts and sparklines follow scrolling, zoom and frozen panes.
export interface GridFrame {
  ctx: CanvasRenderingContext2D | null;
  width: number;
  height: number;
  ratio: number;
  layout: GridLayout;
  sheetId: string;
  dark: boolean;
}

export interface GridOptions {
  doc: Document;
  host: HTMLElement;
  session: DocumentSession;
  createViewport: () => Viewport;
  toast: (message: string, type?: 'error' | 'info') => void;
  openLink: (url: string) => void;
  // `growRow`: the height a wrapped cell's row grows to with the entry, if it must grow.
  dispatchEdit: (sheet: string, row: number, col: number, text: string, label: string, growRow?: number) => boolean;
}

interface SheetMeta {
  id: string;
  name: string;
  merges: RangeRecord[];
  showGridlines: boolean;
  isProtected: boolean;
}

const EXTENT_MS = 450;

function pairs(value: unknown): [number, number][] {
  if (!Array.isArray(value)) return [];
  return value.filter((p): p is [number, number] => Array.isArray(p) && typeof p[0] === 'number' && typeof p[1] === 'number');
}

function numbers(value: unknown): number[] {
  return Array.isArray(value) ? value.filter((n): n is number => typeof n === 'number') : [];
}

function ranges(value: unknown): RangeRecord[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (r): r is RangeRecord =>
      typeof r === 'object' && r !== null && ['minRow', 'maxRow', 'minCol', 'maxCol'].every((k) => typeof Reflect.get(r, k) === 'number'),
  );
}

// Drawn over the cells after everything else (the fill handle and its preview), in canvas
// pixels of the cell area.
export type GridOverlay = (ctx: CanvasRenderingContext2D, layout: GridLayout, theme: GridTheme) => void;
// Offered a press (or double click) on the cells before the grid handles it; true takes it.
export type GridPointerClaim = (event: PointerEvent | MouseEvent, kind: 'down' | 'dblclick') => boolean;

export class GridView {
  readonly #o: GridOptions;
  readonly #doc: Document;
  readonly layout: GridLayout;
  readonly tiles: TileCache;
  readonly styles: StyleTable;
  readonly edit: EditSession;
  readonly standIn: GridStandIn;
  #viewport: Viewport;
  #meta: SheetMeta;
  #defaults = { col: 96, row: 22 };
  #frame = 0;
  #extentAt = 0;
  #reach = { row: 0, col: 0, sheet: '' };
  // Where a run of Tab commits started and the cell it reached.
  #tabRun: { start: number; row: number; col: number } | null = null;
  #drag: { kind: 'cells' | 'cols' | 'rows' | 'pick' | 'outline'; pointer: number; x: number; y: number; timer: number } | null = null;
  readonly #outlines: OutlineDrags;
  #wheel = { x: 0, y: 0 };
  #views = new Map<string, { selection: Selection; left: number; top: number }>();
  // The used range of the shown sheet, read again only after a change (a scan of the sheet).
  #used: { range: RangeRecord | null; stale?: boolean } | null = null;
  // Layers of tool families, called in order after the cells of every frame are painted.
  readonly frameLayers: ((frame: GridFrame) => void)[] = [];
  // Frames painted, the last one's paint time (ms) and when it ended, for the benchmark.
  readonly stats = { frames: 0, last: 0, endedAt: 0 };
  readonly overlays: GridOverlay[] = [];
  readonly pointerClaims: GridPointerClaim[] = [];
  // Called after every painted frame, for overlays that follow the cells (filter buttons).
  readonly painted = new Set<() => void>();

  readonly root: HTMLElement;
  readonly #cells: HTMLCanvasElement;
  readonly #colHeaders: HTMLCanvasElement;
  readonly #rowHeaders: HTMLCanvasElement;
  readonly #scroll: HTMLDivElement;
  readonly #extent: HTMLDivElement;
  readonly #nameBox: HTMLInputElement;
  readonly #corner: HTMLButtonElement;
  readonly #errorHelp: ErrorHelp;

  constructor(options: GridOptions) {
    this.#o = options;
    const doc = (this.#doc = options.doc);
    const session = options.session;
    const limits = session.runner.run('coreLimits', {});
    if (limits.ok) this.#defaults = { col: limits.result.defaultColWidth, row: limits.result.defaultRowHeight };
    this.layout = new GridLayout(new Axis(MAX_ROWS, this.#defaults.row), new Axis(MAX_COLS, this.#defaults.col));
    this.#viewport = options.createViewport();
    this.styles = new StyleTable((first, last) => this.#viewport.styles(first, last));
    this.tiles = new TileCache((range) => this.#readTile(range), MAX_ROWS, MAX_COLS);
    this.#meta = { id: '', name: '', merges: [], showGridlines: true, isProtected: false };

    this.root = doc.createElement('div');
    this.root.className = 'grid-root';
    const bar = doc.createElement('div');
    bar.className = 'formula-bar';
    this.#nameBox = doc.createElement('input');
    this.#nameBox.className = 'name-box';
    this.#nameBox.setAttribute('aria-label', t('grid.nameBox', 'Name box'));
    Object.assign(this.#nameBox.dataset, { textKey: 'grid.nameBox', textAttr: 'aria-label', textFallback: 'Name box' });
    this.#nameBox.spellcheck = false;
    const fx = doc.createElement('span');
    fx.className = 'formula-fx';
    fx.textContent = 'fx';
    fx.setAttribute('aria-hidden', 'true');

    this.standIn = new GridStandIn(doc);
    this.edit = new EditSession(doc, {
      rawText: (row, col) => this.rawText(row, col),
      barText: (row, col) => this.rawText(row, col) || (this.#isSpillMember(row, col) ? this.displayText(row, col) : ''),
      editRefusal: (row, col) => this.#editRefusal(row, col),
      cellRect: (row, col) => {
        const merge = mergeAt(this.#meta.merges, row, col);
        return merge ? this.layout.rangeRect(merge) : this.layout.cellRect(row, col);
      },
      viewportWidth: () => this.#cells.clientWidth,
      font: (row, col) => this.#fontAt(row, col),
      active: () => this.selection.active,
      sheetName: () => this.#meta.name,
      commit: (row, col, text, label) => options.dispatchEdit(this.#meta.id, row, col, text, label, this.#rowGrowth(row, col, text)),
      typing: (row, col, text) => this.#typing(row, col, text),
      finished: (move) => {
        if (move) this.#commitMove(move.rows, move.cols, true);
        this.focus();
        this.schedule();
      },
      changed: () => this.schedule(),
      announce: (text) => this.standIn.announce(text),
      toast: (text) => options.toast(text, 'error'),
      assist: new AssistCatalog(session, () => this.#meta.id, !formulaAidsOff(doc)),
      formulaAids: !formulaAidsOff(doc),
    });
    this.#outlines = new OutlineDrags({
      layout: this.layout,
      edit: this.edit,
      selection: () => this.selection,
      move: (range, row, col, copy) => {
        const result = session.dispatch({ type: 'moveCells', sheet: this.#meta.id, range, row, col, copy });
        return result.ok ? null : result.reason;
      },
      toast: (text) => options.toast(text, 'error'),
    });
    this.#errorHelp = new ErrorHelp(doc);
    bar.append(this.#nameBox, fx, this.edit.barWrap, this.#errorHelp.button);

    const shell = doc.createElement('div');
    shell.className = 'grid-shell';
    this.#corner = doc.createElement('button');
    this.#corner.type = 'button';
    this.#corner.className = 'grid-corner';
    this.#corner.setAttribute('aria-label', t('grid.selectAll', 'Select All'));
    this.#colHeaders = doc.createElement('canvas');
    this.#colHeaders.className = 'grid-col-headers';
    this.#rowHeaders = doc.createElement('canvas');
    this.#rowHeaders.className = 'grid-row-headers';
    for (const canvas of [this.#colHeaders, this.#rowHeaders]) canvas.setAttribute('aria-hidden', 'true');
    const viewport = doc.createElement('div');
    viewport.className = 'grid-viewport';
    this.#cells = doc.createElement('canvas');
    this.#cells.className = 'grid-cells';
    this.#cells.setAttribute('aria-hidden', 'true');
    this.#scroll = doc.createElement('div');
    this.#scroll.className = 'grid-scroll';
    this.#extent = doc.createElement('div');
    this.#extent.className = 'grid-extent';
    this.#scroll.append(this.#extent);
    viewport.append(this.#cells, this.#scroll, this.edit.cellWrap);
    shell.append(this.#corner, this.#colHeaders, this.#rowHeaders, viewport, this.standIn.element);
    this.root.append(bar, this.#errorHelp.popup, shell);
    options.host.replaceChildren(this.root);

    this.#syncZoom =
      createZoomControls(doc, { zoom: () => this.layout.zoom, setZoom: (factor) => this.setZoom(factor), done: () => this.focus() }) ?? (() => {});
    this.#wire();
    this.reload();
  }

  readonly #syncZoom: () => void;

  get selection(): Selection {
    return this.#o.session.selection;
  }

  // --- model following ---

  // A new workbook or an unknown state: forget everything.
  reload(): void {
    // A running edit belonged to the workbook that is gone.
    if (this.edit.editing) this.edit.finish(false, null);
    this.#viewport.dispose();
    this.#viewport = this.#o.createViewport();
    this.styles.clear();
    this.tiles.clear();
    this.#views.clear();
    this.#used = null;
    this.#readSheet();
    this.#reach = { row: 0, col: 0, sheet: this.#meta.id };
    this.#scroll.scrollLeft = 0;
    this.#scroll.scrollTop = 0;
    this.layout.scrollLeft = 0;
    this.layout.scrollTop = 0;
    this.layout.zoom = 1;
    this.#updateExtent(true);
    this.schedule();
  }

  // Cell edits only grow the known used range at once; the exact range (which may have shrunk)
  // is read again on the painter's slow timer, so an edit never waits for a scan of the sheet.
  #growUsed(changed: RangeRecord[]): void {
    if (!this.#used) return;
    let range = this.#used.range;
    for (const r of changed) {
      range = range
        ? { minRow: Math.min(range.minRow, r.minRow), maxRow: Math.max(range.maxRow, r.maxRow), minCol: Math.min(range.minCol, r.minCol), maxCol: Math.max(range.maxCol, r.maxCol) }
        : { ...r };
    }
    this.#used = { range, stale: true };
  }

  // Both axes from the sheet's stored sizes, with the sizes of a running header drag on top.
  #buildAxes(): void {
    const live = this.#resize;
    const grown = this.#liveRow;
    const sizes = (axis: 'row' | 'col'): [number, number][] => {
      const stored = this.#lines[axis].sizes;
      const resizing = live && live.axis === axis;
      const growing = grown && axis === 'row';
      if (!resizing && !growing) return stored;
      const override = new Map<number, number>(stored);
      if (resizing) for (const index of live.indices) override.set(index, live.size);
      if (growing) override.set(grown.row, grown.height);
      return [...override];
    };
    this.layout.rows = new Axis(MAX_ROWS, this.#defaults.row, sizes('row'), this.#lines.row.hidden);
    this.layout.cols = new Axis(MAX_COLS, this.#defaults.col, sizes('col'), this.#lines.col.hidden);
  }

  #usedRange(): RangeRecord | null {
    if (!this.#used) {
      const model = this.#o.session.model;
      let range = model.usedRange(this.#meta.id);
      // The core answers A1 for a sheet without cells.
      if (range && range.maxRow === 0 && range.maxCol === 0 && model.getCell(this.#meta.id, 0, 0) === null) range = null;
      this.#used = { range };
    }
    return this.#used.range;
  }

  #readSheet(): void {
    const model = this.#o.session.model;
    const id = this.selection.sheetId || model.activeSheetId;
    const sheet = model.sheetById(id) ?? {};
    const freeze = sheet['freeze'];
    this.#meta = {
      id,
      name: typeof sheet['name'] === 'string' ? sheet['name'] : '',
      merges: ranges(sheet['merges']),
      showGridlines: sheet['showGridlines'] !== false,
      isProtected: sheet['protected'] === true,
    };
    this.#lines = {
      row: { sizes: pairs(sheet['rowHeights']), hidden: [...numbers(sheet['hiddenRows']), ...numbers(sheet['filteredRows'])] },
      col: { sizes: pairs(sheet['colWidths']), hidden: numbers(sheet['hiddenCols']) },
    };
    this.#groups = { row: readGroups(sheet['rowGroups']), col: readGroups(sheet['colGroups']) };
    this.#buildAxes();
    const f = typeof freeze === 'object' && freeze !== null && !Array.isArray(freeze) ? freeze : {};
    this.layout.setFreeze(Number(f['rows'] ?? 0), Number(f['cols'] ?? 0));
    this.standIn.describe(this.#meta.isProtected);
  }

  // Follows one "changed" event of the session.
  changed(changes: Parameters<TileCache['apply']>[0]): void {
    if (this.selection.sheetId !== this.#meta.id) this.#switchSheet();
    const sheetLevel = !changes || changes.all || changes.workbook !== 0 || changes.lines.length > 0 || changes.sheets.length > 0;
    if (sheetLevel) this.styles.clear();
    // Sheet features (sizes, merges, freeze) are read again after every change: not every
    // model operation reports them yet, and the summary is small.
    this.#readSheet();
    this.tiles.apply(changes, this.#meta.id);
    if (sheetLevel || !changes) this.#used = null;
    else this.#growUsed(changes.cells.filter((cell) => cell.sheet === this.#meta.id).map((cell) => cell.range));
    this.#updateExtent(true);
    this.schedule();
  }

  selectionChanged(): void {
    if (this.selection.sheetId !== this.#meta.id) this.#switchSheet();
    this.schedule();
  }

  #switchSheet(): void {
    // The edit belongs to the sheet being left: commit it there first.
    if (this.edit.editing) this.edit.finish(true, null);
    const old = this.#meta.id;
    if (old) this.#views.set(old, { selection: this.selection, left: this.layout.scrollLeft, top: this.layout.scrollTop });
    this.tiles.clear();
    this.#used = null;
    this.#readSheet();
    const view = this.#views.get(this.#meta.id);
    this.#reach = { row: 0, col: 0, sheet: this.#meta.id };
    this.#updateExtent(true);
    this.#scroll.scrollLeft = view?.left ?? 0;
    this.#scroll.scrollTop = view?.top ?? 0;
    this.layout.scrollLeft = this.#scroll.scrollLeft;
    this.layout.scrollTop = this.#scroll.scrollTop;
  }

  #readTile(range: RangeRecord): ViewportRead | null {
    const read = this.#viewport.read(this.#meta.id, range);
    if (read) this.styles.ensure(read.styles);
    return read;
  }

  // --- cells ---

  #cell(row: number, col: number): { read: ViewportRead; index: number } | null {
    const read = this.tiles.tileAt(row, col).read;
    if (!read) return null;
    return { read, index: (row - read.range.minRow) * read.cols + (col - read.range.minCol) };
  }

  displayText(row: number, col: number): string {
    const cell = this.#cell(row, col);
    return cell ? cellText(cell.read, cell.index) : '';
  }

  #style(row: number, col: number): CellStyleRecord | null {
    const cell = this.#cell(row, col);
    const id = cell ? (cell.read.styles[cell.index] ?? 0) : 0;
    return id ? this.styles.get(id) : null;
  }

  rawText(row: number, col: number): string {
    const cell = this.#o.session.model.getCell(this.#meta.id, row, col);
    if (!cell) return '';
    if (typeof cell.f === 'string' && cell.f !== '') return cell.f.startsWith('=') ? cell.f : `=${cell.f}`;
    if (cell.v === true) return 'TRUE';
    if (cell.v === false) return 'FALSE';
    return cell.v === null || cell.v === undefined ? '' : String(cell.v);
  }

  #isSpillMember(row: number, col: number): boolean {
    const cell = this.#cell(row, col);
    return cell !== null && ((cell.read.flags[cell.index] ?? 0) & CELL_FLAG.SPILL_MEMBER) !== 0;
  }

  #editRefusal(row: number, col: number): string | null {
    const cell = this.#cell(row, col);
    if (cell && (cell.read.flags[cell.index] ?? 0) & CELL_FLAG.SPILL_MEMBER) {
      return t('edit.spillPart', 'You cannot change part of a spill range. Edit the source formula.');
    }
    if (this.#meta.isProtected) return `${t('protect.sheet', 'Protected sheet: ')}${this.#meta.name}`;
    return null;
  }

  // --- wrapped rows growing with their text ---

  // A wrapped row grown live while its cell is typed in (view only; the commit stores it).
  #liveRow: { row: number; height: number } | null = null;
  #measure: ((font: string, text: string) => number) | null = null;

  #rowGrowth(row: number, col: number, text: string): number | undefined {
    const merge = mergeAt(this.#meta.merges, row, col);
    let width = 0;
    for (let c = merge?.minCol ?? col; c <= (merge?.maxCol ?? col); c++) width += this.layout.cols.size(c);
    const rowHeight = this.#lines.row.sizes.find(([index]) => index === row)?.[1] ?? this.#defaults.row;
    this.#measure ??= canvasMeasure(this.#doc);
    return rowGrowth(text, { style: this.#style(row, col), width, rowHeight }, this.#measure);
  }

  #typing(row: number, col: number, text: string | null): void {
    const need = text === null ? undefined : this.#rowGrowth(row, col, text);
    const next = need === undefined ? null : { row, height: need };
    if (next?.height === this.#liveRow?.height && next?.row === this.#liveRow?.row) return;
    this.#liveRow = next;
    this.#buildAxes();
    this.#updateExtent(true);
    this.edit.place();
    this.schedule();
  }

  #fontAt(row: number, col: number): { family: string; size: number; wrap: boolean } {
    const style = this.#style(row, col);
    return {
      family: style?.fontFamily || DEFAULT_FONT_FAMILY,
      size: Math.max(8, fontSizeOf(style)) * this.layout.zoom,
      wrap: style?.wrap === true,
    };
  }

  #nav(): NavContext {
    const used = this.#usedRange();
    return {
      rows: this.layout.rows,
      cols: this.layout.cols,
      merges: this.#meta.merges,
      lastRow: used?.maxRow ?? 0,
      lastCol: used?.maxCol ?? 0,
      occupied: (row, col) => {
        const cell = this.#cell(row, col);
        if (!cell) return false;
        return (cell.read.kinds[cell.index] ?? 0) !== 0 || ((cell.read.flags[cell.index] ?? 0) & CELL_FLAG.FORMULA) !== 0;
      },
    };
  }

  // --- selection ---

  select(next: Selection, scroll = true): void {
    this.#o.session.select(next);
    if (scroll) this.#reveal(next);
    this.schedule();
  }

  #commitMove(rows: number, cols: number, entry = false): void {
    const current = this.selection;
    const { range, active } = current;
    const single = range.minRow === range.maxRow && range.minCol === range.maxCol && !current.extra?.length;
    const run = this.#tabRun;
    this.#tabRun = null;
    // Enter after a run of Tab entries goes to the next row under the run's first column, as
    // when filling a form row by row. Tab without an entry is a plain move and ends the run.
    if (single && rows === 1 && cols === 0 && run && run.row === active.row && run.col === active.col) {
      this.select(selectCell(current, active.row + 1, run.start, { merges: this.#meta.merges }));
      return;
    }
    const next = advanceInSelection(current, this.#nav(), rows, cols);
    if (single && entry && rows === 0 && cols !== 0) {
      const start = run && run.row === active.row && run.col === active.col ? run.start : active.col;
      this.#tabRun = { start, row: next.active.row, col: next.active.col };
    }
    this.select(next);
  }

  // Scrolls so that the moving end of the selection shows (the active cell for a single cell).
  #reveal(selection: Selection): void {
    const anchor = selection.anchor ?? selection.active;
    const range = selection.range;
    const single = range.minRow === range.maxRow && range.minCol === range.maxCol;
    let r = selection.active.row;
    let c = selection.active.col;
    if (!single && range.maxRow - range.minRow < MAX_ROWS - 1) r = anchor.row === range.minRow ? range.maxRow : range.minRow;
    if (!single && range.maxCol - range.minCol < MAX_COLS - 1) c = anchor.col === range.minCol ? range.maxCol : range.minCol;
    this.scrollCellIntoView(r, c);
  }

  scrollCellIntoView(row: number, col: number): void {
    const r = Math.max(0, Math.min(MAX_ROWS - 1, Math.floor(row) || 0));
    const c = Math.max(0, Math.min(MAX_COLS - 1, Math.floor(col) || 0));
    this.#reach.row = Math.max(this.#reach.row, Math.min(MAX_ROWS - 1, r + 2));
    this.#reach.col = Math.max(this.#reach.col, Math.min(MAX_COLS - 1, c + 2));
    this.#updateExtent(true);
    const { width, height } = this.#viewSize();
    const target = this.layout.scrollFor(r, c, width, height);
    if (target.left !== this.layout.scrollLeft || target.top !== this.layout.scrollTop) {
      this.#scroll.scrollLeft = target.left;
      this.#scroll.scrollTop = target.top;
      this.layout.scrollLeft = this.#scroll.scrollLeft;
      this.layout.scrollTop = this.#scroll.scrollTop;
      this.edit.place();
    }
    this.schedule();
  }

  #viewSize(): { width: number; height: number } {
    return { width: this.#scroll.clientWidth, height: this.#scroll.clientHeight };
  }

  focus(): void {
    this.standIn.element.focus({ preventScroll: true });
  }

  setZoom(factor: number): void {
    const zoom = clampZoom(factor);
    const old = this.layout.zoom;
    if (zoom === old) return;
    const { width, height } = this.#viewSize();
    // The content at the centre of the scrolling pane stays there; a pane at 0 stays at 0.
    const keep = (scroll: number, frozen: number, view: number): number => {
      if (scroll <= 0) return 0;
      const centre = (scroll + (view - frozen) / 2) / old;
      return Math.max(0, centre * zoom - (view - frozen * (zoom / old)) / 2);
    };
    const left = keep(this.layout.scrollLeft, this.layout.frozenWidth, width);
    const top = keep(this.layout.scrollTop, this.layout.frozenHeight, height);
    this.layout.zoom = zoom;
    this.#updateExtent(true);
    this.#scroll.scrollLeft = left;
    this.#scroll.scrollTop = top;
    this.layout.scrollLeft = this.#scroll.scrollLeft;
    this.layout.scrollTop = this.#scroll.scrollTop;
    this.edit.place();
    this.schedule();
  }

  // --- extent ---

  #updateExtent(now: boolean): void {
    const time = performance.now();
    if (!now && time - this.#extentAt < EXTENT_MS) return;
    if (!now && this.#used?.stale) this.#used = null;
    this.#extentAt = time;
    if (this.#reach.sheet !== this.#meta.id) this.#reach = { row: 0, col: 0, sheet: this.#meta.id };
    const used = this.#usedRange();
    let rowEnd = used ? Math.min(MAX_ROWS - 1, used.maxRow + 30) : 0;
    let colEnd = used ? Math.min(MAX_COLS - 1, used.maxCol + 10) : 0;
    rowEnd = Math.max(rowEnd, this.#reach.row, this.layout.freezeRows + 1);
    colEnd = Math.max(colEnd, this.#reach.col, this.layout.freezeCols + 1);
    const clientW = this.#scroll.clientWidth;
    const clientH = this.#scroll.clientHeight;
    let width = Math.max(clientW, this.layout.cols.offset(Math.min(MAX_COLS, colEnd + 1)) * this.layout.zoom);
    let height = Math.max(clientH, this.layout.rows.offset(Math.min(MAX_ROWS, rowEnd + 1)) * this.layout.zoom);
    // While scrolled away from 0, never shrink on that axis.
    const oldW = parseFloat(this.#extent.style.width) || 0;
    const oldH = parseFloat(this.#extent.style.height) || 0;
    if (this.layout.scrollLeft > 0) width = Math.max(width, oldW);
    if (this.layout.scrollTop > 0) height = Math.max(height, oldH);
    this.#extent.style.width = `${Math.max(1, Math.ceil(width))}px`;
    this.#extent.style.height = `${Math.max(1, Math.ceil(height))}px`;
  }

  // --- painting ---

  schedule(): void {
    if (this.#frame) return;
    const win = this.#doc.defaultView;
    if (!win) return;
    this.#frame = win.requestAnimationFrame(() => {
      this.#frame = 0;
      this.render();
    });
  }

  render(): void {
    const started = performance.now();
    this.#updateExtent(false);
    const win = this.#doc.defaultView;
    const ratio = Math.min(2, Math.max(1, win?.devicePixelRatio ?? 1));
    const width = this.#scroll.clientWidth;
    const height = this.#scroll.clientHeight;
    const theme = readTheme(this.root);
    const selection = this.selection;
    const cells = sizeCanvas(this.#cells, width, height, ratio);
    if (cells) {
      paintCells(cells, {
        width,
        height,
        layout: this.layout,
        theme,
        tiles: this.tiles,
        styles: this.styles,
        merges: this.#meta.merges,
        showGridlines: this.#meta.showGridlines,
        selection,
        editing: this.edit.editing,
        refs: this.edit.references(),
        pick: this.edit.pickRange(),
        dragPreview: this.#outlines.preview,
      });
      for (const overlay of this.overlays) overlay(cells, this.layout, theme);
    }
    for (const layer of this.frameLayers) {
      try {
        layer({ ctx: cells, width, height, ratio, layout: this.layout, sheetId: this.#meta.id, dark: this.#doc.documentElement.dataset['theme'] === 'dark' });
      } catch (error) {
        console.error('[Tavro Calculate] grid layer failed', error);
      }
    }
    const cols = sizeCanvas(this.#colHeaders, width, COL_HEADER_HEIGHT, ratio);
    if (cols) paintColumnHeaders(cols, { layout: this.layout, theme, selection, length: width });
    if (cols) paintGroupBoxes(cols, groupBoxes(this.#groups.col, 'col', this.layout, width), theme);
    const rows = sizeCanvas(this.#rowHeaders, ROW_HEADER_WIDTH, height, ratio);
    if (rows) paintRowHeaders(rows, { layout: this.layout, theme, selection, length: height });
    if (rows) paintGroupBoxes(rows, groupBoxes(this.#groups.row, 'row', this.layout, height), theme);
    this.#updateChrome(selection);
    this.#syncZoom();
    this.stats.frames++;
    this.stats.endedAt = performance.now();
    this.stats.last = this.stats.endedAt - started;
    for (const listener of this.painted) listener();
  }

  #updateChrome(selection: Selection): void {
    const labelOf = (range: RangeRecord): string => rangeLabel(range, cellRef, colLetters);
    if (this.#doc.activeElement !== this.#nameBox) {
      this.#nameBox.value = nameForRange(this.#names(), selection.sheetId, selection.range) ?? labelOf(selection.range);
    }
    this.edit.refreshBar();
    const { row, col } = selection.active;
    const raw = this.rawText(row, col);
    const formula = raw.startsWith('=') ? raw : null;
    const cell = this.#cell(row, col);
    const isError = cell !== null && formula !== null && (cell.read.kinds[cell.index] ?? 0) === CELL_KIND.ERROR;
    this.#errorHelp.show(`${this.#meta.id}:${row}:${col}`, isError ? this.displayText(row, col) : null);
    const labels = selectedRanges(selection).map(labelOf);
    const single = labels.length === 1 && selection.range.minRow === selection.range.maxRow && selection.range.minCol === selection.range.maxCol;
    this.standIn.setCell(cellLabel(cellRef(row, col), this.displayText(row, col), formula), single ? null : selectionLabel(labels, cellRef(row, col)));
  }

  // --- input ---

  #pointerCell(event: { clientX: number; clientY: number }): { row: number; col: number; x: number; y: number } {
    const box = this.#cells.getBoundingClientRect();
    const x = Math.max(0, Math.min(this.#scroll.clientWidth - 1, event.clientX - box.left));
    const y = Math.max(0, Math.min(this.#scroll.clientHeight - 1, event.clientY - box.top));
    return { row: this.layout.rowAt(y), col: this.layout.colAt(x), x, y };
  }

  #linkAt(row: number, col: number): string {
    const cell = this.#cell(row, col);
    if (!cell || !((cell.read.flags[cell.index] ?? 0) & CELL_FLAG.LINK)) return '';
    return this.#style(row, col)?.link ?? '';
  }

  // Set by the hyperlink tools: follows a cell's stored link (checked there).
  linkFollower: ((raw: string) => void) | null = null;

  followLink(row: number, col: number): boolean {
    const raw = this.#linkAt(row, col);
    if (!raw) return false;
    if (this.linkFollower) {
      this.linkFollower(raw);
      return true;
    }
    const url = followableLink(raw);
    if (!url) {
      this.#o.toast(t('link.refused', 'This link cannot be opened.'), 'error');
      return true;
    }
    this.#o.openLink(url);
    return true;
  }

  #wire(): void {
    const win = this.#doc.defaultView;
    this.#scroll.addEventListener('scroll', () => {
      this.layout.scrollLeft = this.#scroll.scrollLeft;
      this.layout.scrollTop = this.#scroll.scrollTop;
      this.edit.place();
      this.schedule();
    });
    this.#scroll.addEventListener('wheel', (event) => this.#onWheel(event), { passive: false });
    this.#scroll.addEventListener('pointerdown', (event) => this.#onPointerDown(event));
    this.#scroll.addEventListener('pointermove', (event) => this.#onPointerMove(event));
    this.#scroll.addEventListener('pointerup', (event) => this.#endDrag(event, false));
    this.#scroll.addEventListener('pointercancel', (event) => this.#endDrag(event, true));
    this.#scroll.addEventListener('dblclick', (event) => {
      if (this.pointerClaims.some((claim) => claim(event, 'dblclick'))) return;
      const { row, col } = this.#pointerCell(event);
      if (this.followLink(row, col)) return;
      this.edit.start(null);
    });
    this.#colHeaders.addEventListener('pointerdown', (event) => this.#onHeaderDown(event, 'cols'));
    this.#rowHeaders.addEventListener('pointerdown', (event) => this.#onHeaderDown(event, 'rows'));
    for (const [el, axis] of [
      [this.#colHeaders, 'col'],
      [this.#rowHeaders, 'row'],
    ] as const) {
      el.addEventListener('pointermove', (event) => {
        if (this.#resize) return this.#moveResize(event);
        if (!this.#drag) el.style.cursor = this.#edgeAt(axis, event) !== null ? (axis === 'col' ? 'col-resize' : 'row-resize') : '';
        this.#onPointerMove(event);
      });
      el.addEventListener('dblclick', (event) => {
        const edge = this.#edgeAt(axis, event);
        if (edge !== null) this.#autoFit(axis, edge);
      });
      el.addEventListener('pointerup', (event) => {
        if (this.#resize) return this.#endResize(event, false);
        this.#endDrag(event, false);
      });
      el.addEventListener('pointercancel', (event) => {
        if (this.#resize) return this.#endResize(event, true);
        this.#endDrag(event, true);
      });
    }
    this.#corner.addEventListener('click', () => {
      this.select(selectAll(this.selection), false);
      this.focus();
    });
    this.standIn.element.addEventListener('keydown', (event) => this.#onKey(event));
    this.#nameBox.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        this.#goTo(this.#nameBox.value);
        this.focus();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        const sel = this.selection;
        this.#nameBox.value = nameForRange(this.#names(), sel.sheetId, sel.range) ?? rangeLabel(sel.range, cellRef, colLetters);
        this.focus();
      }
    });
    win?.addEventListener('blur', () => {
      if (this.#drag) this.#stopDrag(this.#drag.kind === 'pick');
    });
    if (win && 'ResizeObserver' in win) {
      new win.ResizeObserver(() => {
        this.#updateExtent(true);
        this.render();
      }).observe(this.#scroll);
    }
  }

  // Names with a range visible from the shown sheet, read again after a change.
  readonly #rangeNames = new NameBoxNames();

  #names(): RangeName[] {
    return this.#rangeNames.list(this.#o.session, this.#meta.id);
  }

  #goTo(text: string): void {
    const named = findRangeName(this.#names(), text);
    if (named) {
      const active = { row: named.range.minRow, col: named.range.minCol };
      this.#o.session.select({ sheetId: named.sheetId, active, range: { ...named.range }, anchor: { ...active } });
      this.scrollCellIntoView(active.row, active.col);
      return;
    }
    const target = parseNameBox(text);
    if (!target) {
      this.#o.toast(t('grid.invalidName', 'Invalid cell, range, or name.'), 'error');
      return;
    }
    const { range, active } = target;
    const next: Selection = { sheetId: this.selection.sheetId, active: { ...active }, range: withMerges(range, this.#meta.merges), anchor: { ...active } };
    this.select(next, false);
    this.scrollCellIntoView(active.row, active.col);
  }

  #onKey(event: KeyboardEvent): void {
    if (this.#doc.querySelector('dialog[open], [aria-modal="true"]:not([hidden])')) return;
    const action = gridKeyAction(event);
    if (!action) return;
    const nav = this.#nav();
    const sel = this.selection;
    switch (action.type) {
      case 'move':
        this.select(moveSelection(sel, nav, action.rows, action.cols, action.extend, action.jump));
        break;
      case 'commitMove':
        this.#commitMove(action.rows, action.cols);
        break;
      case 'page': {
        const rows = this.layout.pageRows(this.#scroll.clientHeight);
        const next = pageSelection(sel, nav, rows, action.direction, action.extend);
        // The view moves by the same page, so the cell keeps its place on screen.
        this.#scroll.scrollTop = Math.max(0, this.layout.scrollTop + action.direction * rows * this.#defaults.row * this.layout.zoom);
        this.layout.scrollTop = this.#scroll.scrollTop;
        this.select(next);
        break;
      }
      case 'home':
        this.select(homeSelection(sel, nav, action.sheet, action.extend));
        break;
      case 'end': {
        const used = this.#usedRange();
        this.select(selectCell(sel, used?.maxRow ?? 0, used?.maxCol ?? 0, { merges: this.#meta.merges }));
        break;
      }
      case 'edit':
        this.edit.start(null);
        break;
      case 'type':
        this.edit.start(action.text);
        break;
      case 'clear':
        this.#clear();
        break;
      case 'selectAll':
        this.select(selectAll(sel), false);
        break;
    }
    event.preventDefault();
  }

  #clear(): void {
    const ranges = selectedRanges(this.selection);
    const range = ranges[0];
    // Several ranges are cleared together, as one history entry.
    const result =
      ranges.length === 1 && range
        ? this.#o.session.dispatch({ type: 'clearContents', sheet: this.#meta.id, range })
        : this.#o.session.dispatch({ type: 'clearRanges', sheet: this.#meta.id, ranges });
    if (!result.ok) this.#o.toast(result.reason, 'error');
  }

  #onHeaderDown(event: PointerEvent, kind: 'cols' | 'rows'): void {
    if (event.button !== 0) return;
    event.preventDefault();
    if (this.edit.editing) this.edit.finish(true, null);
    const axis = kind === 'cols' ? 'col' : 'row';
    if (this.#toggleGroupAt(axis, event)) return;
    const edge = this.#edgeAt(axis, event);
    if (edge !== null) {
      this.#startResize(axis, edge, event);
      (event.target as Element).setPointerCapture?.(event.pointerId);
      return;
    }
    const { row, col } = this.#pointerCell(event);
    const add = event.ctrlKey || event.metaKey;
    const next = kind === 'cols' ? selectColumns(this.selection, col, { extend: event.shiftKey, add }) : selectRows(this.selection, row, { extend: event.shiftKey, add });
    this.select(next, false);
    (event.target as Element).setPointerCapture?.(event.pointerId);
    this.#drag = { kind, pointer: event.pointerId, x: event.clientX, y: event.clientY, timer: 0 };
    this.focus();
  }

  #onPointerDown(event: PointerEvent): void {
    if (event.button === 2) {
      // A right-click outside the selection first selects the cell under it.
      const { row, col } = this.#pointerCell(event);
      if (!this.isSelected(row, col)) {
        if (this.edit.editing) this.edit.finish(true, null);
        this.select(selectCell(this.selection, row, col, { merges: this.#meta.merges }), false);
      }
      return;
    }
    if (event.button !== 0) return;
    // Presses on the scroll bars themselves are not cell presses.
    const box = this.#scroll.getBoundingClientRect();
    if (event.clientX - box.left >= this.#scroll.clientWidth || event.clientY - box.top >= this.#scroll.clientHeight) return;
    if (!this.edit.editing && this.pointerClaims.some((claim) => claim(event, 'down'))) return;
    const { row, col, x, y } = this.#pointerCell(event);
    const merge = mergeAt(this.#meta.merges, row, col);
    const cellRange = merge ?? { minRow: row, maxRow: row, minCol: col, maxCol: col };
    // While a formula is typed, a press may take a coloured reference or pick a new one.
    if (this.#outlines.pressReference(x, y, row, col)) {
      event.preventDefault();
      this.#scroll.setPointerCapture?.(event.pointerId);
      this.#drag = { kind: 'outline', pointer: event.pointerId, x: event.clientX, y: event.clientY, timer: 0 };
      this.#startAutoscroll();
      return;
    }
    if (this.edit.pickStart(cellRange)) {
      event.preventDefault();
      this.#scroll.setPointerCapture?.(event.pointerId);
      this.#drag = { kind: 'pick', pointer: event.pointerId, x: event.clientX, y: event.clientY, timer: 0 };
      this.#pickAnchor = { row, col };
      this.#startAutoscroll();
      this.schedule();
      return;
    }
    event.preventDefault();
    if (this.edit.editing) this.edit.finish(true, null);
    const sel = this.selection;
    // A press on the outline of a single selected range starts moving it.
    if (this.#outlines.pressSelection(x, y, row, col, event.ctrlKey || event.metaKey)) {
      this.#scroll.setPointerCapture?.(event.pointerId);
      this.#drag = { kind: 'outline', pointer: event.pointerId, x: event.clientX, y: event.clientY, timer: 0 };
      this.focus();
      this.#startAutoscroll();
      return;
    }
    const wasActive = sel.active.row === row && sel.active.col === col && !event.shiftKey;
    if ((event.ctrlKey || event.metaKey) && this.followLink(row, col)) return;
    const next = selectCell(sel, row, col, { extend: event.shiftKey, add: event.ctrlKey || event.metaKey, merges: this.#meta.merges });
    this.select(next, false);
    this.focus();
    this.#scroll.setPointerCapture?.(event.pointerId);
    this.#drag = { kind: 'cells', pointer: event.pointerId, x: event.clientX, y: event.clientY, timer: 0 };
    this.#pressedActive = wasActive && event.detail < 2 ? { x: event.clientX, y: event.clientY, row, col } : null;
    this.#startAutoscroll();
  }

  #pickAnchor = { row: 0, col: 0 };
  #lines: Record<'row' | 'col', { sizes: [number, number][]; hidden: number[] }> = {
    row: { sizes: [], hidden: [] },
    col: { sizes: [], hidden: [] },
  };
  #resize: { axis: 'row' | 'col'; indices: number[]; start: number; size: number; from: number; pointer: number } | null = null;

  // The line whose edge is within 5 px of the pointer on a header, if any.
  #edgeAt(axis: 'row' | 'col', event: { clientX: number; clientY: number }): number | null {
    const box = this.#cells.getBoundingClientRect();
    const at = axis === 'col' ? event.clientX - box.left : event.clientY - box.top;
    const lines = axis === 'col' ? this.layout.cols : this.layout.rows;
    const index = axis === 'col' ? this.layout.colAt(at) : this.layout.rowAt(at);
    const start = axis === 'col' ? this.layout.x(index) : this.layout.y(index);
    const end = start + lines.size(index) * this.layout.zoom;
    if (Math.abs(end - at) <= 5) return index;
    if (Math.abs(at - start) <= 5 && index > 0) return lines.previousVisible(index);
    return null;
  }

  #startResize(axis: 'row' | 'col', index: number, event: PointerEvent): void {
    const lines = axis === 'col' ? this.layout.cols : this.layout.rows;
    // Inside selected whole columns (rows) all of them change together.
    const whole = selectedRanges(this.selection).filter((r) =>
      axis === 'col' ? r.minRow === 0 && r.maxRow === MAX_ROWS - 1 && index >= r.minCol && index <= r.maxCol : r.minCol === 0 && r.maxCol === MAX_COLS - 1 && index >= r.minRow && index <= r.maxRow,
    );
    const indices = new Set<number>([index]);
    for (const r of whole) {
      const [a, b] = axis === 'col' ? [r.minCol, r.maxCol] : [r.minRow, r.maxRow];
      for (let i = a; i <= b && indices.size < 16384; i++) if (!lines.hidden(i)) indices.add(i);
    }
    const start = lines.size(index);
    this.#resize = { axis, indices: [...indices], start, size: start, from: axis === 'col' ? event.clientX : event.clientY, pointer: event.pointerId };
  }

  #moveResize(event: PointerEvent): void {
    const resize = this.#resize;
    if (!resize || event.pointerId !== resize.pointer) return;
    const delta = ((resize.axis === 'col' ? event.clientX : event.clientY) - resize.from) / this.layout.zoom;
    resize.size = clampLineSize(resize.axis, resize.start + delta);
    this.#buildAxes();
    this.#updateExtent(true);
    this.edit.place();
    this.schedule();
  }

  #endResize(event: PointerEvent, cancel: boolean): void {
    const resize = this.#resize;
    if (!resize || event.pointerId !== resize.pointer) return;
    this.#resize = null;
    this.#buildAxes();
    // A change below half a pixel restores the start and records nothing.
    if (!cancel && Math.abs(resize.size - resize.start) >= 0.5) {
      const result = this.#o.session.dispatch({
        type: 'setLineSizes',
        sheet: this.#meta.id,
        axis: resize.axis,
        sizes: resize.indices.map((index) => [index, resize.size] as [number, number]),
      });
      if (!result.ok) this.#o.toast(result.reason, 'error');
      this.#readSheet();
    }
    this.#updateExtent(true);
    this.schedule();
  }

  // Fits the line, or every selected whole line it lies in, to its contents: one viewport read
  // per line, one history entry for all.
  #autoFit(axis: 'row' | 'col', index: number): void {
    const used = this.#usedRange();
    this.#measure ??= canvasMeasure(this.#doc);
    const measure = this.#measure;
    if (!used || !measure) return;
    const sizes = autoFitSizes(axis, index, {
      selected: selectedRanges(this.selection),
      lines: axis === 'col' ? this.layout.cols : this.layout.rows,
      cols: this.layout.cols,
      used,
      read: (range) => this.#readTile(range),
      style: (id) => this.styles.get(id),
      measure,
    });
    if (sizes.length === 0) return;
    const result = this.#o.session.dispatch({ type: 'autoFitLines', sheet: this.#meta.id, axis, sizes });
    if (!result.ok) this.#o.toast(result.reason, 'error');
  }

  #groups: Record<'row' | 'col', LineGroup[]> = { row: [], col: [] };

  // A press on a group's box in a header collapses or expands it.
  #toggleGroupAt(axis: 'row' | 'col', event: PointerEvent): boolean {
    const canvas = axis === 'col' ? this.#colHeaders : this.#rowHeaders;
    const box = canvas.getBoundingClientRect();
    const length = axis === 'col' ? this.#scroll.clientWidth : this.#scroll.clientHeight;
    const hit = groupBoxAt(groupBoxes(this.#groups[axis], axis, this.layout, length), event.clientX - box.left, event.clientY - box.top);
    if (!hit) return false;
    const result = this.#o.session.dispatch({ type: 'toggleGroup', sheet: this.#meta.id, axis, id: hit.id, collapsed: !hit.collapsed });
    if (!result.ok) this.#o.toast(result.reason, 'error');
    return true;
  }

  #pressedActive: { x: number; y: number; row: number; col: number } | null = null;
  // Ctrl or Cmd held during a drag (a moved selection is copied).
  #dragCopies = false;

  #onPointerMove(event: PointerEvent): void {
    const drag = this.#drag;
    if (!drag) {
      if (event.currentTarget === this.#scroll) this.#scroll.style.cursor = this.#cursorAt(event);
      return;
    }
    if (event.pointerId !== drag.pointer) return;
    this.#dragCopies = event.ctrlKey || event.metaKey;
    drag.x = event.clientX;
    drag.y = event.clientY;
    this.#dragUpdate();
  }

  #dragUpdate(): void {
    const drag = this.#drag;
    if (!drag) return;
    const { row, col } = this.#pointerCell({ clientX: drag.x, clientY: drag.y });
    const sel = this.selection;
    if (drag.kind === 'cells') {
      this.#o.session.select(dragTo(sel, row, col, this.#meta.merges));
    } else if (drag.kind === 'cols') {
      this.#o.session.select(selectColumns(sel, col, { extend: true }));
    } else if (drag.kind === 'rows') {
      this.#o.session.select(selectRows(sel, row, { extend: true }));
    } else if (drag.kind === 'outline') {
      this.#outlines.to(row, col, this.#dragCopies);
    } else {
      const a = this.#pickAnchor;
      let range = { minRow: Math.min(a.row, row), maxRow: Math.max(a.row, row), minCol: Math.min(a.col, col), maxCol: Math.max(a.col, col) };
      const single = range.minRow === range.maxRow && range.minCol === range.maxCol;
      if (single) range = mergeAt(this.#meta.merges, row, col) ?? range;
      this.edit.pickMove(range);
    }
    this.schedule();
  }

  #startAutoscroll(): void {
    const win = this.#doc.defaultView;
    if (!win || !this.#drag) return;
    let last = performance.now();
    const tick = (): void => {
      const drag = this.#drag;
      if (!drag) return;
      const now = performance.now();
      if (now - last >= 85) {
        last = now;
        const box = this.#cells.getBoundingClientRect();
        const x = drag.x - box.left;
        const y = drag.y - box.top;
        const w = this.#scroll.clientWidth;
        const h = this.#scroll.clientHeight;
        const fw = this.layout.frozenWidth;
        const fh = this.layout.frozenHeight;
        let dx = 0;
        let dy = 0;
        if (drag.kind !== 'rows') {
          if (x > w - Math.min(64, (w - fw) / 3)) dx = 1;
          else if (x < fw + Math.min(24, (w - fw) / 3) && this.layout.scrollLeft > 0) dx = -1;
        }
        if (drag.kind !== 'cols') {
          if (y > h - Math.min(64, (h - fh) / 3)) dy = 1;
          else if (y < fh + Math.min(24, (h - fh) / 3) && this.layout.scrollTop > 0) dy = -1;
        }
        if (dx !== 0) this.#stepScroll('x', dx, true);
        if (dy !== 0) this.#stepScroll('y', dy, true);
        if (dx !== 0 || dy !== 0) this.#dragUpdate();
      }
      drag.timer = win.requestAnimationFrame(tick);
    };
    this.#drag.timer = win.requestAnimationFrame(tick);
  }

  #endDrag(event: PointerEvent, cancel: boolean): void {
    const drag = this.#drag;
    if (!drag || event.pointerId !== drag.pointer) return;
    const pressed = this.#pressedActive;
    this.#stopDrag(cancel);
    // A second click on the already active cell follows its link.
    if (pressed && !cancel && Math.abs(event.clientX - pressed.x) <= 5 && Math.abs(event.clientY - pressed.y) <= 5 && event.detail < 2) {
      this.followLink(pressed.row, pressed.col);
    }
  }

  #stopDrag(cancel: boolean): void {
    const drag = this.#drag;
    if (!drag) return;
    this.#drag = null;
    this.#pressedActive = null;
    this.#doc.defaultView?.cancelAnimationFrame(drag.timer);
    if (drag.kind === 'pick') this.edit.pickEnd(cancel);
    if (drag.kind === 'outline') this.#outlines.end(cancel);
    this.schedule();
  }

  #cursorAt(event: PointerEvent): string {
    const { row, col, x, y } = this.#pointerCell(event);
    return this.#outlines.cursor(x, y) || (looksLikeLink(this.#linkAt(row, col)) ? 'pointer' : '');
  }

  // One visible row or column forward or backward from the current position.
  #stepScroll(axis: 'x' | 'y', direction: number, grow: boolean): void {
    const lines = axis === 'x' ? this.layout.cols : this.layout.rows;
    const frozen = axis === 'x' ? this.layout.freezeCols : this.layout.freezeRows;
    const zoom = this.layout.zoom;
    const next = stepPosition(lines, frozen, zoom, axis === 'x' ? this.layout.scrollLeft : this.layout.scrollTop, direction);
    if (grow) {
      // Near the end of the track a forward step lets the track reach further.
      const client = axis === 'x' ? this.#scroll.clientWidth : this.#scroll.clientHeight;
      const total = axis === 'x' ? this.#scroll.scrollWidth : this.#scroll.scrollHeight;
      if (direction > 0 && next + client >= total - Math.max(4, 3 * lines.defaultSize * zoom)) {
        const end = lines.indexAt(lines.offset(frozen) + (next + client) / zoom);
        if (axis === 'x') this.#reach.col = Math.max(this.#reach.col, Math.min(MAX_COLS - 1, end + 8));
        else this.#reach.row = Math.max(this.#reach.row, Math.min(MAX_ROWS - 1, end + 12));
        this.#updateExtent(true);
      }
    }
    if (axis === 'x') {
      this.#scroll.scrollLeft = next;
      this.layout.scrollLeft = this.#scroll.scrollLeft;
    } else {
      this.#scroll.scrollTop = next;
      this.layout.scrollTop = this.#scroll.scrollTop;
    }
    this.edit.place();
    this.schedule();
  }

  #onWheel(event: WheelEvent): void {
    event.preventDefault();
    if (event.ctrlKey || event.metaKey) {
      if (event.deltaY !== 0) this.setZoom(this.layout.zoom + (event.deltaY < 0 ? 0.1 : -0.1));
      return;
    }
    const { x, y } = wheelPixels(event);
    const rows = wheelSteps(this.#wheel.y, y, ROW_WHEEL_STEP);
    const cols = wheelSteps(this.#wheel.x, x, COL_WHEEL_STEP);
    this.#wheel = { x: cols.rest, y: rows.rest };
    for (let i = 0; i < Math.abs(rows.steps); i++) this.#stepScroll('y', Math.sign(rows.steps), true);
    for (let i = 0; i < Math.abs(cols.steps); i++) this.#stepScroll('x', Math.sign(cols.steps), true);
  }

  // For overlays and their pointer claims: the cell under a point, in cell-area pixels too.
  cellAtPoint(clientX: number, clientY: number): { row: number; col: number; x: number; y: number } {
    return this.#pointerCell({ clientX, clientY });
  }

  // Whether the cell holds a value or a formula, from the painted tiles.
  isOccupied(row: number, col: number): boolean {
    return this.#nav().occupied(row, col);
  }

  get scrollElement(): HTMLElement {
    return this.#scroll;
  }

  // One visible line on, growing the scroll track near its end (drags past the edge).
  scrollStep(axis: 'x' | 'y', direction: number): void {
    this.#stepScroll(axis, direction, true);
  }

  // Cells of a range that are inside the selection (for callers outside the grid).
  isSelected(row: number, col: number): boolean {
    return selectedRanges(this.selection).some((range) => inRange(range, row, col));
  }
}

function sizeCanvas(canvas: HTMLCanvasElement, width: number, height: number, ratio: number): CanvasRenderingContext2D | null {
  const w = Math.max(1, Math.floor(width * ratio));
  const h = Math.max(1, Math.floor(height * ratio));
  // Sizes are reassigned only when they change: assigning clears the canvas and costs a reallocation.
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  const ctx = canvas.getContext('2d', { alpha: false });
  if (!ctx) return null;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  return ctx;
}
