// Checks used by the audit: WebVTT captions, colour parsing and the WCAG 2 contrast ratio.

const TIME = '(?:\\d{2,}:)?\\d{2}:\\d{2}\\.\\d{3}';
const CUE_TIMING = new RegExp(`^\\s*${TIME}[ \\t]+-->[ \\t]+${TIME}(?:[ \\t].*)?$`, 'm');

export function validWebVtt(text: unknown): boolean {
  if (typeof text !== 'string') return false;
  const body = text.startsWith('\uFEFF') ? text.slice(1) : text;
  if (!/^WEBVTT(?:[ \t\r\n]|$)/.test(body)) return false;
  return CUE_TIMING.test(body);
}

export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

function channel(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed.endsWith('%')) {
    const value = Number(trimmed.slice(0, -1));
    return Number.isFinite(value) ? Math.min(255, Math.max(0, (value / 100) * 255)) : null;
  }
  const value = Number(trimmed);
  return trimmed !== '' && Number.isFinite(value) ? Math.min(255, Math.max(0, value)) : null;
}

function alpha(text: string | undefined): number | null {
  if (text === undefined) return 1;
  const trimmed = text.trim();
  const value = trimmed.endsWith('%') ? Number(trimmed.slice(0, -1)) / 100 : Number(trimmed);
  return trimmed !== '' && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : null;
}

// #rgb, #rgba, #rrggbb, #rrggbbaa, rgb() and rgba(); anything else (including "transparent") is null.
export function parseColor(value: unknown): Rgba | null {
  if (typeof value !== 'string') return null;
  const text = value.trim().toLowerCase();
  const hex = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(text)?.[1];
  if (hex) {
    const full = hex.length <= 4 ? [...hex].map((c) => c + c).join('') : hex;
    const part = (i: number): number => parseInt(full.slice(i, i + 2), 16);
    return { r: part(0), g: part(2), b: part(4), a: full.length === 8 ? part(6) / 255 : 1 };
  }
  const fn = /^rgba?\(([^)]*)\)$/.exec(text)?.[1];
  if (fn === undefined) return null;
  const parts = fn.includes(',') ? fn.split(',') : fn.replace('/', ' / ').split(/\s+/).filter((p) => p !== '' && p !== '/');
  if (parts.length !== 3 && parts.length !== 4) return null;
  const [r, g, b] = parts.slice(0, 3).map((p) => channel(p));
  const a = alpha(parts[3]);
  if (r == null || g == null || b == null || a == null) return null;
  return { r, g, b, a };
}

function over(top: Rgba, bottom: Rgba): Rgba {
  const mix = (x: number, y: number): number => x * top.a + y * (1 - top.a);
  return { r: mix(top.r, bottom.r), g: mix(top.g, bottom.g), b: mix(top.b, bottom.b), a: 1 };
}

function linear(c: number): number {
  const s = c / 255;
  return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
}

export function relativeLuminance(color: Rgba): number {
  return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

const WHITE: Rgba = { r: 255, g: 255, b: 255, a: 1 };

// Null when either colour is unreadable or fully transparent: the check is then skipped.
export function contrastRatio(foreground: unknown, background: unknown): number | null {
  const fg = parseColor(foreground);
  const bg = parseColor(background);
  if (!fg || !bg || fg.a === 0 || bg.a === 0) return null;
  const base = over(bg, WHITE);
  const text = over(fg, base);
  const l1 = relativeLuminance(text);
  const l2 = relativeLuminance(base);
  return (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05);
}

export function requiredContrast(fontSize = 12, fontWeight = 400): number {
  const large = fontSize >= 24 || (fontSize >= 18.67 && fontWeight >= 700);
  return large ? 3 : 4.5;
}
