// The adapter of the plain browser page (no host): .tcalc workbooks only, opened through the
// browser's file picker and saved to the chosen file or as a download, signed with the
// browser's own evidence identity; recent files and their packages are remembered.
import type { DocumentSource } from '../export/export-client';
import type { AdapterDialogs } from './dialogs/adapter-dialogs';
import type { PackageTools, OdsWriter, SavePayload, SaveWriter } from './desktop-adapter';
import { textLanguage } from '../ui/texts';
import { adapterText } from './adapter-texts';
import { appKey, STORAGE_NAMESPACE, type KeyValueStore } from './key-value-store';
import { printHtml } from './print-frame';
import { FileIdentities, RecentPackages } from './recent-packages';
import { download, openInNewWindow, pickFile, pickSaveHandle, safeBase, writeHandle, type PickedFile } from './web-files';

export const WEB_APP_ID = 'tavro-calculate-orv';
export const ONLY_TCALC = 'Only .tcalc workbooks can be opened.';
const MIME = 'application/vnd.tavro.calculate+zip';
const ODS_QUESTION = 'Some advanced features may be simplified or differ in other ODS applications:';
const ODS_CONFIRM = 'Export supported content?';

export interface WebFiles {
  pick(): Promise<PickedFile | null>;
  saveHandle(name: string): Promise<object | null | undefined>;
  write(handle: object, bytes: Uint8Array): Promise<void>;
  download(name: string, data: BlobPart, type: string): void;
}

export interface WebAdapterDeps {
  win: Window;
  packages: PackageTools;
  dialogs: AdapterDialogs;
  writeOds: OdsWriter;
  saver?: SaveWriter;
  store: KeyValueStore;
  files?: WebFiles;
  identities?: FileIdentities;
}

interface WebFile {
  id: string;
  name: string;
  handle: object | null;
  bytes: Uint8Array;
  // The package as a Blob made off the page, handed to the next save without a copy.
  blob?: Blob;
  manifest: Record<string, unknown>;
  authorship: Record<string, unknown>;
  verification: Record<string, unknown>;
}

const CANCELED = Object.freeze({ canceled: true as const });

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

function decode(base64: string): Uint8Array {
  const binary = atob(base64);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) out[i] = binary.charCodeAt(i);
  return out;
}

