// The facade `TavroPlatform` (also `TavroSheetsPlatform`) through which other components use the
// platform without knowing whether the desktop host or the browser serves them: each operation
// calls the adapter's member, else a fallback member, else the browser's own means, else answers
// that it is unsupported.
import { publishService } from '../services/publish';
import { normalizeConfig, officePlatformCore, type PlatformConfig, type WebPrimitives } from './office-platform';

export const UNSUPPORTED = Object.freeze({ canceled: true as const, unsupported: true as const });

type Member = (...args: never[]) => unknown;
type Adapter = Record<string, unknown>;

// Operation → the adapter member it calls, then the names tried after it.
const MEMBERS: Readonly<Record<string, readonly string[]>> = {
  openFile: ['openWorkbook', 'openProject', 'openFile'],
  saveFile: ['saveWorkbook', 'saveProject', 'saveFile'],
  pickMedia: ['pickImage', 'pickMedia'],
  print: ['printHtml', 'print'],
  exportFile: ['exportPdf', 'exportFile'],
  openExternal: ['openExternal'],
};

function member(adapter: Adapter | null, names: readonly string[]): Member | null {
  for (const name of names) {
    const found = adapter?.[name];
    if (typeof found === 'function') return (found as Member).bind(adapter);
  }
  return null;
}

const call = (fn: Member | null, args: unknown[]): Promise<unknown> =>
  fn ? Promise.resolve((fn as (...a: unknown[]) => unknown)(...args)) : Promise.resolve({ ...UNSUPPORTED });

export interface FacadeOptions {
  adapter: Adapter | null;
  config: Record<string, unknown>;
  web: WebPrimitives | null;
  desktop: boolean;
}

