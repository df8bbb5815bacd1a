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

// The first table's cell texts, row by row (a cell spanning columns leaves empty cells after it);
// null when the HTML holds no table, is too large, or has too many cells.
export function parseHtmlTable(html: string, parser: DOMParser): string[][] | null {
  if (html.length > MAX_HTML_CHARS || !/<table/i.test(html)) return null;
  const doc = parser.parseFromString(html, 'text/html');
  const table = doc.querySelector('table');
  if (!table) return null;
  const rows: string[][] = [];
  let cells = 0;
  for (const tr of Array.from(table.querySelectorAll('tr'))) {
    if (tr.closest('table') !== table) continue;
    const row: string[] = [];
    for (const cell of Array.from(tr.children)) {
      if (cell.tagName !== 'TD' && cell.tagName !== 'TH') continue;
      const span = Math.min(256, Math.max(1, Number(cell.getAttribute('colspan')) || 1));
      cells += span;
      if (cells > MAX_HTML_CELLS) return null;
      row.push(cellText(cell));
      for (let i = 1; i < span; i++) row.push('');
    }
    rows.push(row);
  }
  return rows.length > 0 ? rows : null;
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