export function createWebAdapter(deps: WebAdapterDeps) {
  const { win, packages, dialogs } = deps;
  const doc = win.document;
  const files: WebFiles = deps.files ?? {
    pick: () => pickFile(win, '.tcalc'),
    saveHandle: (name) => pickSaveHandle(win, name),
    write: writeHandle,
    download: (name, data, type) => download(doc, name, data, type),
  };
  const identities = deps.identities ?? new FileIdentities();
  const recent = new RecentPackages(deps.store, WEB_APP_ID);
  const options = { ...packages.options, app: 'Tavro Calculate Orv' };
  let file: WebFile | null = null;
  let dirty = false;

  win.addEventListener('beforeunload', (event) => {
    if (!dirty) return;
    event.preventDefault();
    event.returnValue = '';
  });

  async function openBytes(name: string, bytes: Uint8Array, handle: object | null, deferAdoption: boolean, knownId?: string) {
    if (!/\.tcalc$/i.test(name)) return { error: ONLY_TCALC };
    const inspected = await packages.inspect(bytes, options);
    const id = knownId ?? (await identities.idOf(handle));
    const next: WebFile = {
      id,
      name,
      handle,
      bytes,
      manifest: inspected.manifest,
      authorship: asRecord(inspected.authorship),
      verification: asRecord(inspected.verification),
    };
    const adopt = () => {
      file = next;
      void recent.remember(id, name, bytes, MIME);
    };
    if (!deferAdoption) adopt();
    return {
      path: name,
      name,
      format: 'tcalc',
      manifest: next.manifest,
      authorship: next.authorship,
      verification: next.verification,
      data: packages.migrate(inspected.content),
      warnings: [],
      ...(deferAdoption ? { adopt } : {}),
    };
  }

  async function saveWorkbook(payload: SavePayload & { studentOwner?: unknown }) {
    const current = file;
    const title = payload.title || 'Book1';
    let owner: unknown = current && asRecord(current.authorship)['studentOwner'] ? null : payload.studentOwner ?? null;
    if (!(current && asRecord(current.authorship)['studentOwner']) && !owner) {
      owner = payload.requestStudentOwner ? await payload.requestStudentOwner() : null;
      if (!owner) return { ...CANCELED };
    }
    const name = payload.saveAs || !current ? `${safeBase(title, ['tcalc']) || 'Book1'}.tcalc` : current.name;
    let handle: object | null = payload.saveAs ? null : current?.handle ?? null;
    let picked = false;
    if (!handle && (payload.saveAs || !current || !current.handle)) {
      const chosen = await files.saveHandle(name);
      if (chosen === null) return { ...CANCELED };
      handle = chosen ?? null;
      picked = chosen !== undefined;
    }
    const request = {
      ...options,
      previousBytes: current?.bytes ?? null,
      title,
      studentOwnerMode: 'required' as const,
      studentOwner: owner as { firstName: string; lastName: string } | null,
      eventType: !current ? 'create-and-save' : payload.saveAs || picked ? 'save-as' : 'save',
    };
    let built: { buffer: Uint8Array; manifest: Record<string, unknown>; authorship: unknown; verification: unknown; base64?: string; blob?: Blob };
    if (payload.document && deps.saver) {
      built = await deps.saver.pack(payload.document(), current?.blob ? { ...request, previousBytes: null, previousBlob: current.blob } : request);
    } else {
      const content = typeof payload.data === 'string' ? JSON.parse(payload.data) : payload.data;
      built = await packages.build(content, request);
    }
    const savedName = handle ? String(Reflect.get(handle, 'name') ?? name) : name;
    if (handle) await files.write(handle, built.buffer);
    else files.download(savedName, built.blob ?? (built.buffer as BlobPart), MIME);
    const id = handle === current?.handle && current ? current.id : await identities.idOf(handle);
    file = {
      id,
      name: savedName,
      handle,
      bytes: built.buffer,
      ...(built.blob ? { blob: built.blob } : {}),
      manifest: built.manifest,
      authorship: asRecord(built.authorship),
      verification: asRecord(built.verification),
    };
    await recent.remember(id, savedName, built.base64 ?? built.buffer, MIME);
    return { path: savedName, name: savedName, format: 'tcalc', manifest: built.manifest, authorship: file.authorship, verification: file.verification, warnings: [] };
  }

  return {
    platform: 'web' as const,
    generalEdition: true,
    confirmReplace: () => dialogs.unsavedChanges(),
    saveWorkbook,
    openWorkbook: async (opts?: { deferAdoption?: boolean }) => {
      const picked = await files.pick();
      if (!picked) return { ...CANCELED };
      return openBytes(picked.name, picked.bytes, picked.handle, opts?.deferAdoption === true);
    },
    // A file handed over by another page of the product, named by the address.
    getLaunchProject: async () => {
      const params = new URLSearchParams(win.location.search);
      const key = params.get('webPayloadKey');
      if (!key || params.get('splashBackground') === '1') return null;
      params.delete('webPayloadKey');
      const rest = params.toString();
      win.history.replaceState(null, '', `${win.location.pathname}${rest ? `?${rest}` : ''}${win.location.hash}`);
      const record = asRecord(await deps.store.get(`${STORAGE_NAMESPACE}:suite:${key}`).catch(() => null));
      if (typeof record['base64'] !== 'string') return null;
      return openBytes(String(record['name'] ?? 'Book1.tcalc'), decode(record['base64']), null, true);
    },
    listRecentWorkbooks: async () => (await recent.list()).map((row) => row.name),
    // The recent list with the id each entry is kept under, for the recent-files menu.
    listRecentFiles: async () => (await recent.list()).map((row) => ({ name: row.name, path: row.path })),
    // Opens a recent entry from the browser's cache of packages; an entry whose package was
    // not kept (too large, evicted, storage cleared) says so.
    openWorkbookPath: async (id: string) => {
      const cached = await recent.cached(id);
      if (!cached || typeof cached.base64 !== 'string') return { error: adapterText('notCached', textLanguage()) };
      return openBytes(cached.name, decode(cached.base64), null, true, id);
    },
    // The page's title is the shell's; the adapter only needs the flag for the leave warning.
    setDirty: (isDirty: boolean) => {
      dirty = isDirty;
    },
    newIdentity: () => {
      file = null;
    },
    getCurrentEvidence: () => {
      if (!file) return { available: false, reason: 'unsaved' };
      const { bytes: _b, handle: _h, blob: _blob, ...rest } = file;
      return { ...rest, available: true, dirty };
    },
    printHtml: (payload: unknown) => printHtml(doc, typeof payload === 'string' ? payload : String(asRecord(payload)['html'] ?? '')),
    exportPdf: (payload: unknown) => printHtml(doc, typeof payload === 'string' ? payload : String(asRecord(payload)['html'] ?? '')),
    exportOds: async (payload: { data?: unknown; title?: string; prepareOds?: () => unknown }) => {
      const prepared = payload.prepareOds ? payload.prepareOds() : payload.data;
      const ods = await deps.writeOds(typeof prepared === 'string' || typeof prepared === 'function' ? (prepared as DocumentSource) : JSON.stringify(prepared));
      if (ods.warnings.length > 0 && !(await dialogs.confirm(`${ODS_QUESTION}\n${ods.warnings.slice(0, 12).join('\n')}\n${ODS_CONFIRM}`))) {
        return { ...CANCELED };
      }
      const name = `${safeBase(payload.title || 'Book1', ['ods'])}.ods`;
      files.download(name, ods.blob ?? (ods.bytes as BlobPart), 'application/vnd.oasis.opendocument.spreadsheet');
      return { canceled: false, path: name, warnings: ods.warnings };
    },
    exportCsv: async (payload: { text?: string; title?: string }) => {
      const name = `${safeBase(payload.title || 'Sheet1', ['csv'])}.csv`;
      files.download(name, payload.text ?? '', 'text/csv;charset=utf-8');
      return { canceled: false, path: name };
    },
    // True only when the browser actually opened a window for the address.
    openExternal: async (url: string) => openInNewWindow(win, url),
    recentCache: recent,
    storeKey: (key: string) => appKey(WEB_APP_ID, key),
  };
}

export type WebAdapter = ReturnType<typeof createWebAdapter>;
