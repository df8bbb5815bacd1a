// The print document: every page an HTML section with a table of the cells' displayed texts and
// styles, the header and footer, and pictures placed by their anchors. The document is built as
// text from escaped values and allow-listed style values only (colours as #rrggbb, fonts of
// safe characters, numbers clamped), pictures only as data:image addresses; it is shown and
// printed in a sandboxed frame without scripts.
import type { BorderEdge, CellStyleRecord, ConditionalLook } from '../../../engine/viewport';
import type { PrintGridRecord, PrintPageRecord } from '../../../engine/commands/print-pages';
import type { RangeRecord } from '../../../engine/workbook-model';
import { colLetters } from '../../view/formula-refs';
import { headerRuns, type HeaderContext, type TextRun } from './header-footer';
import type { PageLayout } from './page-layout';

export const PRINT_DPI = 96;
export const PREVIEW_DPI = 60;
const ROW_HEADING_WIDTH = 38;
const COL_HEADING_HEIGHT = 22;
// The grid's default size; printed cells without a size of their own use 9 px Arial.
const GRID_DEFAULT_FONT = 11;

// One cell as the page shows it.
export interface PrintCell {
  text: string;
  number: boolean; // aligned right by default
  style: CellStyleRecord | null;
  look: ConditionalLook | null;
  mergeAnchor: boolean;
  mergeCovered: boolean;
  // A conditional-format icon drawn as a picture (data:image), shown left of the text.
  icon?: string | null;
}

// A floating picture: a chart snapshot, a picture, a code, a shape drawing, or a text frame.
export interface PrintPicture {
  row: number;
  col: number;
  offsetX: number;
  offsetY: number;
  width: number;
  height: number;
  src: string | null; // a data:image address
  text: string | null; // a text frame's text
  z: number;
}

// What one sheet provides to its pages.
export interface SheetSource {
  name: string;
  layout: PageLayout;
  grid: PrintGridRecord;
  rowSize(row: number): number; // 0 when hidden
  colSize(col: number): number;
  // The cells of a rectangle, row-major.
  cells(range: RangeRecord): PrintCell[];
  merges: readonly RangeRecord[];
  pictures: readonly PrintPicture[];
}

export interface DocumentInfo {
  title: string;
  path: string;
  now: Date;
  totalPages: number;
}

export interface PageSpec {
  sheet: SheetSource;
  page: PrintPageRecord;
  number: number; // 1-based across the document
  pageName: string; // the named page rule of the sheet
}

const HEX = /^#[0-9a-f]{6}$/i;

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

function safeColor(value: string | null | undefined): string | null {
  return value && HEX.test(value) ? value.toLowerCase() : null;
}

function effectColor(value: number): string | null {
  if (!(value & (1 << 24))) return null;
  return `#${(value & 0xffffff).toString(16).padStart(6, '0')}`;
}

function safeFont(name: string): string {
  return name.replace(/[^\p{L}\p{N} \-]/gu, '').trim().slice(0, 64);
}

