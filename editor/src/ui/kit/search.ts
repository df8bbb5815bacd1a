// The text search model. Case-insensitive matching folds each character on its own and keeps a
// map back to the original text, so every range (and every replacement) is measured on the text
// as written even when lower-casing changes lengths ("İ" becomes two code units).

export interface SearchOptions {
  matchCase?: boolean;
  wholeWords?: boolean;
  limit?: number;
  locale?: string | readonly string[];
}

export interface TextRange {
  start: number;
  end: number;
}

interface Folded {
  text: string;
  // Original index for each folded position that begins a character (and the end), else -1.
  origin: number[];
}

function fold(text: string, matchCase: boolean, locale: SearchOptions['locale']): Folded {
  let out = '';
  const origin: number[] = [];
  let index = 0;
  for (const char of text) {
    const folded = matchCase ? char : lowerChar(char, locale);
    origin.push(index);
    for (let k = 1; k < folded.length; k += 1) origin.push(-1);
    out += folded;
    index += char.length;
  }
  origin.push(index);
  return { text: out, origin };
}

function lowerChar(char: string, locale: SearchOptions['locale']): string {
  try {
    return locale === undefined ? char.toLocaleLowerCase() : char.toLocaleLowerCase(locale as string | string[]);
  } catch {
    return char.toLowerCase();
  }
}

const WORD = /[\p{L}\p{N}\p{M}_]/u;

function wordCharBefore(text: string, index: number): boolean {
  if (index <= 0) return false;
  const low = text.charCodeAt(index - 1);
  const start = low >= 0xdc00 && low <= 0xdfff && index >= 2 ? index - 2 : index - 1;
  return WORD.test(String.fromCodePoint(text.codePointAt(start) ?? 0));
}

function wordCharAt(text: string, index: number): boolean {
  if (index >= text.length) return false;
  return WORD.test(String.fromCodePoint(text.codePointAt(index) ?? 0));
}

export function searchTextRanges(text: unknown, query: unknown, options: SearchOptions = {}): TextRange[] {
  const source = typeof text === 'string' ? text : String(text ?? '');
  const wanted = typeof query === 'string' ? query : String(query ?? '');
  if (!wanted || !source) return [];
  const limit = options.limit !== undefined && options.limit >= 0 ? Math.floor(options.limit) : Infinity;
  const matchCase = options.matchCase === true;
  const hay = fold(source, matchCase, options.locale);
  const needle = fold(wanted, matchCase, options.locale).text;
  const ranges: TextRange[] = [];
  let from = 0;
  while (ranges.length < limit) {
    const at = hay.text.indexOf(needle, from);
    if (at < 0) break;
    const start = hay.origin[at] ?? -1;
    const end = hay.origin[at + needle.length] ?? -1;
    const whole = start >= 0 && end >= 0 && (!options.wholeWords || (!wordCharBefore(source, start) && !wordCharAt(source, end)));
    if (start < 0 || end < 0 || !whole) {
      from = at + 1;
      continue;
    }
    ranges.push({ start, end });
    from = at + needle.length;
  }
  return ranges;
}

export function textMatchesSearch(text: unknown, query: unknown, options: SearchOptions = {}): boolean {
  return searchTextRanges(text, query, { ...options, limit: 1 }).length > 0;
}

export interface ReplaceResult {
  text: string;
  count: number;
  ranges: TextRange[];
}

// The replacement is inserted as written: no "$&" patterns, no second search over it.
export function replaceTextSearch(text: unknown, query: unknown, replacement: unknown, options: SearchOptions = {}): ReplaceResult {
  const source = typeof text === 'string' ? text : String(text ?? '');
  const insert = typeof replacement === 'string' ? replacement : String(replacement ?? '');
  const ranges = searchTextRanges(source, query, options);
  let out = '';
  let last = 0;
  for (const range of ranges) {
    out += source.slice(last, range.start) + insert;
    last = range.end;
  }
  return { text: out + source.slice(last), count: ranges.length, ranges };
}

export interface SearchEntry {
  id?: string;
  text(): string;
  replace?(ranges: readonly TextRange[], replacement: string): void;
  setText?(text: string): void;
  select?(range: TextRange): void;
}

export interface SearchMatch {
  entryIndex: number;
  entry: SearchEntry;
  range: TextRange;
}

export interface SearchController {
  setQuery(query: string, options?: SearchOptions): void;
  findNext(): SearchMatch | null;
  findPrevious(): SearchMatch | null;
  replaceCurrent(replacement: string): SearchMatch | null;
  replaceAll(replacement: string): number;
  count(): number;
  readonly current: SearchMatch | null;
}

export function createSearchReplaceController(entries: () => readonly SearchEntry[], initial: SearchOptions = {}): SearchController {
  let query = '';
  let options: SearchOptions = { ...initial };
  let position = -1;
  let current: SearchMatch | null = null;

  const all = (): SearchMatch[] => {
    const list = entries();
    const { limit: _all, ...every } = options;
    return list.flatMap((entry, entryIndex) => searchTextRanges(entry.text(), query, every).map((range) => ({ entryIndex, entry, range })));
  };
  const step = (direction: 1 | -1): SearchMatch | null => {
    const matches = all();
    if (matches.length === 0) {
      position = -1;
      current = null;
      return null;
    }
    position = position < 0 ? (direction === 1 ? 0 : matches.length - 1) : (position + direction + matches.length) % matches.length;
    current = matches[position] ?? null;
    if (current) current.entry.select?.(current.range);
    return current;
  };
  const writeEntry = (entry: SearchEntry, ranges: readonly TextRange[], replacement: string): void => {
    if (entry.replace) {
      entry.replace(ranges, replacement);
      return;
    }
    if (!entry.setText) return;
    const text = entry.text();
    let out = '';
    let last = 0;
    for (const range of ranges) {
      out += text.slice(last, range.start) + replacement;
      last = range.end;
    }
    entry.setText(out + text.slice(last));
  };
  return {
    setQuery(next, nextOptions = {}) {
      const changed = next !== query || JSON.stringify(nextOptions) !== JSON.stringify(options);
      query = next;
      options = { ...nextOptions };
      if (changed) {
        position = -1;
        current = null;
      }
    },
    findNext: () => step(1),
    findPrevious: () => step(-1),
    replaceCurrent(replacement) {
      if (!current) return step(1);
      writeEntry(current.entry, [current.range], replacement);
      // The cursor stays before the replaced text, so that the next match is the one after it.
      position -= 1;
      current = null;
      return step(1);
    },
    replaceAll(replacement) {
      let count = 0;
      for (const entry of entries()) {
        const ranges = searchTextRanges(entry.text(), query, options);
        if (ranges.length === 0) continue;
        writeEntry(entry, ranges, replacement);
        count += ranges.length;
      }
      position = -1;
      current = null;
      return count;
    },
    count: () => all().length,
    get current() {
      return current;
    },
  };
}
