// The suite services of the running application: shared settings, recent files, requests
// between windows, notifications and version checks, over what the platform offers.
import { appById, appForFile, availableApps, CATALOG, catalogById, fileByExtension, FILE_TYPES, type AppEntry } from './catalog';
import { createIntents, INTENT_CHANNEL, INTENT_EVENT, type NativeIntents } from './intents';
import { filterRecent, normalizeRecent, type RecentOptions } from './recent';
import { createSettingsStore, SETTINGS_CHANGED, SUITE_DEFAULTS, type SuiteStorage } from './settings-store';
import { compareVersions, evaluateManifest } from './versions';

export const VERSION = '0.74.0';
export const SUITE_ID = 'tavro-study';
export const STATE_VERSION = 1;
export const SETTINGS_CHANNEL = 'tavro-study-suite-settings-v1';

export interface SuitePlatform {
  suiteStorage?: SuiteStorage;
  storage?: SuiteStorage;
  suiteRecentFiles?: { list(): Promise<unknown[]>; record(entry: unknown): Promise<unknown>; remove(path: string): Promise<unknown> };
  recentFiles?: SuitePlatform['suiteRecentFiles'];
  suiteNotifications?: { show(note: { title: string; body: string }): Promise<unknown> };
  notifications?: SuitePlatform['suiteNotifications'];
  suiteIntents?: NativeIntents;
  name?: string;
}

export function createSuiteServices(win: Window, platform: SuitePlatform | null | undefined, config: { appId: string; version: string }) {
  if (!platform) throw new Error('TavroPlatform is required for Suite Services.');
  const storage = platform.suiteStorage ?? platform.storage ?? null;
  const known = appById(config.appId);
  const app: AppEntry =
    known ??
    Object.freeze({ id: config.appId, product: config.appId, name: platform.name ?? config.appId, kind: 'spreadsheet', primaryFormat: '', formats: [], associationFormats: [], status: 'available', directory: '', icon: '', executable: { win: '', linux: '' } });
  const channel = (name: string): BroadcastChannel | null => {
    try {
      const Channel = Reflect.get(win, 'BroadcastChannel') as typeof BroadcastChannel | undefined;
      return typeof Channel === 'function' ? new Channel(name) : null;
    } catch {
      return null;
    }
  };
  const settingsChannel = channel(SETTINGS_CHANNEL);
  const locks = (win.navigator as Navigator & { locks?: LockManager }).locks ?? null;
  const settings = createSettingsStore({
    storage,
    locks: locks ? { request: (name, job) => locks.request(name, job) } : null,
    changed: (key, value) => {
      win.dispatchEvent(new CustomEvent(SETTINGS_CHANGED, { detail: { key, value } }));
      try {
        settingsChannel?.postMessage({ key, value });
      } catch {
        // Other windows re-read on their next load.
      }
    },
  });
  // Another window changed a setting: tell this page, so it applies the change live.
  settingsChannel?.addEventListener('message', (event: MessageEvent) => {
    const data = event.data as { key?: unknown; value?: unknown } | null;
    if (data && typeof data.key === 'string') {
      win.dispatchEvent(new CustomEvent(SETTINGS_CHANGED, { detail: { key: data.key, value: data.value, remote: true } }));
    }
  });
  const intents = createIntents({
    appId: app.id,
    storage,
    native: platform.suiteIntents ?? null,
    channel: channel(INTENT_CHANNEL),
    locks: locks ? { request: (name, job) => locks.request(name, job) } : null,
    dispatch: (intent) => win.dispatchEvent(new CustomEvent(INTENT_EVENT, { detail: intent })),
  });
  const recentFiles = platform.suiteRecentFiles ?? platform.recentFiles ?? null;
  const notes = platform.suiteNotifications ?? platform.notifications ?? null;

  return Object.freeze({
    app,
    registry: Object.freeze({ catalog: CATALOG, fileTypes: FILE_TYPES, catalogById, appById, availableApps, fileByExtension, appForFile, currentApp: app }),
    settings: Object.freeze(settings),
    recent: Object.freeze({
      list: async (options: RecentOptions = {}) => {
        let entries: unknown[] = [];
        try {
          entries = recentFiles ? await recentFiles.list() : [];
        } catch {
          entries = [];
        }
        const limit = Number(await settings.get('recent.limit', 30));
        return filterRecent(Array.isArray(entries) ? entries : [], app.id, options, limit);
      },
      record: async (entry: unknown) => {
        const normal = normalizeRecent(entry, app.id);
        if (!normal || !recentFiles) return null;
        await recentFiles.record(normal);
        return normal;
      },
      remove: async (path: string) => (recentFiles ? recentFiles.remove(String(path)) : null),
    }),
    intents: Object.freeze({ create: intents.create, validate: intents.validate, send: intents.send, consumePending: intents.consumePending, on: intents.on }),
    notifications: Object.freeze({
      show: async (note: { title?: string; body?: string }) => {
        const record = { title: note.title || app.name, body: String(note.body ?? '') };
        try {
          if (notes) return { shown: true, ...(await notes.show(record) as object) };
        } catch {
          return { shown: false, unsupported: true };
        }
        return { shown: false, unsupported: true };
      },
    }),
    updates: Object.freeze({
      current: () => ({ suite: VERSION, runtime: SUITE_ID, appId: app.id, appVersion: config.version }),
      compareVersions,
      evaluateManifest: (manifest: unknown) => evaluateManifest(manifest, { appId: app.id, product: app.product, version: config.version }),
    }),
    defaults: SUITE_DEFAULTS,
    dispose: () => {
      intents.dispose();
      settingsChannel?.close();
    },
  });
}

export type SuiteServices = ReturnType<typeof createSuiteServices>;
