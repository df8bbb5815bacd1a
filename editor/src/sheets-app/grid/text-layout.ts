// Text rules of a cell that do not need a canvas: fonts, alignment, the "#" fill of numbers too
// wide for their cell, and word wrapping. The painter supplies the measuring function.
import { CELL_KIND, type CellStyleRecord } from '../../engine/viewport';

export const DEFAULT_FONT_FAMILY = 'Inter, Segoe UI, Arial, sans-serif';
export const DEFAULT_FONT_SIZE = 11;

export function fontSizeOf(style: CellStyleRecord | null): number {
  const size = style?.fontSize ?? DEFAULT_FONT_SIZE;
  return Math.max(8, Math.min(72, Number.isFinite(size) && size > 0 ? size : DEFAULT_FONT_SIZE));
}

// A canvas font text; the family is quoted where needed by the style's own text.
export function fontOf(style: CellStyleRecord | null, zoom: number): string {
  let size = fontSizeOf(style) * zoom;
  if (style?.subscript || style?.superscript) size *= 0.75;
  const family = style?.fontFamily ? safeFamily(style.fontFamily) : DEFAULT_FONT_FAMILY;
  return `${style?.italic ? 'italic ' : ''}${style?.bold ? 700 : 400} ${size.toFixed(2)}px ${family}`;
}

// A family name from a file goes into the font shorthand quoted, so it cannot add other parts.
function safeFamily(family: string): string {
  const names = family
    .split(',')
    .map((name) => name.trim().replace(/^["']|["']$/g, ''))
    .filter((name) => name !== '' && name.length < 64)
    .slice(0, 4);
  if (names.length === 0) return DEFAULT_FONT_FAMILY;
  return `${names.map((name) => `"${name.replace(/["\\]/g, '')}"`).join(', ')}, ${DEFAULT_FONT_FAMILY}`;
}

export type HAlign = 'left' | 'center' | 'right';

export function alignOf(style: CellStyleRecord | null, kind: number): HAlign {
  const align = style?.align ?? '';
  if (align === 'center' || align === 'centre') return 'center';
  if (align === 'right') return 'right';
  if (align === 'left') return 'left';
  return kind === CELL_KIND.NUMBER ? 'right' : 'left';
}

export function paddingOf(zoom: number): number {
  return Math.max(4, 5 * zoom);
}

// A number wider than its cell shows as "#" repeated as many times as fit (3..24).
export function hashFill(available: number, hashWidth: number): string {
  const n = hashWidth > 0 ? Math.floor(available / hashWidth) : 3;
  return '#'.repeat(Math.max(3, Math.min(24, n)));
}

// Lines of a wrapped text: breaks at white space, and at line breaks in the text.
export function wrapLines(text: string, width: number, measure: (text: string) => number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    const words = paragraph.split(/(\s+)/).filter((w) => w !== '');
    let line = '';
    for (const word of words) {
      const candidate = line + word;
      if (line !== '' && measure(candidate.trimEnd()) > width) {
        lines.push(line.trimEnd());
        line = /^\s+$/.test(word) ? '' : word;
      } else {
        line = candidate;
      }
    }
    lines.push(line.trimEnd());
  }
  return lines;
}
