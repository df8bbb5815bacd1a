// The user's fill lists, kept per machine in local storage. The fill itself (and the built-in
// weekday and month lists) is the core's; this only cleans, loads and stores the user's lists.
import type { CustomFillList } from '../../../engine/commands/range-edits';

export const STORAGE_KEY = 'tavroCalculate.customFillLists.v1';
export const MAX_LISTS = 100;
export const MAX_ENTRIES = 100;
export const MAX_ENTRY_LENGTH = 100;
export const MAX_NAME_LENGTH = 80;

export interface StoredList extends CustomFillList {
  id: string;
  builtin: boolean;
}

// 2 to 100 trimmed, non-empty entries of at most 100 characters, unique without regard to
// case; null otherwise.
export function normalizeEntries(entries: readonly unknown[]): string[] | null {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const raw of entries) {
    if (typeof raw !== 'string') return null;
    const entry = raw.trim();
    if (entry === '') continue;
    if (entry.length > MAX_ENTRY_LENGTH) return null;
    const key = entry.toLocaleLowerCase();
    if (seen.has(key)) return null;
    seen.add(key);
    out.push(entry);
  }
  return out.length >= 2 && out.length <= MAX_ENTRIES ? out : null;
}

export function listName(entries: readonly string[]): string {
  return entries.slice(0, 3).join(' · ').slice(0, MAX_NAME_LENGTH);
}

// The stored lists; invalid records are dropped, a missing or unreadable value means none.
export function loadLists(storage: Pick<Storage, 'getItem'> | null): StoredList[] {
  let raw: unknown;
  try {
    const text = storage?.getItem(STORAGE_KEY);
    if (!text) return [];
    raw = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(raw)) return [];
  const out: StoredList[] = [];
  for (const record of raw.slice(0, MAX_LISTS)) {
    if (typeof record !== 'object' || record === null || !Array.isArray((record as { entries?: unknown }).entries)) continue;
    const entries = normalizeEntries((record as { entries: unknown[] }).entries);
    if (!entries) continue;
    const name = (record as { name?: unknown }).name;
    out.push({
      id: `custom:${out.length}`,
      name: typeof name === 'string' && name.trim() ? name.trim().slice(0, MAX_NAME_LENGTH) : listName(entries),
      entries,
      builtin: false,
    });
  }
  return out;
}

export function saveLists(storage: Pick<Storage, 'setItem'> | null, lists: readonly CustomFillList[]): boolean {
  if (!storage) return false;
  try {
    storage.setItem(STORAGE_KEY, JSON.stringify(lists.slice(0, MAX_LISTS).map((l) => ({ name: l.name, entries: l.entries }))));
    return true;
  } catch {
    return false;
  }
}
