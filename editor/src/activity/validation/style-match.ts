// A cell's style against the style a condition expects, property by property, after both are
// brought to one form (canonical names, booleans, lower-case colours and formats).
const ALIASES: Readonly<Record<string, string>> = {
  horizontalAlign: 'align',
  verticalAlign: 'valign',
  fill: 'fillColor',
  color: 'textColor',
  numberFormat: 'numFormat',
};

const FLAGS = new Set(['bold', 'italic', 'underline', 'strike', 'wrap']);
const BORDERS = new Set(['borderTop', 'borderRight', 'borderBottom', 'borderLeft']);

export function canonicalStyleKey(name: string): string {
  return ALIASES[name] ?? name;
}

type Normal = string | number | boolean | null | Record<string, unknown>;

function empty(value: unknown): boolean {
  return value === undefined || value === null || value === '';
}

function colour(value: unknown): string | null {
  if (empty(value)) return null;
  const text = String(value).trim().toLowerCase();
  return text === '' || text === 'transparent' ? null : text;
}

export function normalStyleValue(key: string, value: unknown): Normal {
  if (FLAGS.has(key)) return value === true || value === 1 || (typeof value === 'string' && value.trim().toLowerCase() === 'true');
  if (key === 'fontSize') return empty(value) ? 11 : Number(value);
  if (key === 'numFormat') return empty(value) ? 'general' : String(value).trim().toLowerCase();
  if (key === 'decimals') return empty(value) ? null : Number(value);
  if (key === 'fillColor' || key === 'textColor') return colour(value);
  if (BORDERS.has(key)) {
    if (empty(value)) return null;
    if (typeof value === 'object' && !Array.isArray(value)) {
      const record = value as Record<string, unknown>;
      return {
        color: colour(record['color']),
        width: empty(record['width']) ? 1 : Number(record['width']),
        style: empty(record['style']) ? 'solid' : String(record['style']).toLowerCase(),
      };
    }
    return typeof value === 'string' ? value.trim().toLowerCase() : (value as Normal);
  }
  if (empty(value)) return null;
  if (typeof value === 'string') return value.trim().toLowerCase();
  return value as Normal;
}

export function canonicalStyleSpec(style: unknown): Record<string, Normal> {
  const out: Record<string, Normal> = {};
  if (!style || typeof style !== 'object' || Array.isArray(style)) return out;
  for (const [name, value] of Object.entries(style)) {
    const key = canonicalStyleKey(name);
    out[key] = normalStyleValue(key, value);
  }
  return out;
}

function same(a: Normal, b: Normal): boolean {
  if (a === null || b === null) return a === b;
  if (typeof a === 'number' || typeof b === 'number') return Number(a) === Number(b);
  if (typeof a === 'object' || typeof b === 'object') {
    if (typeof a !== 'object' || typeof b !== 'object') return false;
    const keys = Object.keys(a);
    if (keys.length !== Object.keys(b).length) return false;
    return keys.every((k) => k in b && same((a[k] ?? null) as Normal, (b[k] ?? null) as Normal));
  }
  return String(a).toLowerCase() === String(b).toLowerCase();
}

export function styleMatch(cellStyle: unknown, expected: unknown): boolean {
  const want = canonicalStyleSpec(expected);
  const raw = cellStyle && typeof cellStyle === 'object' && !Array.isArray(cellStyle) ? (cellStyle as Record<string, unknown>) : {};
  const have: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(raw)) have[canonicalStyleKey(name)] = value;
  return Object.entries(want).every(([key, value]) => same(normalStyleValue(key, have[key]), value));
}
