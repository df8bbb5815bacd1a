// The web page's recent list and its cache of recently opened or saved packages. A cached
// package is keyed by the identity of its file (the file handle, or an id given to a file
// without one), never by its name: two different files called "marks.tcalc" must not share
// an entry. The cache holds at most a few packages and a fixed number of bytes, and a cache
// that fails never fails the save or open it accompanies.
import type { KeyValueStore } from './key-value-store';
import { bytesBase64 } from './base64-chunks';
import { appKey } from './key-value-store';

export const MAX_CACHED_PACKAGES = 5;
export const MAX_CACHED_BYTES = 16 * 1024 * 1024;
const MAX_RECENT = 20;
const INDEX_KEY = 'study-recent-payload-index';
const PAYLOAD_KEY = 'study-recent-payload:';
const RECENT_KEY = 'recent-files';

export interface RecentRow {
  name: string;
  path: string;
  format: string;
  appId: string;
  lastOpenedAt: string;
}

interface IndexRow {
  id: string;
  size: number;
  updatedAt: string;
}

export interface CachedPackage {
  version: 1;
  name: string;
  format: 'tcalc';
  mime: string;
  updatedAt: string;
  base64: string;
}

// Identities of file handles for this page's life: a handle the page has seen keeps its id;
// another handle for the same file (asked through isSameEntry) gets the same id.
export class FileIdentities {
  readonly #known: Array<{ handle: object; id: string }> = [];
  readonly #newId: () => string;

  constructor(newId: () => string = () => globalThis.crypto.randomUUID()) {
    this.#newId = newId;
  }

  async idOf(handle: object | null): Promise<string> {
    if (handle === null) return this.#newId();
    for (const entry of this.#known) {
      if (entry.handle === handle) return entry.id;
      const same = Reflect.get(handle, 'isSameEntry');
      if (typeof same === 'function') {
        try {
          if (await (same as (other: object) => Promise<boolean>).call(handle, entry.handle)) return entry.id;
        } catch {
          // Not comparable: a different file.
        }
      }
    }
    const id = this.#newId();
    this.#known.push({ handle, id });
    return id;
  }
}

export class RecentPackages {
  readonly #store: KeyValueStore;
  readonly #appId: string;
  readonly #now: () => Date;

  constructor(store: KeyValueStore, appId: string, now: () => Date = () => new Date()) {
    this.#store = store;
    this.#appId = appId;
    this.#now = now;
  }

  async list(): Promise<RecentRow[]> {
    try {
      const rows = await this.#store.get(appKey(this.#appId, RECENT_KEY));
      return Array.isArray(rows) ? (rows as RecentRow[]) : [];
    } catch {
      return [];
    }
  }

  // Records a file in the recent list and caches its package; never throws. The package is
  // given as bytes when its Base64 text has not been made yet: a package too large to keep is
  // then never encoded on the page at all.
  async remember(id: string, name: string, payload: string | Uint8Array, mime: string): Promise<void> {
    const now = this.#now().toISOString();
    try {
      const rows = (await this.list()).filter((row) => row.path !== id);
      rows.unshift({ name, path: id, format: 'tcalc', appId: this.#appId, lastOpenedAt: now });
      await this.#store.set(appKey(this.#appId, RECENT_KEY), rows.slice(0, MAX_RECENT));
    } catch (error) {
      console.warn('[Tavro Calculate] could not record the recent file', error);
    }
    try {
      const base64 = typeof payload === 'string' ? payload : Math.ceil(payload.length / 3) * 4 > MAX_CACHED_BYTES ? null : bytesBase64(payload);
      if (base64 === null) await this.#forget(id);
      else await this.#cache(id, { version: 1, name, format: 'tcalc', mime, updatedAt: now, base64 });
    } catch (error) {
      console.warn('[Tavro Calculate] could not cache the package', error);
    }
  }

  async cached(id: string): Promise<CachedPackage | null> {
    try {
      const value = await this.#store.get(appKey(this.#appId, PAYLOAD_KEY + encodeURIComponent(id)));
      return value && typeof value === 'object' ? (value as CachedPackage) : null;
    } catch {
      return null;
    }
  }

  // Drops the cached copy of a file, keeping the others.
  async #forget(id: string): Promise<void> {
    const indexKey = appKey(this.#appId, INDEX_KEY);
    const stored = await this.#store.get(indexKey);
    await this.#store.delete(appKey(this.#appId, PAYLOAD_KEY + encodeURIComponent(id)));
    await this.#store.set(indexKey, (Array.isArray(stored) ? (stored as IndexRow[]) : []).filter((row) => row.id !== id));
  }

  async #cache(id: string, entry: CachedPackage): Promise<void> {
    const indexKey = appKey(this.#appId, INDEX_KEY);
    const stored = await this.#store.get(indexKey);
    let index = (Array.isArray(stored) ? (stored as IndexRow[]) : []).filter((row) => row.id !== id);
    const size = entry.base64.length;
    const evict = async (rows: IndexRow[]) => {
      for (const row of rows) await this.#store.delete(appKey(this.#appId, PAYLOAD_KEY + encodeURIComponent(row.id)));
    };
    if (size > MAX_CACHED_BYTES) {
      // Too large to keep: drop any older copy of this file, keep the rest.
      await this.#forget(id);
      return;
    }
    index.unshift({ id, size, updatedAt: entry.updatedAt });
    let total = 0;
    const kept: IndexRow[] = [];
    const dropped: IndexRow[] = [];
    for (const row of index) {
      if (kept.length < MAX_CACHED_PACKAGES && total + row.size <= MAX_CACHED_BYTES) {
        kept.push(row);
        total += row.size;
      } else dropped.push(row);
    }
    index = kept;
    await evict(dropped);
    await this.#store.set(appKey(this.#appId, PAYLOAD_KEY + encodeURIComponent(id)), entry);
    await this.#store.set(indexKey, index);
  }
}
