// HTML tables on the clipboard. The table we write carries displayed texts, escaped, and inline
// styles from an allow-list of keys whose values must match a strict pattern. A table we read
// comes from any program: it is parsed into an inert document (DOMParser runs no scripts and
// loads nothing) and only cell texts are taken, within size caps.
import { ENVELOPE_ATTRIBUTE } from './envelope';

export const MAX_HTML_CHARS = 8 * 1024 * 1024;
export const MAX_HTML_CELLS = 100000;

export function escapeHtml(value: string): string {
  return value.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

const COLOR = /^(#[0-9a-fA-F]{3,8}|rgba?\(\s*\d{1,3}\s*,\s*\d{1,3}\s*,\s*\d{1,3}\s*(,\s*(0|1|0?\.\d+)\s*)?\))$/;
const FONT_FAMILY = /^[A-Za-z0-9 _-]{1,64}$/;

type StyleRule = (value: unknown) => string | null;

// Cell style keys and the CSS each may give; anything not matched is left out.
const STYLE_RULES: ReadonlyArray<[string, string, StyleRule]> = [
  ['fontFamily', 'font-family', (v) => (typeof v === 'string' && FONT_FAMILY.test(v) ? `'${v}'` : null)],
  ['fontSize', 'font-size', (v) => (typeof v === 'number' && v >= 1 && v <= 409 ? `${v}pt` : null)],
  ['bold', 'font-weight', (v) => (v === true ? 'bold' : null)],
  ['fontWeight', 'font-weight', (v) => (v === 'bold' || v === 'normal' ? v : null)],
  ['italic', 'font-style', (v) => (v === true ? 'italic' : null)],
  ['fontStyle', 'font-style', (v) => (v === 'italic' || v === 'normal' ? v : null)],
  ['underline', 'text-decoration', (v) => (v === true ? 'underline' : null)],
  ['textDecoration', 'text-decoration', (v) => (v === 'underline' || v === 'line-through' || v === 'none' ? v : null)],
  ['textColor', 'color', (v) => (typeof v === 'string' && COLOR.test(v) ? v : null)],
  ['color', 'color', (v) => (typeof v === 'string' && COLOR.test(v) ? v : null)],
  ['fillColor', 'background', (v) => (typeof v === 'string' && COLOR.test(v) ? v : null)],
  ['background', 'background', (v) => (typeof v === 'string' && COLOR.test(v) ? v : null)],
  ['fill', 'background', (v) => (typeof v === 'string' && COLOR.test(v) ? v : null)],
  ['align', 'text-align', (v) => (v === 'left' || v === 'center' || v === 'right' ? v : null)],
  ['textAlign', 'text-align', (v) => (v === 'left' || v === 'center' || v === 'right' ? v : null)],
];

export function cellCss(style: Record<string, unknown> | null | undefined): string {
  if (!style) return '';
  const parts = new Map<string, string>();
  for (const [key, property, rule] of STYLE_RULES) {
    if (!(key in style)) continue;
    const value = rule(style[key]);
    if (value !== null && !parts.has(property)) parts.set(property, value);
  }
  return [...parts].map(([p, v]) => `${p}:${v}`).join(';');
}

export interface HtmlCell {
  text: string;
  style: Record<string, unknown> | null;
}

// A table of displayed texts.
export function tableHtml(rows: readonly (readonly HtmlCell[])[]): string {
  const body = rows
    .map((row) => `<tr>${row.map((cell) => {
      const css = cellCss(cell.style);
      return `<td${css ? ` style="${escapeHtml(css)}"` : ''}>${escapeHtml(cell.text)}</td>`;
    }).join('')}</tr>`)
    .join('');
  return `<table><tbody>${body}</tbody></table>`;
}

// The fallback HTML with the envelope riding along on the wrapping element.
export function htmlEmbed(html: string, encodedEnvelope: string): string {
  return `<div ${ENVELOPE_ATTRIBUTE}="${escapeHtml(encodedEnvelope)}">${html}</div>`;
}

export interface PastedTable {
  rows: string[][];
  // The formatting of each cell, as the pasted-style keys of the core (null for none).
  styles: (PastedStyle | null)[][];
}

export type PastedStyle = {
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  textColor?: string;
  fillColor?: string;
  align?: 'left' | 'center' | 'right';
};

// The first table's cell texts and formatting, row by row (a cell spanning columns leaves empty
// cells after it); null when the HTML holds no table, is too large, or has too many cells.
export function parseHtmlTable(html: string, parser: DOMParser): PastedTable | null {
  if (html.length > MAX_HTML_CHARS || !/<table/i.test(html)) return null;
  const doc = parser.parseFromString(html, 'text/html');
  const table = doc.querySelector('table');
  if (!table) return null;
  const rows: string[][] = [];
  const styles: (PastedStyle | null)[][] = [];
  let cells = 0;
  for (const tr of Array.from(table.querySelectorAll('tr'))) {
    if (tr.closest('table') !== table) continue;
    const row: string[] = [];
    const rowStyles: (PastedStyle | null)[] = [];
    for (const cell of Array.from(tr.children)) {
      if (cell.tagName !== 'TD' && cell.tagName !== 'TH') continue;
      const span = Math.min(256, Math.max(1, Number(cell.getAttribute('colspan')) || 1));
      cells += span;
      if (cells > MAX_HTML_CELLS) return null;
      row.push(cellText(cell));
      rowStyles.push(cellStyle(cell));
      for (let i = 1; i < span; i++) {
        row.push('');
        rowStyles.push(null);
      }
    }
    rows.push(row);
    styles.push(rowStyles);
  }
  return rows.length > 0 ? { rows, styles } : null;
}

// The sixteen basic colour names of CSS.
const NAMED: Readonly<Record<string, string>> = {
  black: '#000000', silver: '#c0c0c0', gray: '#808080', grey: '#808080', white: '#ffffff', maroon: '#800000', red: '#ff0000',
  purple: '#800080', fuchsia: '#ff00ff', green: '#008000', lime: '#00ff00', olive: '#808000', yellow: '#ffff00',
  navy: '#000080', blue: '#0000ff', teal: '#008080', aqua: '#00ffff',
};

// A CSS colour as #rrggbb, when it is a hex, rgb() or basic named colour.
export function hexColor(value: string): string | null {
  const v = value.trim().toLowerCase();
  if (Object.hasOwn(NAMED, v)) return NAMED[v] ?? null;
  if (/^#[0-9a-f]{3}$|^#[0-9a-f]{6}$/.test(v)) return v;
  const m = /^rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*([\d.]+)\s*)?\)$/.exec(v);
  if (!m) return null;
  if (m[4] !== undefined && Number(m[4]) === 0) return null;
  const parts = [m[1], m[2], m[3]].map((n) => Math.min(255, Number(n)));
  return `#${parts.map((n) => n.toString(16).padStart(2, '0')).join('')}`;
}

// What a cell's own inline style and its formatting elements say; only the allowed keys.
function cellStyle(cell: Element): PastedStyle | null {
  const style: PastedStyle = {};
  const css = (cell as HTMLElement).style;
  const text = (cell.textContent ?? '').trim();
  // An element that wraps the whole text of the cell formats the cell.
  const wraps = (selector: string): boolean => Array.from(cell.querySelectorAll(selector)).some((e) => (e.textContent ?? '').trim() === text && text !== '');
  const weight = css?.fontWeight ?? '';
  if (weight === 'bold' || Number(weight) >= 600 || cell.tagName === 'TH' || wraps('b, strong')) style.bold = true;
  if (css?.fontStyle === 'italic' || wraps('i, em')) style.italic = true;
  if ((css?.textDecoration ?? '').includes('underline') || wraps('u')) style.underline = true;
  // Black text and white fill are what a sheet shows anyway; browsers write them on every cell.
  const color = css?.color ? hexColor(css.color) : null;
  if (color && color !== '#000000' && color !== '#000') style.textColor = color;
  const fill = css?.backgroundColor ? hexColor(css.backgroundColor) : null;
  if (fill && fill !== '#ffffff' && fill !== '#fff') style.fillColor = fill;
  const align = css?.textAlign ?? '';
  if (align === 'left' || align === 'center' || align === 'right') style.align = align;
  return Object.keys(style).length > 0 ? style : null;
}

// Distinct styles and, per cell row by row, the index of its style or -1: the form the core
// takes them in.
export function styleIndex(styles: readonly (readonly (PastedStyle | null)[])[]): { styles: PastedStyle[]; cellStyles: number[] } {
  const distinct: PastedStyle[] = [];
  const keys = new Map<string, number>();
  const cellStyles: number[] = [];
  for (const row of styles) {
    for (const style of row) {
      if (!style) {
        cellStyles.push(-1);
        continue;
      }
      const key = JSON.stringify(style);
      let at = keys.get(key);
      if (at === undefined) {
        at = distinct.length;
        distinct.push(style);
        keys.set(key, at);
      }
      cellStyles.push(at);
    }
  }
  return distinct.length > 0 ? { styles: distinct, cellStyles } : { styles: [], cellStyles: [] };
}

// A cell's text as shown: line breaks become spaces (a cell is one line of a tab-separated
// row), runs of white space collapse.
function cellText(cell: Element): string {
  return (cell.textContent ?? '').replace(/\s+/g, ' ').trim();
}

// Rows as tab-separated text, the form the core types in.
export function rowsText(rows: readonly (readonly string[])[]): string {
  return rows.map((row) => row.map((cell) => cell.replace(/[\t\r\n]+/g, ' ')).join('\t')).join('\n');
}