const PICTURE = /^data:image\/(png|jpeg|gif|webp|bmp|svg\+xml)(;charset=[\w-]+)?(;base64)?,[^"'<>\s]*$/i;

export function safePicture(src: string | null): string | null {
  return src !== null && src.length <= 8 * 1024 * 1024 && PICTURE.test(src) ? src : null;
}

const px = (n: number): string => `${Math.round(n * 100) / 100}px`;

function border(edge: BorderEdge | null): string | null {
  if (!edge) return null;
  const style = ['solid', 'dashed', 'dotted', 'double'].includes(edge.style) ? edge.style : 'solid';
  let width = Math.min(4, Math.max(1, Math.round(edge.width || 1)));
  if (style === 'double') width = Math.max(3, width);
  return `${width}px ${style} ${safeColor(edge.color) ?? '#000000'}`;
}

function cellCss(cell: PrintCell, gridlines: boolean): string {
  const s = cell.style;
  const css: string[] = [];
  const look = cell.look;
  if (s) {
    const family = safeFont(s.fontFamily);
    if (family) css.push(`font-family:"${family}",Arial,sans-serif`);
    if (s.fontSize !== GRID_DEFAULT_FONT) css.push(`font-size:${px(Math.min(36, Math.max(6, s.fontSize)))}`);
    if (s.bold) css.push('font-weight:bold');
    if (s.italic) css.push('font-style:italic');
    const lines = [s.underline ? 'underline' : '', s.strike ? 'line-through' : ''].filter(Boolean);
    if (lines.length) css.push(`text-decoration:${lines.join(' ')}`);
    const color = safeColor(s.textColor);
    if (color) css.push(`color:${color}`);
    const fill = safeColor(s.fillColor);
    if (fill) css.push(`background:${fill}`);
    if (['left', 'center', 'right', 'justify'].includes(s.align)) css.push(`text-align:${s.align}`);
    if (['top', 'middle', 'bottom'].includes(s.valign)) css.push(`vertical-align:${s.valign}`);
    if (s.wrap) css.push('white-space:pre-wrap;word-break:break-word');
    for (const [side, edge] of [
      ['top', s.borderTop],
      ['right', s.borderRight],
      ['bottom', s.borderBottom],
      ['left', s.borderLeft],
    ] as const) {
      const b = border(edge);
      if (b) css.push(`border-${side}:${b}`);
    }
  }
  if (!s || !['left', 'center', 'right', 'justify'].includes(s.align)) if (cell.number) css.push('text-align:right');
  if (look) {
    const fill = effectColor(look.fill);
    if (fill) css.push(`background:${fill}`);
    const color = effectColor(look.text);
    if (color) css.push(`color:${color}`);
    if (look.font & 1) css.push('font-weight:bold');
    if (look.font & 2) css.push('font-style:italic');
  }
  if (!gridlines) return css.join(';');
  return css.join(';');
}

function cellInner(cell: PrintCell): string {
  let text = escapeHtml(cell.text);
  const s = cell.style;
  if (s?.superscript) text = `<sup>${text}</sup>`;
  else if (s?.subscript) text = `<sub>${text}</sub>`;
  const icon = safePicture(cell.icon ?? null);
  if (icon) text = `<img class="icon" alt="" src="${escapeHtml(icon)}">${text}`;
  const look = cell.look;
  if (look && look.bar & 1) {
    const from = Math.max(0, Math.min(1, look.barFrom));
    const to = Math.max(0, Math.min(1, look.barTo));
    const left = Math.min(from, to) * 100;
    const width = Math.abs(to - from) * 100;
    const color = effectColor(look.barColor) ?? '#638ec6';
    let bar = `<span class="bar" style="left:${left.toFixed(2)}%;width:${width.toFixed(2)}%;background:${color}"></span>`;
    if (look.barAxis >= 0 && look.barAxis <= 1) {
      bar += `<span class="axis" style="left:${(look.barAxis * 100).toFixed(2)}%;background:${effectColor(look.axisColor) ?? '#000000'}"></span>`;
    }
    text = `${bar}<span class="tx">${look.bar & 16 ? '' : text}</span>`;
  }
  return text;
}

function runHtml(run: TextRun): string {
  const css: string[] = [];
  if (run.bold) css.push('font-weight:bold');
  if (run.italic) css.push('font-style:italic');
  const deco = [run.underline || run.doubleUnderline ? 'underline' : '', run.strike ? 'line-through' : ''].filter(Boolean);
  if (deco.length) css.push(`text-decoration:${deco.join(' ')}`);
  if (run.doubleUnderline) css.push('text-decoration-style:double');
  if (run.color) css.push(`color:${run.color}`);
  if (run.font) css.push(`font-family:"${run.font}",Arial,sans-serif`);
  if (run.size) css.push(`font-size:${run.size}pt`);
  const text = escapeHtml(run.text);
  const inner = run.superscript ? `<sup>${text}</sup>` : run.subscript ? `<sub>${text}</sub>` : text;
  return css.length ? `<span style="${css.join(';')}">${inner}</span>` : inner;
}

function band(parts: PageLayout['header'], context: HeaderContext): string {
  const cell = (source: string, align: string): string =>
    `<div style="text-align:${align}">${headerRuns(source, context).map(runHtml).join('')}</div>`;
  return cell(parts.left, 'left') + cell(parts.center, 'center') + cell(parts.right, 'right');
}

// The rows (columns) the page prints, titles first when the page starts after them; hidden
// lines are left out.
function lines(start: number, end: number, titles: PageLayout['repeatRows'], withTitles: boolean, size: (i: number) => number): number[] {
  const out: number[] = [];
  if (withTitles && titles) for (let i = titles.start; i <= titles.end; i++) if (size(i) > 0) out.push(i);
  for (let i = start; i <= end; i++) if (size(i) > 0) out.push(i);
  return out;
}

// Cells of the page read in as few rectangles as there are title and body parts.
function readCells(sheet: SheetSource, rows: number[], cols: number[]): Map<string, PrintCell> {
  const out = new Map<string, PrintCell>();
  // Runs of printed lines; hidden lines between them are read along when the gap is short, so
  // a page takes few reads and none spans the distance from far titles to the body.
  const runs = (list: number[]): [number, number][] => {
    const r: [number, number][] = [];
    for (const i of list) {
      const last = r[r.length - 1];
      if (last && i > last[1] && i - last[1] <= 64) last[1] = i;
      else r.push([i, i]);
    }
    return r;
  };
  const rowRuns = runs(rows);
  const colRuns = runs(cols);
  for (const [r0, r1] of rowRuns) {
    for (const [c0, c1] of colRuns) {
      const cells = sheet.cells({ minRow: r0, maxRow: r1, minCol: c0, maxCol: c1 });
      const width = c1 - c0 + 1;
      cells.forEach((cell, i) => {
        out.set(`${r0 + Math.floor(i / width)}:${c0 + (i % width)}`, cell);
      });
    }
  }
  return out;
}

export function pageHtml(spec: PageSpec, info: DocumentInfo, dpi: number): string {
  const { sheet, page } = spec;
  const layout = sheet.layout;
  const grid = sheet.grid;
  const unit = dpi / PRINT_DPI;
  const scale = grid.scale * unit;
  const m = layout.margins;
  const rows = lines(page.rowStart, page.rowEnd, layout.repeatRows, page.titleRows, sheet.rowSize);
  const cols = lines(page.colStart, page.colEnd, layout.repeatCols, page.titleCols, sheet.colSize);
  const cells = readCells(sheet, rows, cols);
  const rowPos = new Map(rows.map((r, i) => [r, i]));
  const colPos = new Map(cols.map((c, i) => [c, i]));
  // Merges become spans over their parts on this page; the cells they cover are left out.
  const spans = new Map<string, { rows: number; cols: number }>();
  const covered = new Set<string>();
  for (const merge of sheet.merges) {
    const mr = rows.filter((r) => r >= merge.minRow && r <= merge.maxRow);
    const mc = cols.filter((c) => c >= merge.minCol && c <= merge.maxCol);
    if (!mr.length || !mc.length) continue;
    spans.set(`${mr[0]}:${mc[0]}`, { rows: mr.length, cols: mc.length });
    for (const r of mr) for (const c of mc) if (r !== mr[0] || c !== mc[0]) covered.add(`${r}:${c}`);
  }
  const headings = layout.printHeadings;
  const gridlines = layout.printGridlines;
  const tableWidth = cols.reduce((n, c) => n + sheet.colSize(c), 0) + (headings ? ROW_HEADING_WIDTH : 0);
  const tableHeight = rows.reduce((n, r) => n + sheet.rowSize(r), 0) + (headings ? COL_HEADING_HEIGHT : 0);
  let table = `<table class="${gridlines ? 'cells grid' : 'cells'}" style="width:${px(tableWidth)}"><colgroup>`;
  if (headings) table += `<col style="width:${px(ROW_HEADING_WIDTH)}">`;
  for (const c of cols) table += `<col style="width:${px(sheet.colSize(c))}">`;
  table += '</colgroup>';
  if (headings) {
    table += `<tr style="height:${px(COL_HEADING_HEIGHT)}"><th class="hd"></th>`;
    for (const c of cols) table += `<th class="hd">${colLetters(c)}</th>`;
    table += '</tr>';
  }
  for (const r of rows) {
    table += `<tr style="height:${px(sheet.rowSize(r))}">`;
    if (headings) table += `<th class="hd">${r + 1}</th>`;
    for (const c of cols) {
      const key = `${r}:${c}`;
      if (covered.has(key)) continue;
      const cell = cells.get(key);
      const span = spans.get(key);
      const spanAttrs = span ? `${span.rows > 1 ? ` rowspan="${span.rows}"` : ''}${span.cols > 1 ? ` colspan="${span.cols}"` : ''}` : '';
      const css = cell ? cellCss(cell, gridlines) : '';
      table += `<td${spanAttrs}${css ? ` style="${css}"` : ''}>${cell ? cellInner(cell) : ''}</td>`;
    }
    table += '</tr>';
  }
  table += '</table>';

  // Pictures placed from the page's first printed row and column, clipped by the content box.
  const offsetOf = (list: number[], pos: Map<number, number>, size: (i: number) => number, index: number): number | null => {
    if (!list.length) return null;
    let at = 0;
    if (pos.has(index)) {
      for (const i of list) {
        if (i === index) return at;
        at += size(i);
      }
    }
    // An anchor before the page: negative offset from the first body line.
    const first = list[0]!;
    if (index < first) {
      let back = 0;
      for (let i = index; i < first; i++) back += size(i);
      return -back;
    }
    return null;
  };
  let pictures = '';
  const headX = headings ? ROW_HEADING_WIDTH : 0;
  const headY = headings ? COL_HEADING_HEIGHT : 0;
  const bodyRows = rows.filter((r) => r >= page.rowStart);
  const bodyCols = cols.filter((c) => c >= page.colStart);
  const titleH = rows.filter((r) => r < page.rowStart).reduce((n, r) => n + sheet.rowSize(r), 0);
  const titleW = cols.filter((c) => c < page.colStart).reduce((n, c) => n + sheet.colSize(c), 0);
  for (const p of [...sheet.pictures].sort((a, b) => a.z - b.z)) {
    const x = offsetOf(bodyCols, colPos, sheet.colSize, p.col);
    const y = offsetOf(bodyRows, rowPos, sheet.rowSize, p.row);
    if (x === null || y === null) continue;
    const left = headX + titleW + x + p.offsetX;
    const top = headY + titleH + y + p.offsetY;
    if (left >= tableWidth || top >= tableHeight || left + p.width <= 0 || top + p.height <= 0) continue;
    const box = `left:${px(left)};top:${px(top)};width:${px(p.width)};height:${px(p.height)}`;
    const src = safePicture(p.src);
    if (src) pictures += `<img class="pic" alt="" src="${escapeHtml(src)}" style="${box}">`;
    else if (p.text !== null) pictures += `<div class="frame" style="${box}">${escapeHtml(p.text)}</div>`;
  }

  const contentW = grid.contentWidth * unit;
  const contentH = grid.contentHeight * unit;
  const shiftX = layout.centerHorizontal ? Math.max(0, (contentW - tableWidth * scale) / 2) : 0;
  const shiftY = layout.centerVertical ? Math.max(0, (contentH - tableHeight * scale) / 2) : 0;
  const context: HeaderContext = { page: spec.number, pages: info.totalPages, sheet: sheet.name, title: info.title, path: info.path, now: info.now };
  const header = `<div class="hf" style="top:${px(Math.max(3, m.header * dpi))};left:${px(m.left * dpi)};right:${px(m.right * dpi)}">${band(layout.header, context)}</div>`;
  const footer = `<div class="hf" style="bottom:${px(Math.max(3, m.footer * dpi))};left:${px(m.left * dpi)};right:${px(m.right * dpi)}">${band(layout.footer, context)}</div>`;
  const content =
    `<div class="content" style="left:${px(m.left * dpi)};top:${px(m.top * dpi)};width:${px(contentW)};height:${px(contentH)}">` +
    `<div class="scaled" style="left:${px(shiftX)};top:${px(shiftY)};transform:scale(${scale.toFixed(6)})">${table}${pictures}</div></div>`;
  return (
    `<section class="page" data-page="${spec.number}" style="page:${spec.pageName};width:${px(grid.paperWidth * unit)};height:${px(grid.paperHeight * unit)}">` +
    `${header}${content}${footer}</section>`
  );
}

const BASE_CSS = [
  '*{box-sizing:border-box}',
  'html,body{margin:0;padding:0;background:#fff;color:#000}',
  'body{font-family:Arial,Helvetica,sans-serif;font-size:9px}',
  '.page{position:relative;overflow:hidden;background:#fff;break-after:page}',
  '.page:last-child{break-after:auto}',
  '.hf{position:absolute;display:grid;grid-template-columns:1fr 1fr 1fr;font-size:8px;line-height:1.2;white-space:pre}',
  '.content{position:absolute;overflow:hidden}',
  '.scaled{position:absolute;transform-origin:0 0}',
  'table.cells{border-collapse:collapse;table-layout:fixed}',
  'table.cells td,table.cells th{padding:0 2px;overflow:hidden;white-space:nowrap;vertical-align:middle;position:relative}',
  'table.grid td,table.grid th{border:0.5px solid #aaa}',
  'th.hd{background:#f1f1f1;font-weight:normal;text-align:center;border:0.5px solid #aaa}',
  '.bar{position:absolute;top:2px;bottom:2px;opacity:0.58}',
  '.axis{position:absolute;top:0;bottom:0;width:1px}',
  '.tx{position:relative}',
  '.icon{float:left;width:12px;height:12px;margin:1px 3px 0 0}',
  '.pic{position:absolute;object-fit:fill}',
  '.frame{position:absolute;border:1px solid #33413b;padding:4px;white-space:pre-wrap;overflow:hidden;background:#fff}',
];

// The whole document: the page rules per sheet, the styles and every page.
export function printDocument(specs: readonly PageSpec[], info: DocumentInfo, preview: boolean): string {
  const dpi = preview ? PREVIEW_DPI : PRINT_DPI;
  const rules = new Map<string, string>();
  for (const spec of specs) {
    if (rules.has(spec.pageName)) continue;
    const w = (spec.sheet.grid.paperWidth / PRINT_DPI).toFixed(4);
    const h = (spec.sheet.grid.paperHeight / PRINT_DPI).toFixed(4);
    rules.set(spec.pageName, `@page ${spec.pageName}{size:${w}in ${h}in;margin:0}`);
  }
  const previewCss = preview
    ? 'body{background:#e8ebe9;padding:12px}.page{margin:0 auto 16px;box-shadow:0 1px 4px rgba(0,0,0,.3)}.label{text-align:center;font-size:11px;margin:0 0 4px;color:#333}'
    : '';
  const showLabels = preview && new Set(specs.map((s) => s.sheet)).size > 1;
  const pages = specs
    .map((spec) => (showLabels ? `<p class="label">${escapeHtml(spec.sheet.name)}</p>` : '') + pageHtml(spec, info, dpi))
    .join('');
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    `<title>${escapeHtml(info.title || 'Tavro Calculate')}</title>` +
    `<style>@page{margin:0}${[...rules.values()].join('')}${BASE_CSS.join('')}${previewCss}</style>` +
    `</head><body>${pages}</body></html>`
  );
}
