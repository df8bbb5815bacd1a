// The platform core `TavroOfficePlatform`: the configuration of the application, the file-name
// and media-type rules, byte conversions, and the browser's own means (file pickers, downloads,
// the key-value stores, clipboard, fonts, recent lists, notifications, links, printing) for
// whatever the installed adapter does not offer.
import { base64Bytes, bytesBase64 } from './base64-chunks';
import { browserStore, type KeyValueStore } from './key-value-store';
import { printHtml } from './print-frame';
import type { RecentRow } from './recent-packages';
import { download, openInNewWindow, pickFile, safeBase } from './web-files';

export const PLATFORM_VERSION = '1.4.0';

export interface PlatformConfig {
  appName: string;
  appId: string;
  projectType: string;
  extension: string;
  mime: string;
  storageNamespace: string;
  supportedFormats: string[];
  primaryFormat: string;
}

const DEFAULTS = {
  appName: 'Tavro',
  appId: 'tavro-app',
  projectType: 'project',
  extension: 'json',
  mime: 'application/json',
  storageNamespace: 'tavro-study',
};

const text = (value: unknown, fallback: string): string => (typeof value === 'string' && value.trim() ? value.trim() : fallback);
const extOf = (value: unknown): string => String(value ?? '').trim().replace(/^\./, '').toLowerCase();

export function normalizeConfig(config: Record<string, unknown> = {}): PlatformConfig {
  const extension = extOf(config['extension']) || DEFAULTS.extension;
  const listed = Array.isArray(config['supportedFormats']) ? config['supportedFormats'] : Array.isArray(config['formats']) ? config['formats'] : [];
  const primary = extOf(config['primaryFormat']) || extension;
  const formats = [primary, ...listed.map(extOf)].filter((f, i, all) => f !== '' && all.indexOf(f) === i);
  return {
    appName: text(config['appName'], DEFAULTS.appName),
    appId: text(config['appId'], DEFAULTS.appId),
    projectType: text(config['projectType'], DEFAULTS.projectType),
    extension,
    mime: text(config['mime'], DEFAULTS.mime),
    storageNamespace: text(config['storageNamespace'], DEFAULTS.storageNamespace),
    supportedFormats: formats,
    primaryFormat: primary,
  };
}

export function fileExt(name: string): string {
  const value = String(name ?? '');
  const dot = value.lastIndexOf('.');
  if (dot < 0) return '';
  const ext = value.slice(dot + 1).toLowerCase();
  return /^[a-z0-9]+$/.test(ext) ? ext : '';
}

const MIME: Readonly<Record<string, string>> = {
  json: 'application/json',
  txt: 'text/plain',
  html: 'text/html',
  htm: 'text/html',
  csv: 'text/csv',
  svg: 'image/svg+xml',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  webp: 'image/webp',
  gif: 'image/gif',
  bmp: 'image/bmp',
  pdf: 'application/pdf',
  odt: 'application/vnd.oasis.opendocument.text',
  ods: 'application/vnd.oasis.opendocument.spreadsheet',
  odp: 'application/vnd.oasis.opendocument.presentation',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  mp3: 'audio/mpeg',
  wav: 'audio/wav',
  ogg: 'audio/ogg',
  m4a: 'audio/mp4',
  mp4: 'video/mp4',
  webm: 'video/webm',
  mov: 'video/quicktime',
  m4v: 'video/x-m4v',
};

export function mimeForExt(ext: string): string {
  return MIME[extOf(ext)] ?? 'application/octet-stream';
}

export function bytesText(bytes: Uint8Array): string {
  return new TextDecoder('utf-8').decode(bytes);
}

export function textBlob(value: string, type = 'text/plain;charset=utf-8'): Blob {
  return new Blob([value], { type });
}

const RECENT_APP = 20;
const RECENT_SUITE = 100;
const OFFICE_TYPE = 'application/x-tavro-office';


function recentList(store: KeyValueStore, key: string, limit: number, appId: string) {
  let queue: Promise<unknown> = Promise.resolve();
  const list = async (): Promise<RecentRow[]> => {
    const rows = await store.get(key).catch(() => null);
    return Array.isArray(rows) ? (rows as RecentRow[]) : [];
  };
  const edit = (change: (rows: RecentRow[]) => RecentRow[]): Promise<boolean> => {
    const run = queue.then(async () => {
      await store.set(key, change(await list()).slice(0, limit));
      return true;
    });
    queue = run.catch(() => undefined);
    return run;
  };
  return {
    list,
    record: (entry: Partial<RecentRow>) => {
      const path = String(entry.path ?? entry.name ?? '');
      if (!path) return Promise.resolve(false);
      const row: RecentRow = {
        name: String(entry.name ?? path.split(/[\\/]/).pop() ?? path),
        path,
        format: extOf(entry.format) || fileExt(path),
        appId: String(entry.appId ?? appId),
        lastOpenedAt: String(entry.lastOpenedAt ?? new Date().toISOString()),
      };
      return edit((rows) => [row, ...rows.filter((r) => r.path !== path)]);
    },
    remove: (path: string) => edit((rows) => rows.filter((r) => r.path !== path)),
  };
}

