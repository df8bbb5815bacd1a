// Text widths estimated from character classes, so that layout is the same on every machine
// and in tests without a canvas.

const WIDE = new Set(['M', 'W', '@', '#', '%', '&']);
const NARROW = new Set(['i', 'l', '.', ',', ':', ';', '!', '|', ' ']);

// Data labels: digits have their own width.
export function labelWidth(text: string, size: number): number {
  let w = 0;
  for (const ch of text) {
    if (WIDE.has(ch)) w += 0.85;
    else if (NARROW.has(ch)) w += 0.3;
    else if (ch >= '0' && ch <= '9') w += 0.58;
    else w += 0.62;
  }
  return w * size + 2;
}

function titleCost(ch: string, size: number): number {
  return (WIDE.has(ch) ? 0.85 : NARROW.has(ch) ? 0.29 : 0.58) * size;
}

export function textWidth(text: string, size: number): number {
  let w = 0;
  for (const ch of text) w += titleCost(ch, size);
  return w;
}

// Shortens a title to fit: cut before the width less 0.9 sizes, trailing blanks trimmed, "…".
// Null when there is no room at all.
export function fitText(text: string, size: number, room: number): string | null {
  const s = Math.max(8, size);
  if (room < 8) return null;
  if (textWidth(text, s) <= room) return text;
  const limit = room - 0.9 * s;
  let w = 0;
  let out = '';
  for (const ch of text) {
    const c = titleCost(ch, s);
    if (w + c > limit) break;
    w += c;
    out += ch;
  }
  out = out.trimEnd();
  return out ? `${out}…` : null;
}

// Cut to a number of characters with "…" (legend and category labels).
export function cutText(text: string, max: number): string {
  const chars = [...text];
  if (chars.length <= max) return text;
  return `${chars.slice(0, Math.max(1, max - 1)).join('')}…`;
}
