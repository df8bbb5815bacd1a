// The desktop adapter `tavroSheets`: opening and saving every workbook format through the
// host's file commands, the format choice, copies of imported files, packages with signed
// evidence, the window title and dirty flag, the close protocol and printing.
import type { DocumentSource } from '../export/export-client';
import type { BuiltPackage, PackageRequest, WorkbookText } from '../export/save-jobs';
import { adapterText, type WorkbookFormat } from './adapter-texts';
import { base64Bytes, bytesBase64 } from './base64-chunks';
import { CloseProtocol } from './close-protocol';
import type { AdapterDialogs } from './dialogs/adapter-dialogs';
import { DirtyReporter, type HostCall, type Timers } from './dirty-report';
import { printHtml } from './print-frame';
import {
  fileFromHost,
  lastPathSegment,
  newWorkbookFormat,
  publicFile,
  saveEventType,
  studentOwnerOf,
  type CurrentFile,
  type HostFileRecord,
} from './workbook-file';
import { notImportedSentence } from './not-imported';
import { xlsxWouldLose } from './xlsx-limits';

export interface PackageTools {
  inspect(bytes: Uint8Array, options: object): Promise<{
    manifest: Record<string, unknown>;
    content: Record<string, unknown>;
    authorship: unknown;
    verification: unknown;
  }>;
  build(content: unknown, options: object): Promise<{
    buffer: Uint8Array;
    manifest: Record<string, unknown>;
    authorship: unknown;
    verification: unknown;
  }>;
  migrate(content: unknown): unknown;
  options: Readonly<Record<string, unknown>>;
}

// The ODS writer takes the document as text or streamed in pieces; the bytes may come with
// their Base64 text, made off the page.
export interface OdsWriter {
  (document: DocumentSource): Promise<{ bytes: Uint8Array; warnings: string[]; base64?: string; blob?: Blob }>;
}

// The heavy steps of a save, run off the page: the document as text for the host's XLSX
// writer, and the signed package.
export interface SaveWriter {
  // A text file's bytes (UTF-8) in Base64.
  encode?(text: string): Promise<string>;
  text(document: DocumentSource): Promise<WorkbookText>;
  pack(document: DocumentSource, request: PackageRequest): Promise<BuiltPackage & { blob?: Blob }>;
}

export interface DesktopAdapterDeps {
  call: HostCall;
  doc: Document;
  packages: PackageTools;
  dialogs: AdapterDialogs;
  writeOds: OdsWriter;
  saver?: SaveWriter;
  language(): string;
  timers?: Timers;
}

export interface SavePayload {
  data?: unknown;
  dataText?: string;
  // The workbook streamed from the model, taken when called; preferred over `data`, which a
  // large workbook cannot afford to build on the page.
  document?: () => DocumentSource;
  title?: string;
  saveAs?: boolean;
  locale?: string;
  prepareOds?: () => unknown;
  requestStudentOwner?: () => Promise<unknown>;
}

const CANCELED = Object.freeze({ canceled: true as const });
const MAX_WARNINGS = 10;
// The host's limit on what one write may carry (the Base64 length of 64 MiB), checked here
// first so that an oversized file is refused before it is chosen or sent.
export const MAX_WRITE_TEXT = 89478488;
export const TOO_LARGE = 'The workbook exceeds 64 MB.';

function checkSize(text: string | null): void {
  if (text !== null && text.length > MAX_WRITE_TEXT) throw new Error(TOO_LARGE);
}

function documentText(data: unknown): string {
  return typeof data === 'string' ? data : JSON.stringify(data);
}

function sourceOf(prepared: unknown): DocumentSource {
  return typeof prepared === 'function' ? (prepared as DocumentSource) : documentText(prepared);
}

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

