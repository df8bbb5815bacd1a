// The shared text catalogue: lookup by key and language, placeholder filling, and a loader for
// an application's own text files. Texts are only ever returned as strings; callers put them into
// text nodes, so a workbook name filled into a message can never become markup.
import { COMMON_EN } from './catalogue-en';
import { COMMON_HR } from './catalogue-hr';
import { COMMON_SL } from './catalogue-sl';

export const I18N_VERSION = '1.5.0';

export type Locale = 'en' | 'hr' | 'sl';
export type TextTable = Readonly<Record<string, string>>;
export type Catalogue = Readonly<Record<Locale, TextTable>>;
export type PlaceholderValues = Readonly<Record<string, unknown>>;

// The three tables carry the same keys.
export const CATALOG: Catalogue = { en: COMMON_EN, hr: COMMON_HR, sl: COMMON_SL };

export function normalizeLocale(language: unknown): Locale {
  const text = typeof language === 'string' ? language : '';
  const primary = (text.split(/[-_]/, 1)[0] ?? '').trim().toLowerCase();
  return primary === 'hr' || primary === 'sl' ? primary : 'en';
}

export function has(key: string): boolean {
  return Object.prototype.hasOwnProperty.call(CATALOG.en, key);
}

// "accessibilityCheck" → "Accessibility check", "save_as-file" → "Save as file".
export function humanizeKey(key: string): string {
  const spaced = String(key)
    .replace(/(?<=[\p{Ll}\p{N}])(?=\p{Lu})/gu, ' ')
    .replace(/[_-]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .toLowerCase();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

function own(table: TextTable | undefined, key: string): string | undefined {
  if (!table || !Object.prototype.hasOwnProperty.call(table, key)) return undefined;
  const value = table[key];
  return typeof value === 'string' ? value : undefined;
}

export function lookup(tables: Catalogue, key: string, language?: string, fallback?: string): string {
  const locale = normalizeLocale(language);
  return own(tables[locale], key) ?? own(tables.en, key) ?? (fallback !== undefined && fallback !== '' ? fallback : humanizeKey(key));
}

export function t(key: string, language?: string, fallback?: string): string {
  return lookup(CATALOG, key, language, fallback);
}

function placeholderText(value: unknown): string | undefined {
  if (value === undefined || value === null) return undefined;
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  return undefined;
}

// One pass over the text: a filled value is never scanned again, so a name such as "{ratio}" or
// "$&" stays exactly as typed. Placeholders without a value stay as written.
export function format(text: string, values: PlaceholderValues = {}): string {
  return String(text).replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) => {
    if (!Object.prototype.hasOwnProperty.call(values, name)) return whole;
    return placeholderText(values[name]) ?? whole;
  });
}

export function tf(key: string, values: PlaceholderValues = {}, language?: string, fallback?: string): string {
  return format(t(key, language, fallback), values);
}
