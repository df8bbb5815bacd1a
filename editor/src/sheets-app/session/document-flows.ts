// New, open, save and save as; the dirty state and window title; replacing the workbook after
// confirmation. Only one replace and one save run at a time, and checkpoints detect edits made
// while the host was being awaited.
import { isForeignSignerError } from '../../evidence/foreign-signer';
import type { Checkpoint } from '../history/history';
import type { ShellHooks } from '../hooks';
import { offers, type OpenResult, type ReplaceDecision, type SavePayload, type SheetsAdapter } from '../platform/adapter';
import { textLanguage, t } from '../../ui/texts';
import { documentTitle, workbookWindowTitle, type DocumentState } from '../view/window-title';
import { engineAbortText, isEngineAbort } from '../../engine/engine-failure';
import { unsignedNoticeText, unsignedPackage } from './unsigned-notice';
import type { JsonRecord } from '../../engine/workbook-model';
import type { DocumentSession } from './session';
import type { DocumentSource } from '../../export/export-client';

export interface FlowUi {
  toast(message: string, type?: 'error' | 'info'): void;
  confirm(message: string): boolean;
  setDocumentTitle(title: string, dirty: boolean): void;
}

function messageOf(error: unknown, fallback: string): string {
  if (isEngineAbort(error)) return engineAbortText();
  if (typeof error === 'string' && error.trim()) return error.trim();
  if (error instanceof Error && error.message) return error.message;
  return fallback;
}

// Whether the current file's evidence already names its student.
function hasStudentOwner(evidence: unknown): boolean {
  if (typeof evidence !== 'object' || evidence === null) return false;
  const authorship: unknown = Reflect.get(evidence, 'authorship');
  if (typeof authorship !== 'object' || authorship === null) return false;
  const owner: unknown = Reflect.get(authorship, 'studentOwner');
  return typeof owner === 'object' && owner !== null;
}

function documentOf(data: unknown): object | null {
  let value = data;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value) as unknown;
    } catch {
      return null;
    }
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  return Array.isArray(Reflect.get(value, 'sheets')) ? value : null;
}

export class DocumentFlows {
  readonly #session: DocumentSession;
  readonly #adapter: SheetsAdapter | null;
  readonly #ui: FlowUi;
  readonly #hooks: ShellHooks;
  readonly #desktop: boolean;
  readonly #stream: (() => DocumentSource) | null;
  #replacing = false;
  #saving: Promise<boolean> | null = null;
  #state: DocumentState = '';

  // `stream` hands the current workbook over in pieces, so that a save never serialises a
  // large workbook on the page in one go.
  constructor(session: DocumentSession, adapter: SheetsAdapter | null, ui: FlowUi, hooks: ShellHooks, desktop: boolean, stream?: () => DocumentSource) {
    this.#stream = stream ?? null;
    this.#session = session;
    this.#adapter = adapter;
    this.#ui = ui;
    this.#hooks = hooks;
    this.#desktop = desktop;
    session.events.on('dirty', () => this.syncDirty());
  }

  get replacing(): boolean {
    return this.#replacing;
  }
  get saving(): boolean {
    return this.#saving !== null;
  }

  workbookIsDirty(): boolean {
    return this.#session.isDirty();
  }