export function createDesktopAdapter(deps: DesktopAdapterDeps) {
  const { call, doc, packages, dialogs } = deps;
  let file: CurrentFile | null = null;
  const reporter = new DirtyReporter(call, doc, deps.timers);
  const close = new CloseProtocol(call, () => dialogs.unsavedChanges());
  const text = (key: Parameters<typeof adapterText>[0]) => adapterText(key, deps.language());

  async function openStep(answer: unknown, deferAdoption: boolean) {
    if (answer === null || typeof answer !== 'object') return { ...CANCELED };
    const record = answer as HostFileRecord;
    const next = fileFromHost(record);
    let data: unknown;
    if (next.format === 'tcalc') {
      if (typeof record.packageBase64 !== 'string') throw new Error('The workbook package is missing.');
      const bytes = base64Bytes(record.packageBase64);
      const inspected = await packages.inspect(bytes, packages.options);
      next.bytes = bytes;
      next.manifest = inspected.manifest;
      next.authorship = asRecord(inspected.authorship);
      next.verification = asRecord(inspected.verification);
      data = packages.migrate(inspected.content);
    } else {
      data = typeof record.dataText === 'string' ? record.dataText : record.data;
    }
    const adopt = () => {
      file = next;
      reporter.report(false, lastPathSegment(next.path));
    };
    if (!deferAdoption) adopt();
    return {
      ...publicFile(next),
      data,
      name: lastPathSegment(next.path),
      // One toast: what the file held that the workbook could not take, then the preview note.
      warnings: next.requiresCopy
        ? [[notImportedSentence(record.notImported, deps.language()), text('open')].filter(Boolean).join(' ')]
        : [],
      ...(deferAdoption ? { adopt } : {}),
    };
  }

  async function readSettings(): Promise<Record<string, unknown>> {
    try {
      return asRecord(await call('preferences_read'));
    } catch {
      return {};
    }
  }

  async function askOds(warnings: string[]): Promise<boolean> {
    if (warnings.length === 0) return true;
    return dialogs.confirm(`${text('ods')}\n\n${warnings.slice(0, MAX_WARNINGS).join('\n')}`);
  }

  async function saveWorkbook(payload: SavePayload) {
    const current = file;
    const asCopy = payload.saveAs === true || current?.requiresCopy === true;
    let format: WorkbookFormat = current?.format ?? newWorkbookFormat(await readSettings());
    let token = current?.token ?? '';
    let path = current?.path ?? '';
    const title = payload.title || 'Book1';
    const warnings: string[] = [];

    if (asCopy || !current) {
      if (payload.saveAs) {
        const chosen = await dialogs.chooseFormat(format, current?.requiresCopy ? text('copy') : null);
        if (!chosen) return { ...CANCELED };
        format = chosen;
      } else if (current?.requiresCopy) {
        if (!(await dialogs.confirm(text('copy')))) return { ...CANCELED };
      }
      if (current?.format === 'tcalc' && format !== 'tcalc' && !(await dialogs.confirm(text('signature')))) return { ...CANCELED };
    }

    // The content is ready before any save dialog, so a refusal of the ODS writer or of the
    // student's names never leaves a chosen but unwritten file behind.
    let bytesBase64Text: string | null = null;
    let dataText: string | null = null;
    let built: { buffer: Uint8Array; manifest: Record<string, unknown>; authorship: unknown; verification: unknown } | null = null;
    let owner: unknown = null;
    let blob: Blob | undefined;
    if (format === 'tcalc') {
      if (!studentOwnerOf(current)) {
        owner = payload.requestStudentOwner ? await payload.requestStudentOwner() : null;
        if (!owner) return { ...CANCELED };
      }
    } else if (format === 'ods') {
      const prepared = payload.prepareOds ? payload.prepareOds() : payload.document ? payload.document() : payload.dataText ?? payload.data;
      const ods = await deps.writeOds(sourceOf(prepared));
      bytesBase64Text = ods.base64 ?? bytesBase64(ods.bytes);
      checkSize(bytesBase64Text);
      if (!(await askOds(ods.warnings))) return { ...CANCELED };
      warnings.push(...ods.warnings);
    } else {
      let loses: boolean;
      if (payload.document && deps.saver) {
        const written = await deps.saver.text(payload.document());
        dataText = written.text;
        loses = written.xlsxLoses;
      } else {
        loses = xlsxWouldLose(typeof payload.data === 'string' ? JSON.parse(payload.data) : payload.data);
        dataText = payload.dataText ?? documentText(payload.data);
      }
      checkSize(dataText);
      if (loses) {
        if (!(await dialogs.confirm(text('xlsx')))) return { ...CANCELED };
        warnings.push(text('xlsx'));
      }
    }

    if (asCopy || !current) {
      const target = await call('pick_save', { kind: format, title, protectToken: current?.token ?? null });
      if (target === null || typeof target !== 'object') return { ...CANCELED };
      const chosen = fileFromHost(target as HostFileRecord);
      token = chosen.token;
      path = chosen.path;
    }

    if (format === 'tcalc') {
      const previous = current?.format === 'tcalc' ? current.bytes ?? null : null;
      const previousBlob = current?.format === 'tcalc' ? current.blob : undefined;
      const request = {
        ...packages.options,
        previousBytes: previous,
        title,
        studentOwnerMode: 'required' as const,
        studentOwner: owner as { firstName: string; lastName: string } | null,
        eventType: saveEventType(asCopy, current),
      };
      if (payload.document && deps.saver) {
        const packed = await deps.saver.pack(payload.document(), previousBlob ? { ...request, previousBytes: null, previousBlob } : request);
        built = packed;
        blob = packed.blob;
        bytesBase64Text = packed.base64;
      } else {
        const content = typeof payload.data === 'string' ? JSON.parse(payload.data) : payload.data;
        built = await packages.build(content, request);
        bytesBase64Text = bytesBase64(built.buffer);
      }
      checkSize(bytesBase64Text);
    }

    await call('write_workbook', {
      token,
      data: null,
      ...(dataText !== null ? { dataText } : {}),
      bytesBase64: bytesBase64Text,
    });

    const saved: CurrentFile = { token, path, format, requiresCopy: false };
    if (built) {
      saved.bytes = built.buffer;
      if (blob) saved.blob = blob;
      saved.manifest = built.manifest;
      saved.authorship = asRecord(built.authorship);
      saved.verification = asRecord(built.verification);
    }
    file = saved;
    return { ...publicFile(saved), name: lastPathSegment(path), warnings };
  }

  // Copies (ODS export, CSV) never become the current file.
  async function saveCopy(kind: 'ods' | 'csv', title: string, base64: string) {
    const target = await call('pick_save', { kind, title, protectToken: file?.token ?? null });
    if (target === null || typeof target !== 'object') return { ...CANCELED };
    const chosen = target as HostFileRecord;
    const token = String(chosen.token ?? '');
    await call('write_workbook', { token, data: null, bytesBase64: base64 });
    return { token, path: String(chosen.path ?? ''), format: kind };
  }

  const adapter = {
    platform: 'native' as const,
    generalEdition: true,
    confirmReplace: () => dialogs.unsavedChanges(),
    saveWorkbook,
    getLaunchProject: async () => openStep(await call('launch_workbook'), true),
    openWorkbook: async (options?: { deferAdoption?: boolean }) => openStep(await call('pick_workbook'), options?.deferAdoption === true),
    openWorkbookPath: async (path: string) => openStep(await call('open_recent_workbook', { path }), true),
    listRecentWorkbooks: async () => {
      const list = await call('list_recent_workbooks');
      return Array.isArray(list) ? list.map(String) : [];
    },
    recordRecentWorkbook: async (opened?: { token?: unknown }) => {
      const token = typeof opened?.token === 'string' ? opened.token : file?.token;
      if (token) await call('record_recent_workbook', { token });
    },
    suiteStorageGet: async (key: string) => {
      if (key !== 'settings') return null;
      try {
        const stored = asRecord(await call('preferences_read'));
        const ui = asRecord(stored['ui']);
        return { ...stored, ui: { ...ui, appearance: ui['appearance'] ?? 'light' } };
      } catch {
        console.warn('[Tavro Calculate] Could not read preferences');
        return { ui: { appearance: 'light' } };
      }
    },
    suiteStorageSet: async (key: string, value: unknown) => {
      if (key !== 'settings') return false;
      await call('preferences_write', { settings: value });
      return true;
    },
    suiteStorageDelete: async (key: string) => {
      if (key !== 'settings') return false;
      await call('preferences_write', { settings: {} });
      return true;
    },
    onRequestSaveBeforeClose: (handler: () => unknown) => close.onRequestSaveBeforeClose(handler),
    completeCloseSave: (success: boolean) => close.completeCloseSave(success),
    requestClose: () => close.requestClose(),
    setDirty: (dirty: boolean, title: string) => reporter.report(dirty, title),
    hostSeesDirty: () => reporter.dirty,
    newIdentity: () => {
      file = null;
    },
    getCurrentEvidence: () => {
      if (!file || !file.authorship || !file.verification) return { available: false, reason: 'unsaved' };
      return { ...publicFile(file), available: true, dirty: reporter.dirty };
    },
    clipboardReadText: async () => (await navigator.clipboard?.readText?.()) ?? '',
    clipboardWriteText: async (value: string) => {
      await navigator.clipboard?.writeText?.(value);
      return true;
    },
    clipboardReadOffice: async () => ({ text: (await navigator.clipboard?.readText?.()) ?? '' }),
    clipboardWriteOffice: async (payload: unknown) => {
      const value = typeof payload === 'string' ? payload : String(asRecord(payload)['text'] ?? '');
      await navigator.clipboard?.writeText?.(value);
      return true;
    },
    printHtml: (payload: unknown) => printHtml(doc, typeof payload === 'string' ? payload : String(asRecord(payload)['html'] ?? '')),
    exportPdf: (payload: unknown) => printHtml(doc, typeof payload === 'string' ? payload : String(asRecord(payload)['html'] ?? '')),
    exportOds: async (payload: { data?: unknown; title?: string; prepareOds?: () => unknown }) => {
      const ods = await deps.writeOds(sourceOf(payload.prepareOds ? payload.prepareOds() : payload.data));
      const base64 = ods.base64 ?? bytesBase64(ods.bytes);
      checkSize(base64);
      if (!(await askOds(ods.warnings))) return { ...CANCELED };
      const result = await saveCopy('ods', payload.title || 'Book1', base64);
      return 'canceled' in result ? result : { ...result, warnings: ods.warnings };
    },
    exportCsv: async (payload: { text?: string; title?: string }) => {
      const text = payload.text ?? '';
      const base64 = deps.saver?.encode ? await deps.saver.encode(text) : bytesBase64(new TextEncoder().encode(text));
      checkSize(base64);
      return saveCopy('csv', payload.title || 'Sheet1', base64);
    },
    // The host opens the address in the system's browser or mail program; a refused address or
    // a failure to open it is false, never a success that did not happen.
    openExternal: async (url: string) => {
      try {
        await call('open_url', { url: String(url ?? '') });
        return true;
      } catch (error) {
        console.warn('[Tavro Calculate] could not open the address', error);
        return false;
      }
    },
    currentFile: () => (file ? publicFile(file) : null),
  };
  return adapter;
}

export type DesktopAdapter = ReturnType<typeof createDesktopAdapter>;

// The evidence bridge over the host's signing commands.
export function createNativeEvidence(call: HostCall) {
  return Object.freeze({
    identity: (signerId?: string | null) => call('evidence_identity', { signerId: signerId ?? null }),
    sign: (signerId: string, payload: string) => call('evidence_sign', { signerId, payload }),
    verify: (publicKey: string, signature: string, payload: string) => call('evidence_verify', { publicKey, signature, payload }),
  });
}
