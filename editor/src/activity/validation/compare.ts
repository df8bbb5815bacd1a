// How conditions compare: formula texts normalised outside string literals, values as numbers
// when both sides read as decimal numbers, else as texts.
export interface FormulaOptions {
  ignoreAbsoluteMarkers?: boolean;
  separatorInsensitive?: boolean;
}

export function normalizeFormula(text: unknown, options: FormulaOptions = {}): string {
  const source = typeof text === 'string' ? text.trim() : '';
  const separators = options.separatorInsensitive !== false;
  const markers = options.ignoreAbsoluteMarkers === true;
  let out = '';
  let inside = false;
  for (let i = 0; i < source.length; i++) {
    const ch = source[i] ?? '';
    if (ch === '"') {
      if (inside && source[i + 1] === '"') {
        out += '""';
        i++;
        continue;
      }
      inside = !inside;
      out += ch;
      continue;
    }
    if (inside) {
      out += ch;
      continue;
    }
    if (/\s/.test(ch)) continue;
    if (ch === ';' && separators) out += ',';
    else if (ch === '$' && markers) continue;
    else out += ch.toUpperCase();
  }
  return out;
}

export interface ValueOptions {
  // Absolute tolerance; without one, numbers agree within a few units of their last digit, so
  // 0.1 + 0.2 equals 0.3.
  tolerance?: number;
  trim?: boolean;
  caseSensitive?: boolean;
  // Read "3,5" as 3.5: only when the activity says its numbers use a decimal comma.
  decimalComma?: boolean;
}

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

// A value read as a number: finite numbers, and texts that are plain decimal numerals. Hex,
// octal and binary forms are not numbers here; "1,234" is a number only with a decimal comma.
export function numberOf(value: unknown, decimalComma = false): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string') return null;
  let text = value.trim();
  if (text === '') return null;
  if (decimalComma) {
    if (text.includes('.') && text.includes(',')) return null;
    text = text.replace(',', '.');
  }
  if (!DECIMAL.test(text)) return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

const RELATIVE = 1e-12;

export function equalValue(actual: unknown, expected: unknown, options: ValueOptions = {}): boolean {
  const a = numberOf(actual, options.decimalComma === true);
  const b = numberOf(expected, options.decimalComma === true);
  if (a !== null && b !== null) {
    const given = typeof options.tolerance === 'number' && Number.isFinite(options.tolerance) ? Math.max(0, options.tolerance) : null;
    const allowed = given ?? RELATIVE * Math.max(1, Math.abs(a), Math.abs(b));
    return Math.abs(a - b) <= allowed;
  }
  let x = textOf(actual);
  let y = textOf(expected);
  if (options.trim !== false) {
    x = x.trim();
    y = y.trim();
  }
  if (options.caseSensitive !== true) {
    x = x.toLocaleLowerCase();
    y = y.toLocaleLowerCase();
  }
  return x === y;
}

function textOf(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
  return String(value);
}
