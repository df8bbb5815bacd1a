// The print document's inputs read from the open workbook: one core call for a sheet's page
// grid, one viewport read per printed block of cells, the style records by id, and the
// sheet's merges, pictures, codes, shapes and chart snapshots.
import type { PrintGridRecord } from '../../../engine/commands/print-pages';
import { CELL_FLAG, CELL_KIND, cellText, conditionalLook, LINE_HIDDEN, LINE_FILTERED, type CellStyleRecord, type ConditionalLook, type Viewport, type ViewportService } from '../../../engine/viewport';
import { drawCellIcon } from '../../grid/conditional-paint';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { shapeSource } from '../objects/shape-source';
import { chartPicture } from './chart-pictures';
import { readLayout } from './page-layout';
import { sparklinePictures } from './sparkline-pictures';
import type { PageSpec, PrintCell, PrintPicture, SheetSource } from './print-html';
import { coreRefusalText } from './print-texts';

export const MAX_DOCUMENT_PAGES = 500;

export type PrintScope = 'active' | 'selected' | 'workbook';

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const rec = (v: unknown): JsonRecord => (typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as JsonRecord) : {});
const list = (v: unknown): JsonRecord[] => (Array.isArray(v) ? v.filter((x) => typeof x === 'object' && x !== null).map(rec) : []);

export function gridOf(app: SheetsApp, sheet: string): { grid: PrintGridRecord } | { error: string } {
  const answer = app.session.runner.run('printPages', { sheet });
  return answer.ok ? { grid: answer.result } : { error: coreRefusalText(answer.error) };
}

// Sizes of lines read once per span; hidden and filtered lines are 0.
class LineSizeCache {
  readonly #spans: { first: number; sizes: Float64Array; hidden: Uint8Array }[] = [];
  constructor(private readonly read: (first: number, count: number) => { first: number; sizes: Float64Array; hidden: Uint8Array } | null) {}
  load(first: number, last: number): void {
    if (last < first) return;
    const got = this.read(first, last - first + 1);
    if (got) this.#spans.push(got);
  }
  size(index: number): number {
    for (const s of this.#spans) {
      const i = index - s.first;
      if (i >= 0 && i < s.sizes.length) return (s.hidden[i] ?? 0) & (LINE_HIDDEN | LINE_FILTERED) ? 0 : (s.sizes[i] ?? 0);
    }
    this.load(index, index);
    const last = this.#spans[this.#spans.length - 1];
    return last && last.first === index ? ((last.hidden[0] ?? 0) & (LINE_HIDDEN | LINE_FILTERED) ? 0 : (last.sizes[0] ?? 0)) : 0;
  }
}

function plainText(object: JsonRecord): string {
  if (typeof object['text'] === 'string') return object['text'];
  if (typeof object['html'] !== 'string') return '';
  // Parsed inertly for its text only; nothing of it reaches the print document as markup.
  const parsed = new DOMParser().parseFromString(object['html'].slice(0, 200_000), 'text/html');
  return parsed.body.textContent ?? '';
}

function pictures(app: SheetsApp, sheetId: string, sheet: JsonRecord): PrintPicture[] {
  const out: PrintPicture[] = [];
  const place = (r: JsonRecord, w: number, h: number): Omit<PrintPicture, 'src' | 'text'> => {
    const a = rec(r['anchor']);
    return { row: num(a['row'], 0), col: num(a['col'], 0), offsetX: num(a['offsetX'], 0), offsetY: num(a['offsetY'], 0), width: num(r['width'], w), height: num(r['height'], h), z: num(r['zIndex'], 0) };
  };
  for (const o of list(sheet['objects'])) {
    const frame = o['type'] === 'text' && typeof o['src'] !== 'string';
    const src = frame ? null : typeof o['src'] === 'string' ? o['src'] : shapeSource(o);
    out.push({ ...place(o, 180, 100), src, text: frame ? plainText(o) : null });
  }
  // Charts in the light colours at their size.
  for (const c of list(sheet['charts'])) {
    const src = chartPicture(app, sheetId, c);
    out.push({ ...place(c, 440, 280), src, text: src ? null : '' });
  }
  return out;
}

