// The key-value store of the platform when running without the host: the object database
// "tavro-study-platform" (store "kv"), or local storage with the same keys when the database
// is unavailable.
export interface KeyValueStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
}

export const STORAGE_NAMESPACE = 'tavro-study';

export function appKey(appId: string, key: string): string {
  return `${STORAGE_NAMESPACE}:platform:${appId}:${key}`;
}

export function memoryStore(): KeyValueStore & { readonly data: Map<string, unknown> } {
  const data = new Map<string, unknown>();
  return {
    data,
    get: async (key) => (data.has(key) ? structuredClone(data.get(key)) : null),
    set: async (key, value) => {
      data.set(key, structuredClone(value));
    },
    delete: async (key) => {
      data.delete(key);
    },
  };
}

function localStore(storage: Storage): KeyValueStore {
  return {
    get: async (key) => {
      const text = storage.getItem(key);
      return text === null ? null : (JSON.parse(text) as unknown);
    },
    set: async (key, value) => storage.setItem(key, JSON.stringify(value)),
    delete: async (key) => storage.removeItem(key),
  };
}

function databaseStore(factory: IDBFactory): KeyValueStore {
  let opening: Promise<IDBDatabase> | null = null;
  const open = (): Promise<IDBDatabase> =>
    (opening ??= new Promise((resolve, reject) => {
      const request = factory.open(`${STORAGE_NAMESPACE}-platform`, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('kv');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => {
        opening = null;
        reject(request.error ?? new Error('IndexedDB failed'));
      };
    }));
  const run = async <T>(mode: IDBTransactionMode, act: (store: IDBObjectStore) => IDBRequest): Promise<T> => {
    const db = await open();
    return new Promise<T>((resolve, reject) => {
      const tx = db.transaction('kv', mode);
      const request = act(tx.objectStore('kv'));
      tx.oncomplete = () => resolve(request.result as T);
      tx.onerror = () => reject(tx.error ?? new Error('IndexedDB failed'));
      tx.onabort = () => reject(tx.error ?? new Error('IndexedDB aborted'));
    });
  };
  return {
    get: async (key) => (await run<unknown>('readonly', (s) => s.get(key))) ?? null,
    set: async (key, value) => {
      await run('readwrite', (s) => s.put(value, key));
    },
    delete: async (key) => {
      await run('readwrite', (s) => s.delete(key));
    },
  };
}

export function browserStore(scope: { indexedDB?: IDBFactory; localStorage?: Storage }): KeyValueStore {
  let storage: Storage | null = null;
  try {
    storage = scope.localStorage ?? null;
  } catch {
    storage = null;
  }
  const fallback = storage ? localStore(storage) : memoryStore();
  if (!scope.indexedDB) return fallback;
  const db = databaseStore(scope.indexedDB);
  // A database that fails (private windows, blocked storage) hands over to local storage.
  let failed = false;
  const pick = async <T>(act: (store: KeyValueStore) => Promise<T>): Promise<T> => {
    if (!failed) {
      try {
        return await act(db);
      } catch {
        failed = true;
      }
    }
    return act(fallback);
  };
  return {
    get: (key) => pick((s) => s.get(key)),
    set: (key, value) => pick((s) => s.set(key, value)),
    delete: (key) => pick((s) => s.delete(key)),
  };
}
