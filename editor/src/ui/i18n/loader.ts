// Loads an application's text files ("en.json" and the language's own file next to it) over the
// page's origin, which the desktop content-security policy allows. A file that cannot be read is
// reported, never replaced by silence: lookups keep the common texts and the caller learns which
// file failed and why.
import { CATALOG, format, humanizeKey, normalizeLocale, type Locale, type PlaceholderValues, type TextTable } from './i18n';
import { localizeDocument } from './localize-document';

// A text file is small; anything larger is refused rather than parsed.
export const MAX_TEXT_FILE_BYTES = 2 * 1024 * 1024;

export interface LoadFailure {
  readonly url: string;
  readonly reason: string;
}

export interface LoadResult {
  readonly locale: Locale;
  readonly failures: readonly LoadFailure[];
}

export interface LoaderOptions {
  fetch?: (url: string, init: RequestInit) => Promise<Response>;
  document?: Document | null;
  onError?: (failure: LoadFailure) => void;
}

export interface TextLoader {
  readonly locale: Locale;
  readonly catalog: TextTable;
  readonly english: TextTable;
  readonly failures: readonly LoadFailure[];
  load(language: string): Promise<LoadResult>;
  t(key: string, fallback?: string): string;
  tf(key: string, values?: PlaceholderValues, fallback?: string): string;
  localizeDocument(root?: Document | Element): number;
}

function stringsOnly(value: unknown): Record<string, string> | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const out: Record<string, string> = {};
  for (const [key, text] of Object.entries(value)) if (typeof text === 'string') out[key] = text;
  return out;
}

async function readTable(url: string, fetcher: NonNullable<LoaderOptions['fetch']>): Promise<Record<string, string>> {
  const response = await fetcher(url, { cache: 'no-cache', credentials: 'same-origin' });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const declared = Number(response.headers.get('content-length') ?? '0');
  if (declared > MAX_TEXT_FILE_BYTES) throw new Error('file too large');
  const text = await response.text();
  if (text.length > MAX_TEXT_FILE_BYTES) throw new Error('file too large');
  const table = stringsOnly(JSON.parse(text) as unknown);
  if (!table) throw new Error('not a table of texts');
  return table;
}

function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message || error.name : String(error);
}

export function createLoader(baseUrl?: string | URL | null, options: LoaderOptions = {}): TextLoader {
  const doc = options.document === undefined ? (typeof document === 'undefined' ? null : document) : options.document;
  const pageUrl = doc?.baseURI ?? (globalThis as { location?: { href?: string } }).location?.href;
  const fetcher = options.fetch ?? ((url: string, init: RequestInit) => globalThis.fetch(url, init));
  let locale: Locale = 'en';
  let english: TextTable = { ...CATALOG.en };
  let catalog: TextTable = english;
  let failures: LoadFailure[] = [];

  const text = (key: string, fallback?: string): string => {
    if (Object.prototype.hasOwnProperty.call(catalog, key)) return catalog[key] as string;
    if (Object.prototype.hasOwnProperty.call(english, key)) return english[key] as string;
    return fallback !== undefined && fallback !== '' ? fallback : humanizeKey(key);
  };

  const loader: TextLoader = {
    get locale() {
      return locale;
    },
    get catalog() {
      return catalog;
    },
    get english() {
      return english;
    },
    get failures() {
      return failures.slice();
    },
    async load(language) {
      const next = normalizeLocale(language);
      const found: LoadFailure[] = [];
      const read = async (name: string): Promise<Record<string, string>> => {
        if (!baseUrl) return {};
        let url = `${String(baseUrl)} ${name}.json`;
        try {
          const base = new URL(String(baseUrl), pageUrl);
          if (!base.pathname.endsWith('/')) base.pathname += '/';
          url = new URL(`${name}.json`, base).href;
          return await readTable(url, fetcher);
        } catch (error) {
          const failure = { url, reason: reasonOf(error) };
          found.push(failure);
          options.onError?.(failure);
          return {};
        }
      };
      const [loadedEnglish, loadedOwn] = await Promise.all([read('en'), next === 'en' ? Promise.resolve({}) : read(next)]);
      english = { ...loadedEnglish, ...CATALOG.en };
      catalog = { ...english, ...loadedOwn, ...CATALOG[next] };
      locale = next;
      failures = found;
      if (doc) {
        loader.localizeDocument(doc);
        doc.dispatchEvent(new CustomEvent('tavro:locale-changed', { detail: { locale, failures: found.slice() } }));
      }
      return { locale, failures: found };
    },
    t: text,
    tf: (key, values = {}, fallback) => format(text(key, fallback), values),
    localizeDocument: (root) => {
      const target = root ?? doc;
      return target ? localizeDocument(target, locale, (key) => text(key)) : 0;
    },
  };
  return loader;
}
