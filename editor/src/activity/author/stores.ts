// Where the author keeps its work: media bytes in the media store the runtime reads too, and the
// draft in a database of its own (a draft with embedded media outgrows local storage).
import type { MediaBlob } from '../runtime/media';
import { done as request, finished as committed } from '../runtime/store';

export interface MediaStore {
  put(id: string, mime: string, blob: Blob): Promise<void>;
  get(id: string): Promise<MediaBlob | null>;
  remove(id: string): Promise<void>;
}

export interface DraftStore {
  read(): Promise<unknown>;
  write(definition: unknown): Promise<void>;
}

export class StoreUnavailable extends Error {
  override readonly name = 'StoreUnavailable';
}

const MEDIA_DB = 'tavro.calculate.activity.author';
const DRAFT_DB = 'tavro.calculate.activity.author.drafts';
export const DRAFT_KEY = 'tavro.activity.author.draft.v1';
export const PREVIEW_KEY = 'tavro.activity.author.preview.v1';
// The teacher's open workbook while a preview runs in its place.
export const WORKBOOK_STASH_KEY = 'tavro.activity.author.workbook.v1';

function opener(factory: IDBFactory | undefined, name: string, store: string, keyPath: string): () => Promise<IDBDatabase> {
  let db: Promise<IDBDatabase> | null = null;
  return () => {
    if (!factory) return Promise.reject(new StoreUnavailable('IndexedDB nije dostupan.'));
    db ??= new Promise<IDBDatabase>((resolve, reject) => {
      let open: IDBOpenDBRequest;
      try {
        open = factory.open(name, 1);
      } catch {
        reject(new StoreUnavailable('IndexedDB nije dostupan.'));
        return;
      }
      open.onupgradeneeded = () => {
        if (!open.result.objectStoreNames.contains(store)) open.result.createObjectStore(store, { keyPath });
      };
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(new StoreUnavailable('Nije moguće otvoriti Media Library.'));
      open.onblocked = () => reject(new StoreUnavailable('Nije moguće otvoriti Media Library.'));
    }).catch((error: unknown) => {
      // A later attempt may succeed (another tab released the database).
      db = null;
      throw error;
    });
    return db;
  };
}

export function indexedMediaStore(factory: IDBFactory | undefined): MediaStore {
  const open = opener(factory, MEDIA_DB, 'media', 'id');
  return {
    async put(id, mime, blob) {
      const tx = (await open()).transaction('media', 'readwrite');
      tx.objectStore('media').put({ id, mime, blob, updatedAt: new Date().toISOString() });
      await committed(tx);
    },
    async get(id) {
      const row = (await request((await open()).transaction('media', 'readonly').objectStore('media').get(id))) as { mime?: unknown; blob?: unknown } | undefined;
      return row && row.blob instanceof Blob ? { mime: String(row.mime ?? row.blob.type ?? ''), blob: row.blob } : null;
    },
    async remove(id) {
      const tx = (await open()).transaction('media', 'readwrite');
      tx.objectStore('media').delete(id);
      await committed(tx);
    },
  };
}

export function indexedDraftStore(factory: IDBFactory | undefined): DraftStore {
  const open = opener(factory, DRAFT_DB, 'drafts', 'key');
  return {
    async read() {
      const row = (await request((await open()).transaction('drafts', 'readonly').objectStore('drafts').get(DRAFT_KEY))) as { definition?: unknown } | undefined;
      return row?.definition ?? null;
    },
    async write(definition) {
      const tx = (await open()).transaction('drafts', 'readwrite');
      tx.objectStore('drafts').put({ key: DRAFT_KEY, definition, savedAt: new Date().toISOString() });
      await committed(tx);
    },
  };
}

// For tests: the same contracts in memory, able to fail on demand.
export class MemoryMediaStore implements MediaStore {
  readonly rows = new Map<string, MediaBlob>();
  fail = false;
  async put(id: string, mime: string, blob: Blob): Promise<void> {
    if (this.fail) throw new StoreUnavailable('Nije moguće otvoriti Media Library.');
    this.rows.set(id, { mime, blob });
  }
  async get(id: string): Promise<MediaBlob | null> {
    if (this.fail) throw new StoreUnavailable('Nije moguće otvoriti Media Library.');
    return this.rows.get(id) ?? null;
  }
  async remove(id: string): Promise<void> {
    this.rows.delete(id);
  }
}

// Draft saving is debounced: many edits in a burst make one write; `flush` writes now and
// reports the outcome, so the panel can show a failure.
export class DraftSaver {
  readonly #store: DraftStore;
  readonly #delay: number;
  readonly #timers: { set(fn: () => void, ms: number): unknown; clear(handle: unknown): void };
  readonly #onResult: (error: unknown) => void;
  #pending: (() => unknown) | null = null;
  #timer: unknown = null;
  #writing: Promise<void> = Promise.resolve();

  constructor(store: DraftStore, delay: number, timers: { set(fn: () => void, ms: number): unknown; clear(handle: unknown): void }, onResult: (error: unknown) => void) {
    this.#store = store;
    this.#delay = delay;
    this.#timers = timers;
    this.#onResult = onResult;
  }

  schedule(snapshot: () => unknown): void {
    this.#pending = snapshot;
    if (this.#timer !== null) this.#timers.clear(this.#timer);
    this.#timer = this.#timers.set(() => {
      this.#timer = null;
      void this.flush().catch(() => undefined);
    }, this.#delay);
  }

  // Writes the latest snapshot (or the given one) now; rejects with the store's error.
  flush(snapshot?: () => unknown): Promise<void> {
    if (snapshot) this.#pending = snapshot;
    if (this.#timer !== null) {
      this.#timers.clear(this.#timer);
      this.#timer = null;
    }
    const take = this.#pending;
    this.#pending = null;
    const write = this.#writing.then(async () => {
      if (!take) return;
      try {
        await this.#store.write(take());
        this.#onResult(null);
      } catch (error) {
        this.#onResult(error);
        throw error;
      }
    });
    this.#writing = write.catch(() => undefined);
    return write;
  }
}