export function createFacade(options: FacadeOptions) {
  const { adapter, web, desktop } = options;
  const config: PlatformConfig = normalizeConfig(options.config);
  const op = (name: string, fallback: Member | null) => {
    const found = member(adapter, MEMBERS[name] ?? [name]) ?? fallback;
    return { available: found !== null, run: (...args: unknown[]) => call(found, args) };
  };

  const openFile = op('openFile', web ? () => web.pickFile() : null);
  const saveFile = op('saveFile', web ? (payload: { name?: string; bytes?: BlobPart; text?: string; type?: string }) => web.download(payload.name ?? `untitled.${config.extension}`, payload.bytes ?? payload.text ?? '', payload.type ?? config.mime) : null);
  const pickMedia = op('pickMedia', web ? () => web.pickFile({ accept: 'image/*' }) : null);
  const print = op('print', web ? (payload: unknown) => web.print(payload) : null);
  const exportFile = op('exportFile', web ? (payload: unknown) => web.print(payload) : null);
  const openExternal = op('openExternal', web ? (url: string) => web.openExternal(url) : null);
  const saveAs = member(adapter, ['saveWorkbookAs', 'saveFileAs']);
  const saveFileAs = {
    available: saveAs !== null || saveFile.available,
    run: (payload: Record<string, unknown> = {}) => (saveAs ? call(saveAs, [payload]) : saveFile.run({ ...payload, saveAs: true })),
  };

  const adapterMember = (name: string) => member(adapter, [name]);
  const clipboard = {
    readText: () => call(adapterMember('clipboardReadText') ?? (web ? web.clipboard.readText : null), []),
    writeText: (text: string) => call(adapterMember('clipboardWriteText') ?? (web ? web.clipboard.writeText : null), [text]),
    readOffice: () => call(adapterMember('clipboardReadOffice') ?? (web ? web.clipboard.readOffice : null), []),
    writeOffice: (payload: unknown) => call(adapterMember('clipboardWriteOffice') ?? (web ? web.clipboard.writeOffice : null), [payload]),
  };
  const recovery = {
    write: (draft: unknown) => call(adapterMember('writeRecoveryDraft'), [draft]),
    read: () => call(adapterMember('promptRecoveryDraft'), []),
    remove: (id: string) => call(adapterMember('removeRecoveryDraft'), [id]),
  };
  const fonts = { list: () => call(adapterMember('listFonts') ?? (web ? web.fonts.list : null), []) };
  // The desktop's recent list is the host's (paths, most recent first); the page keeps its own.
  const hostRecent = adapterMember('listRecentWorkbooks');
  const recentFiles = {
    list: async () => {
      if (hostRecent) {
        const paths = await hostRecent();
        return Array.isArray(paths) ? paths.map((path) => ({ name: String(path).split(/[\\/]/).pop() ?? '', path: String(path) })) : [];
      }
      return web ? web.recentFiles.list() : [];
    },
    record: (entry: Record<string, unknown>) => call(adapterMember('recordRecentWorkbook') ?? (web ? web.recentFiles.record : null), [entry]),
    remove: (path: string) => call(web && !hostRecent ? web.recentFiles.remove : null, [path]),
  };
  const notifications = { show: (note: { title: string; body?: string }) => call(web ? web.notifications.show : null, [note]) };
  const suiteGet = adapterMember('suiteStorageGet');
  const suiteStorage = {
    get: (key: string) => (suiteGet && key === 'settings' ? call(suiteGet, [key]) : call(web ? web.suiteStorage.get : null, [key])),
    set: (key: string, value: unknown) =>
      key === 'settings' && adapterMember('suiteStorageSet') ? call(adapterMember('suiteStorageSet'), [key, value]) : call(web ? web.suiteStorage.set : null, [key, value]),
    delete: (key: string) =>
      key === 'settings' && adapterMember('suiteStorageDelete') ? call(adapterMember('suiteStorageDelete'), [key]) : call(web ? web.suiteStorage.delete : null, [key]),
  };
  const suiteRecentFiles = {
    list: () => call(web ? web.suiteRecentFiles.list : null, []),
    record: (entry: Record<string, unknown>) => call(web ? web.suiteRecentFiles.record : null, [entry]),
    remove: (path: string) => call(web ? web.suiteRecentFiles.remove : null, [path]),
  };
  const storage = {
    get: (key: string) => call(web ? web.storage.get : null, [key]),
    set: (key: string, value: unknown) => call(web ? web.storage.set : null, [key, value]),
    delete: (key: string) => call(web ? web.storage.delete : null, [key]),
  };
  const hasFileSystemAccess = web !== null && typeof Reflect.get(globalThis, 'showSaveFilePicker') === 'function';

  return {
    mode: desktop ? ('desktop' as const) : ('web' as const),
    config,
    formats: [...config.supportedFormats],
    primaryFormat: config.primaryFormat,
    capabilities: {
      fileOpen: openFile.available,
      fileSave: saveFile.available,
      fileSaveAs: saveFileAs.available,
      mediaPicker: pickMedia.available,
      clipboardRead: adapterMember('clipboardReadText') !== null || web !== null,
      clipboardWrite: adapterMember('clipboardWriteText') !== null || web !== null,
      recovery: adapterMember('writeRecoveryDraft') !== null,
      print: print.available,
      export: exportFile.available,
      fonts: adapterMember('listFonts') !== null || web !== null,
      recentFiles: hostRecent !== null || web !== null,
      notifications: web !== null,
      externalOpen: openExternal.available,
      fileSystemAccess: hasFileSystemAccess,
      suiteStorage: suiteGet !== null || web !== null,
      suiteRecentFiles: web !== null,
      suiteNotifications: web !== null,
      suiteIntents: false,
    },
    openFile: openFile.run,
    saveFile: saveFile.run,
    saveFileAs: saveFileAs.run,
    pickMedia: pickMedia.run,
    print: print.run,
    exportFile: exportFile.run,
    openExternal: openExternal.run,
    clipboard,
    recovery,
    fonts,
    recentFiles,
    notifications,
    suiteStorage,
    suiteRecentFiles,
    suiteNotifications: notifications,
    // Requests between windows go through the suite services' own channel.
    suiteIntents: null,
    storage,
  };
}

export type PlatformFacade = ReturnType<typeof createFacade>;

// Publishes the facade under both its names and marks the document with the mode.
export function installFacade(win: Window, options: { adapter: Adapter | null; config: Record<string, unknown>; desktop: boolean }): PlatformFacade {
  const existing = Reflect.get(win, 'TavroPlatform') as PlatformFacade | undefined;
  if (existing) return existing;
  const web = officePlatformCore.createWebPrimitives(win, options.config);
  const facade = createFacade({ ...options, web });
  const scope = win as unknown as typeof globalThis;
  const published = publishService('TavroPlatform', facade, scope) as unknown as PlatformFacade;
  Object.defineProperty(win, 'TavroSheetsPlatform', { value: published, enumerable: true, writable: false, configurable: false });
  win.document.documentElement.dataset['platform'] = facade.mode;
  return published;
}