  windowTitle(): string {
    return workbookWindowTitle(this.#desktop, this.#session.filePath, this.#session.model.title);
  }

  syncDirty(): void {
    const dirty = this.workbookIsDirty();
    const title = this.windowTitle();
    this.#ui.setDocumentTitle(documentTitle(title, dirty, this.#state), dirty);
    this.#adapter?.setDirty?.(dirty, title);
  }

  markSaved(): void {
    this.#session.markSaved();
  }

  // Loads a workbook document (or its JSON text) as the current workbook. On failure the
  // current workbook stays and the reason is shown.
  loadWorkbookData(data: unknown, path = '', _formatState?: unknown, adopt?: () => void): boolean {
    const document = documentOf(data);
    if (!document) {
      this.#ui.toast(t('file.invalidData', 'Workbook data is invalid.'), 'error');
      return false;
    }
    try {
      this.#session.load(document, path);
      adopt?.();
      this.#adapter?.setPath?.(path);
      this.#state = '';
      this.syncDirty();
      return true;
    } catch (error) {
      this.#ui.toast(messageOf(error, t('file.loadFailed', 'Could not load workbook.')), 'error');
      return false;
    }
  }

  async replaceWorkbook(action: (checkpoint: Checkpoint) => Promise<boolean>): Promise<boolean> {
    if (this.#replacing) return false;
    this.#replacing = true;
    try {
      if (this.#saving) await this.#saving;
      if (!(await this.confirmReplaceCurrent())) return false;
      return await action(this.#session.history.checkpoint());
    } catch (error) {
      this.#ui.toast(messageOf(error, t('file.openFailed', 'Could not open workbook.')), 'error');
      return false;
    } finally {
      this.#replacing = false;
    }
  }

  async confirmReplaceCurrent(): Promise<boolean> {
    if (!this.workbookIsDirty()) return true;
    let decision: ReplaceDecision | string;
    if (offers(this.#adapter, 'confirmReplace')) decision = await this.#adapter.confirmReplace();
    else if (this.#hooks.unsavedChangesDialog) decision = await this.#hooks.unsavedChangesDialog();
    else decision = this.#ui.confirm(t('file.discardChanges', 'Discard unsaved changes?')) ? 'discard' : 'cancel';
    if (decision === 'discard') return true;
    if (decision !== 'save') return false;
    const saved = await this.#startSave(false);
    return saved && !this.workbookIsDirty();
  }

  newWorkbook(): Promise<boolean> {
    return this.replaceWorkbook(async () => {
      this.#adapter?.newIdentity?.('Book1');
      try {
        this.#session.load(undefined, '');
      } catch (error) {
        this.#ui.toast(messageOf(error, t('file.loadFailed', 'Could not load workbook.')), 'error');
        return false;
      }
      this.#adapter?.setPath?.('');
      this.#state = '';
      this.syncDirty();
      return true;
    });
  }

  canOpen(): boolean {
    return offers(this.#adapter, 'openWorkbook');
  }
  canSave(): boolean {
    return offers(this.#adapter, 'saveWorkbook');
  }

  openWorkbook(read?: () => Promise<OpenResult | null>, fallbackPath = ''): Promise<boolean> {
    const adapter = this.#adapter;
    const reader = read ?? (offers(adapter, 'openWorkbook') ? () => adapter.openWorkbook({ deferAdoption: true }) : null);
    if (!reader) {
      this.#ui.toast(t('file.unavailable', 'Not available in this window.'), 'info');
      return Promise.resolve(false);
    }
    return this.replaceWorkbook(async (checkpoint) => {
      const result = await reader();
      if (!result || result.canceled || result.unsupported) return false;
      if (result.error) {
        this.#ui.toast(String(result.error), 'error');
        return false;
      }
      // The user may have edited while the open dialog was up.
      if (!this.#session.history.isAt(checkpoint) && !(await this.confirmReplaceCurrent())) return false;
      if (!this.loadWorkbookData(result.data, result.path || fallbackPath, result.formatState, result.adopt)) return false;
      this.#afterOpen(result);
      return true;
    });
  }

  // The workbook named on the command line, if any.
  async openLaunchProject(): Promise<void> {
    if (!offers(this.#adapter, 'getLaunchProject')) return;
    try {
      const result = await this.#adapter.getLaunchProject();
      if (!result || result.canceled || result.unsupported) return;
      if (result.error) throw new Error(result.error);
      if (result.data !== undefined && this.loadWorkbookData(result.data, result.path ?? '', result.formatState, result.adopt)) {
        this.#afterOpen(result);
      }
    } catch (error) {
      console.error('[Tavro Calculate] startup open failed', error);
      this.#ui.toast(messageOf(error, t('file.openFailed', 'Could not open workbook.')), 'error');
    }
  }

  saveWorkbook(saveAs = false): Promise<boolean> {
    if (this.#replacing) return Promise.resolve(false);
    return this.#startSave(saveAs);
  }

  #afterOpen(result: OpenResult): void {
    this.#hooks.helpFileEvent?.('reopened', result);
    Promise.resolve(this.#adapter?.recordRecentWorkbook?.(result)).catch((error: unknown) =>
      console.warn('[Tavro Calculate] could not record the recent file', error),
    );
    const warning = this.#adapter?.generalEdition ? result.warnings?.[0] : undefined;
    if (warning) this.#ui.toast(String(warning), 'info');
    // An unsigned package opens, but must never pass for a verified one.
    if (unsignedPackage(result.verification)) {
      this.#ui.toast(unsignedNoticeText(), 'info');
    }
  }

  #payload(model: DocumentSession['model'], saveAs: boolean, studentOwner: unknown, requestOwner: ShellHooks['requestStudentOwner']): SavePayload {
    const common = {
      title: model.title || 'Book1',
      saveAs,
      studentOwner,
      locale: textLanguage(),
      ...(requestOwner ? { requestStudentOwner: requestOwner } : {}),
    };
    const stream = this.#stream;
    if (!stream) {
      const dataText = model.serialize();
      return { ...common, data: JSON.parse(dataText) as JsonRecord, dataText, prepareOds: () => dataText };
    }
    const payload: SavePayload = { ...common, document: stream, prepareOds: stream };
    // An adapter that takes the document itself still gets it, built only when it asks.
    Object.defineProperty(payload, 'data', { get: () => JSON.parse(model.serialize()) as JsonRecord, enumerable: false });
    return payload;
  }

  #startSave(saveAs: boolean): Promise<boolean> {
    if (this.#saving) return this.#saving;
    const running = this.#runSave(saveAs).finally(() => {
      this.#saving = null;
      if (this.#state === 'saving') this.#state = '';
      this.syncDirty();
    });
    this.#saving = running;
    return running;
  }

  async #runSave(saveAs: boolean): Promise<boolean> {
    const adapter = this.#adapter;
    if (!offers(adapter, 'saveWorkbook')) {
      this.#ui.toast(t('file.unavailable', 'Not available in this window.'), 'info');
      return false;
    }
    this.#state = 'saving';
    this.syncDirty();
    try {
      let studentOwner: unknown = null;
      const requestOwner = this.#hooks.requestStudentOwner;
      if (!adapter.generalEdition && requestOwner && !hasStudentOwner(adapter.getCurrentEvidence?.())) {
        studentOwner = await requestOwner();
        if (!studentOwner) return false;
      }
      const checkpoint = this.#session.history.checkpoint();
      const model = this.#session.model;
      const result = await adapter.saveWorkbook(this.#payload(model, saveAs, studentOwner, requestOwner));
      if (!result || result.canceled) return false;
      if (result.error) {
        this.#ui.toast(String(result.error), 'error');
        return false;
      }
      if (typeof result.path === 'string' && result.path) this.#session.filePath = result.path;
      this.#hooks.helpFileEvent?.('saved', result);
      if (this.#session.history.isAt(checkpoint)) this.#session.history.markSaved();
      else this.#session.history.markSavedAt(checkpoint);
      this.#ui.toast(t('file.saved', 'Saved'), 'info');
      return true;
    } catch (error) {
      const ask = this.#hooks.foreignSignerDialog;
      if (ask && isForeignSignerError(error) && offers(adapter, 'newIdentity')) {
        if ((await ask()) !== 'save-new') return false;
        adapter.newIdentity(this.#session.model.title || 'Book1');
        return this.#runSave(true);
      }
      this.#ui.toast(messageOf(error, t('file.saveFailed', 'Unable to save workbook.')), 'error');
      return false;
    }
  }
}