function prefixed(store: KeyValueStore, prefix: string) {
  return {
    get: (key: string) => store.get(`${prefix}:${key}`),
    set: async (key: string, value: unknown) => (await store.set(`${prefix}:${key}`, value), true),
    delete: async (key: string) => (await store.delete(`${prefix}:${key}`), true),
  };
}

type ClipboardWindow = Window & { queryLocalFonts?: () => Promise<Array<{ family: string }>> };

// The browser's means, for a page without the host or for what the adapter lacks.
export function createWebPrimitives(win: Window, configInput: Record<string, unknown> = {}, store: KeyValueStore = browserStore(win)) {
  const config = normalizeConfig(configInput);
  const appPrefix = `${config.storageNamespace}:platform:${config.appId}`;
  const suitePrefix = `${config.storageNamespace}:suite`;
  const clipboard = win.navigator?.clipboard;
  const accept = config.supportedFormats.map((f) => `.${f}`).join(',');
  return {
    pickFile: async (options: { accept?: string } = {}) => {
      const picked = await pickFile(win, options.accept ?? accept);
      return picked ? { name: picked.name, bytes: picked.bytes, handle: picked.handle, format: fileExt(picked.name) } : { canceled: true };
    },
    download: (name: string, data: BlobPart, type?: string) => {
      download(win.document, name, data, type ?? mimeForExt(fileExt(name)));
      return { canceled: false, path: name };
    },
    saveToHandle: async (handle: { createWritable(): Promise<{ write(d: BlobPart): Promise<void>; close(): Promise<void> }> }, data: BlobPart) => {
      const writable = await handle.createWritable();
      await writable.write(data);
      await writable.close();
      return true;
    },
    readDataUrl: (blob: Blob): Promise<string> =>
      new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result ?? ''));
        reader.onerror = () => reject(reader.error ?? new Error('The file could not be read.'));
        reader.readAsDataURL(blob);
      }),
    storage: prefixed(store, appPrefix),
    suiteStorage: prefixed(store, suitePrefix),
    recentFiles: recentList(store, `${appPrefix}:recent-files`, RECENT_APP, config.appId),
    suiteRecentFiles: recentList(store, `${suitePrefix}:recent-files`, RECENT_SUITE, config.appId),
    clipboard: {
      readText: async () => (await clipboard?.readText?.()) ?? '',
      writeText: async (value: string) => (await clipboard?.writeText?.(value), true),
      // The office form travels as its own type where the browser allows it ("web " plus the
      // type for custom formats), always with plain text beside it.
      writeOffice: async (payload: { text?: string; html?: string; office?: string }) => {
        const parts: Record<string, Blob> = { 'text/plain': textBlob(payload.text ?? '') };
        if (payload.html) parts['text/html'] = textBlob(payload.html, 'text/html');
        if (payload.office) parts[`web ${OFFICE_TYPE}`] = textBlob(payload.office, OFFICE_TYPE);
        const Item = Reflect.get(win, 'ClipboardItem') as (new (items: Record<string, Blob>) => ClipboardItem) | undefined;
        if (Item && clipboard?.write) await clipboard.write([new Item(parts)]);
        else await clipboard?.writeText?.(payload.text ?? '');
        return true;
      },
      readOffice: async () => {
        const out: { text: string; html?: string; office?: string } = { text: '' };
        const items = clipboard?.read ? await clipboard.read().catch(() => null) : null;
        for (const item of items ?? []) {
          for (const type of item.types) {
            const value = await (await item.getType(type)).text();
            if (type === 'text/plain') out.text = value;
            else if (type === 'text/html') out.html = value;
            else if (type === OFFICE_TYPE || type === `web ${OFFICE_TYPE}`) out.office = value;
          }
        }
        if (!items) out.text = (await clipboard?.readText?.().catch(() => '')) ?? '';
        return out;
      },
    },
    fonts: {
      list: async (): Promise<string[]> => {
        const query = (win as ClipboardWindow).queryLocalFonts;
        if (typeof query !== 'function') return [];
        const fonts = await query.call(win).catch(() => []);
        return [...new Set(fonts.map((f) => f.family))].sort();
      },
    },
    notifications: {
      show: async (note: { title: string; body?: string }) => {
        const Note = Reflect.get(win, 'Notification') as (typeof Notification) | undefined;
        if (!Note || Note.permission !== 'granted') return { shown: false };
        new Note(note.title, note.body ? { body: note.body } : {});
        return { shown: true };
      },
    },
    openExternal: async (url: string) => openInNewWindow(win, url),
    print: (payload: unknown) => printHtml(win.document, typeof payload === 'string' ? payload : String(Reflect.get(Object(payload), 'html') ?? '')),
  };
}

export type WebPrimitives = ReturnType<typeof createWebPrimitives>;

export const officePlatformCore = {
  VERSION: PLATFORM_VERSION,
  normalizeConfig,
  fileExt,
  safeBase,
  mimeForExt,
  bytesBase64,
  base64Bytes,
  bytesText,
  textBlob,
  createWebPrimitives,
};
