// The suite's shared settings: one record under the storage key "settings", read merged over
// the defaults. Writes are chained on one queue and, where the browser offers it, held under a
// named lock across windows; each write re-reads the stored record and changes only its own
// keys, so two windows writing different keys never overwrite each other.
export interface SuiteStorage {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<boolean | void>;
  delete(key: string): Promise<boolean | void>;
}

export type Rec = Record<string, unknown>;
export const SETTINGS_KEY = 'settings';
export const SETTINGS_CHANGED = 'tavro:suite-settings-changed';
const LOCK_NAME = 'tavro-study-suite-settings';
const FORBIDDEN = new Set(['__proto__', 'prototype', 'constructor']);

export const SUITE_DEFAULTS = Object.freeze({
  ui: { appearance: 'system', language: 'system', scale: 100, defaultSheetZoom: 100, measurementUnit: 'in' },
  user: { name: '', initials: '', organization: '', email: '' },
  fonts: { disabled: [] as string[] },
  files: { autosaveRecovery: true, autosaveIntervalSeconds: 30, defaultWorkbookFormat: 'tcalc' },
  updates: { channel: 'stable', autoCheck: true },
  recent: { limit: 30 },
});

export const isRec = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const clone = <T>(value: T): T => (value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T));

export function settingPath(key: unknown): string[] {
  const text = typeof key === 'string' ? key.replace(/^\.+|\.+$/g, '') : '';
  const segments = text.split('.');
  if (text.length < 1 || text.length > 160 || segments.some((s) => s === '' || FORBIDDEN.has(s))) {
    throw new Error('Invalid suite setting key.');
  }
  return segments;
}

export function mergeOver(base: unknown, over: unknown): unknown {
  if (!isRec(base) || !isRec(over)) return over === undefined ? clone(base) : clone(over);
  const out: Rec = clone(base);
  for (const [key, value] of Object.entries(over)) {
    if (FORBIDDEN.has(key)) continue;
    out[key] = key in out ? mergeOver(out[key], value) : clone(value);
  }
  return out;
}

function setAt(record: Rec, path: string[], value: unknown): void {
  let node = record;
  for (const segment of path.slice(0, -1)) {
    if (!isRec(node[segment])) node[segment] = {};
    node = node[segment] as Rec;
  }
  node[path[path.length - 1]!] = clone(value);
}

function deleteAt(record: Rec, path: string[]): void {
  let node: unknown = record;
  for (const segment of path.slice(0, -1)) {
    node = isRec(node) ? node[segment] : undefined;
  }
  if (isRec(node)) delete node[path[path.length - 1]!];
}

function getAt(record: unknown, path: string[]): unknown {
  let node = record;
  for (const segment of path) node = isRec(node) && Object.hasOwn(node, segment) ? node[segment] : undefined;
  return node;
}

type Change = { path: string[]; key: string; value: unknown; remove?: boolean };

export interface SettingsStoreOptions {
  storage: SuiteStorage | null;
  defaults?: Rec;
  // Cross-window exclusion (the Web Locks API where present).
  locks?: { request(name: string, callback: () => Promise<unknown>): Promise<unknown> } | null;
  // Told after each stored change, with the keys (the page event and the other windows).
  changed?: (key: string, value: unknown) => void;
}

export function createSettingsStore(options: SettingsStoreOptions) {
  const defaults = options.defaults ?? (SUITE_DEFAULTS as unknown as Rec);
  let queue: Promise<unknown> = Promise.resolve();

  const readStored = async (): Promise<Rec> => {
    if (!options.storage) return {};
    try {
      const value = await options.storage.get(SETTINGS_KEY);
      return isRec(value) ? value : {};
    } catch {
      return {};
    }
  };

  const exclusive = <T>(job: () => Promise<T>): Promise<T> => {
    const locks = options.locks;
    if (!locks) return job();
    return locks.request(LOCK_NAME, job) as Promise<T>;
  };

  const write = (changes: Change[]): Promise<boolean> => {
    const run = queue.then(() =>
      exclusive(async () => {
        if (!options.storage) return false;
        const stored = await readStored();
        for (const change of changes) {
          if (change.remove) deleteAt(stored, change.path);
          else setAt(stored, change.path, change.value);
        }
        let ok: boolean | void;
        try {
          ok = await options.storage.set(SETTINGS_KEY, stored);
        } catch {
          ok = false;
        }
        if (ok === false) return false;
        for (const change of changes) {
          try {
            options.changed?.(change.key, change.remove ? undefined : clone(change.value));
          } catch {
            // A listener's fault is not the write's.
          }
        }
        return true;
      }),
    );
    queue = run.catch(() => undefined);
    return run;
  };

  const all = async (): Promise<Rec> => {
    await queue;
    return mergeOver(defaults, await readStored()) as Rec;
  };

  return {
    defaults: () => clone(defaults),
    all,
    get: async (key: string, fallback?: unknown) => {
      const path = settingPath(key);
      const value = getAt(await all(), path);
      return value === undefined ? fallback : value;
    },
    set: (key: string, value: unknown) => {
      const path = settingPath(key);
      return write([{ path, key: path.join('.'), value }]);
    },
    update: (groups: Rec) => {
      const changes: Change[] = [];
      for (const [group, values] of Object.entries(isRec(groups) ? groups : {})) {
        if (isRec(values)) {
          for (const [key, value] of Object.entries(values)) {
            const path = settingPath(`${group}.${key}`);
            changes.push({ path, key: path.join('.'), value });
          }
        } else {
          const path = settingPath(group);
          changes.push({ path, key: path.join('.'), value: values });
        }
      }
      return write(changes);
    },
    delete: (key: string) => {
      const path = settingPath(key);
      return write([{ path, key: path.join('.'), value: undefined, remove: true }]);
    },
    reset: async () => {
      await queue;
      try {
        await options.storage?.delete(SETTINGS_KEY);
      } catch {
        // Unavailable storage reads as defaults anyway.
      }
      return clone(defaults);
    },
  };
}

export type SettingsStore = ReturnType<typeof createSettingsStore>;