// One sheet's source over an open viewport; null with the refusal text when it has no pages.
export function sheetSource(app: SheetsApp, viewport: Viewport, sheetId: string): { source: SheetSource } | { error: string } {
  const sheet = rec(app.session.model.sheetById(sheetId));
  const got = gridOf(app, sheetId);
  if ('error' in got) return got;
  const grid = got.grid;
  const layout = readLayout(sheet);
  const rows = new LineSizeCache((first, count) => viewport.rowHeights(sheetId, first, count));
  const cols = new LineSizeCache((first, count) => viewport.columnWidths(sheetId, first, count));
  for (const a of grid.areas) {
    rows.load(a.minRow, a.maxRow);
    cols.load(a.minCol, a.maxCol);
  }
  if (layout.repeatRows) rows.load(layout.repeatRows.start, layout.repeatRows.end);
  if (layout.repeatCols) cols.load(layout.repeatCols.start, layout.repeatCols.end);
  // Icons of conditional formats, drawn once per icon.
  const icons = new Map<string, string | null>();
  const iconOf = (look: ConditionalLook | null): string | null => {
    if (!look || !look.iconSet) return null;
    const key = `${look.iconSet}:${look.icon}`;
    if (!icons.has(key)) {
      const canvas = app.doc.createElement('canvas');
      canvas.width = canvas.height = 24;
      const ctx = canvas.getContext('2d');
      if (ctx) {
        ctx.scale(2, 2);
        drawCellIcon(ctx, look, { x: -4, y: 0, w: 12, h: 12 });
      }
      icons.set(key, ctx ? canvas.toDataURL('image/png') : null);
    }
    return icons.get(key) ?? null;
  };
  const styles = new Map<number, CellStyleRecord>();
  const styleOf = (id: number): CellStyleRecord | null => {
    if (id === 0) return null;
    if (!styles.has(id)) for (const s of viewport.styles(id, id + 64)) styles.set(s.id, s);
    return styles.get(id) ?? null;
  };
  return {
    source: {
      name: String(sheet['name'] ?? ''),
      layout,
      grid,
      rowSize: (r) => rows.size(r),
      colSize: (c) => cols.size(c),
      merges: list(sheet['merges']).map((m) => m as unknown as RangeRecord),
      pictures: [
        ...sparklinePictures(app, viewport, sheetId, sheet, { row: (r) => rows.size(r), col: (c) => cols.size(c) }),
        ...pictures(app, sheetId, sheet),
      ],
      cells(range) {
        const read = viewport.read(sheetId, range);
        if (!read) return [];
        const out: PrintCell[] = [];
        const n = read.rows * read.cols;
        for (let i = 0; i < n; i++) {
          const flags = read.flags[i] ?? 0;
          const look = conditionalLook(read, i);
          out.push({
            text: cellText(read, i),
            number: read.kinds[i] === CELL_KIND.NUMBER,
            style: styleOf(read.styles[i] ?? 0),
            look,
            icon: iconOf(look),
            mergeAnchor: (flags & CELL_FLAG.MERGE_ANCHOR) !== 0,
            mergeCovered: (flags & CELL_FLAG.MERGE_COVERED) !== 0,
          });
        }
        // A read clipped to the sheet still answers the asked rectangle's shape.
        return out;
      },
    },
  };
}

export function visibleSheetIds(app: SheetsApp): string[] {
  return app.session.model.sheetIds().filter((id) => rec(app.session.model.sheetById(id))['hidden'] !== true);
}

// The sheets a scope prints: the active one (or the first visible one when it is hidden), a
// chosen set, or every visible sheet.
export function scopeSheets(app: SheetsApp, scope: PrintScope, chosen: readonly string[]): string[] | { error: string } {
  const visible = visibleSheetIds(app);
  if (scope === 'workbook') return visible;
  if (scope === 'selected') {
    const picked = visible.filter((id) => chosen.includes(id));
    return picked.length ? picked : { error: t('print.selectSheet', 'Select at least one sheet.') };
  }
  const active = app.session.selection.sheetId;
  return visible.includes(active) ? [active] : visible.slice(0, 1);
}

export interface PrintJob {
  specs: PageSpec[];
  sheets: number;
  scale: number; // of the first sheet
  dispose(): void;
}

// Pages of the sheets, numbered continuously; each sheet has its own named page size.
export function printJob(app: SheetsApp, sheetIds: readonly string[]): PrintJob | { error: string } {
  const service = Reflect.get(app.win, 'TavroViewport') as ViewportService | undefined;
  if (!service) return { error: t('print.unavailable', 'Printing is unavailable in this build.') };
  const viewport = new service.Viewport(app.session.calcEngine);
  const specs: PageSpec[] = [];
  let scale = 1;
  for (const [index, id] of sheetIds.entries()) {
    const made = sheetSource(app, viewport, id);
    if ('error' in made) {
      viewport.dispose();
      return made;
    }
    if (index === 0) scale = made.source.grid.scale;
    for (const page of made.source.grid.pages) specs.push({ sheet: made.source, page, number: specs.length + 1, pageName: `sheet${index + 1}` });
    if (specs.length > MAX_DOCUMENT_PAGES) {
      viewport.dispose();
      return { error: t('print.tooManyBook', 'Preview would contain more than 500 pages.') };
    }
  }
  return { specs, sheets: sheetIds.length, scale, dispose: () => viewport.dispose() };
}
