// Installs the suite services over the page's platform adapter: its suite storage on the desktop,
// the browser's key-value store on the plain page; a recent list in suite storage when the
// platform keeps none; notifications as the editor's toasts.
import { browserStore, STORAGE_NAMESPACE, type KeyValueStore } from '../platform/key-value-store';
import { publishService } from '../services/publish';
import { normalizeRecent } from './recent';
import type { SuiteStorage } from './settings-store';
import { createSuiteServices, SUITE_ID, type SuitePlatform, type SuiteServices } from './suite-services';

const RECENT_KEY = 'recent:v1';
const RECENT_LIMIT = 100;

interface AdapterStorage {
  suiteStorageGet?(key: string): Promise<unknown>;
  suiteStorageSet?(key: string, value: unknown): Promise<unknown>;
  suiteStorageDelete?(key: string): Promise<unknown>;
}

function pageStorage(store: KeyValueStore): SuiteStorage {
  const key = (name: string) => `${STORAGE_NAMESPACE}:suite:${name}`;
  return {
    get: (name) => store.get(key(name)),
    set: async (name, value) => {
      await store.set(key(name), value);
      return true;
    },
    delete: async (name) => {
      await store.delete(key(name));
      return true;
    },
  };
}

// The host keeps only "settings"; everything else the suite stores lives in the page's store.
export function suiteStorageFor(win: Window, adapter: unknown): SuiteStorage {
  const a = (adapter ?? {}) as AdapterStorage;
  const local = pageStorage(browserStore(win));
  if (typeof a.suiteStorageGet !== 'function' || typeof a.suiteStorageSet !== 'function') return local;
  return {
    get: (name) => (name === 'settings' ? a.suiteStorageGet!(name) : local.get(name)),
    set: async (name, value) => (name === 'settings' ? (await a.suiteStorageSet!(name, value)) !== false : local.set(name, value)),
    delete: async (name) => (name === 'settings' && a.suiteStorageDelete ? (await a.suiteStorageDelete(name)) !== false : local.delete(name)),
  };
}

function storedRecent(storage: SuiteStorage): NonNullable<SuitePlatform['suiteRecentFiles']> {
  let queue: Promise<unknown> = Promise.resolve();
  const read = async (): Promise<unknown[]> => {
    const value = await storage.get(RECENT_KEY).catch(() => null);
    return Array.isArray(value) ? value : [];
  };
  const edit = (change: (list: unknown[]) => unknown[]) => {
    const run = queue.then(async () => {
      await storage.set(RECENT_KEY, change(await read()).slice(0, RECENT_LIMIT));
      return true;
    });
    queue = run.catch(() => undefined);
    return run;
  };
  const pathOf = (entry: unknown) => normalizeRecent(entry, '')?.path ?? '';
  return {
    list: read,
    record: (entry) => edit((list) => [entry, ...list.filter((e) => pathOf(e) !== pathOf(entry))]),
    remove: (path) => edit((list) => list.filter((e) => pathOf(e) !== path)),
  };
}

export function installSuite(win: Window, options: { adapter: unknown; appId: string; version: string; toast?: (message: string) => void }): SuiteServices {
  const existing = Reflect.get(win, 'TavroSuite') as SuiteServices | undefined;
  if (existing) return existing;
  const storage = suiteStorageFor(win, options.adapter);
  const toast = options.toast;
  const services = createSuiteServices(
    win,
    {
      suiteStorage: storage,
      suiteRecentFiles: storedRecent(storage),
      ...(toast ? { suiteNotifications: { show: async (note: { title: string; body: string }) => (toast(note.body ? `${note.title}: ${note.body}` : note.title), {}) } } : {}),
      name: 'Tavro Calculate',
    },
    { appId: options.appId, version: options.version },
  );
  publishService('TavroSuite', services, win as unknown as typeof globalThis);
  win.document.documentElement.dataset['suite'] = SUITE_ID;
  return services;
}
