// The author's life on the page: the controller that exists from page load, the first start
// (validator, bridge, draft, panel, handle), opening, collapsing and closing.
import { download } from '../../platform/web-files';
import type { ActivityValidation } from '../validation/index';
import { randomUuid } from '../runtime/ids';
import { waitForActivityBridge } from '../wait-bridge';
import { AuthorPanel, type AuthorBridge } from './author-panel';
import { AUTHOR_VERSION, type Rec } from './model';
import { DRAFT_KEY, indexedDraftStore, indexedMediaStore, PREVIEW_KEY, WORKBOOK_STASH_KEY } from './stores';

const VISIBILITY = 'tavro:activity-author-visibility';
const BRIDGE_WAIT_MS = 3500;
const POLL_MS = 300;

export function participantPage(query: URLSearchParams): boolean {
  if (query.get('activityAdmin') === '1') return false;
  return query.get('activity') === '1' || query.has('activityConfig') || query.get('activityDraft') === '1';
}

function errorPanel(doc: Document, message: string): HTMLElement {
  const root = doc.createElement('aside');
  root.id = 'tavroActivityAuthor';
  root.className = 'tavro-activity-author tavro-author-failed';
  root.setAttribute('aria-label', 'Activity Author');
  const h = doc.createElement('h2');
  h.textContent = 'Activity Author';
  const p = doc.createElement('p');
  p.setAttribute('role', 'alert');
  p.textContent = message;
  root.append(h, p);
  return root;
}

// The draft from its database, else from the older local-storage slot.
async function readDraft(win: Window, drafts: ReturnType<typeof indexedDraftStore>): Promise<unknown> {
  try {
    const stored = await drafts.read();
    if (stored) return stored;
  } catch {
    // Falls back to local storage, then to a new definition.
  }
  try {
    const text = win.localStorage.getItem(DRAFT_KEY);
    return text ? (JSON.parse(text) as unknown) : null;
  } catch {
    return null;
  }
}

interface ShellApi {
  workbookIsDirty?: () => boolean;
}

export interface AuthorController {
  readonly version: string;
  open(): Promise<boolean>;
  close(): boolean;
  toggle(): Promise<boolean>;
  isOpen(): boolean;
  started(): boolean;
}

export function installActivityAuthor(win: Window, onVisibility: (open: boolean) => void): AuthorController {
  const doc = win.document;
  const query = new URLSearchParams(win.location.search);
  let panel: AuthorPanel | null = null;
  let failed: HTMLElement | null = null;
  let starting: Promise<void> | null = null;
  let open = false;
  let poll: number | null = null;

  const announce = () => {
    doc.documentElement.dataset['tavroActivityAuthor'] = open ? (panel?.collapsed ? 'collapsed' : 'open') : 'closed';
    win.setTimeout(() => win.dispatchEvent(new Event('resize')), 30);
    win.dispatchEvent(new CustomEvent(VISIBILITY, { detail: { open } }));
    onVisibility(open);
  };

  const start = async (): Promise<void> => {
    const validation = Reflect.get(win, 'TavroActivityValidation') as ActivityValidation | undefined;
    if (!validation || typeof validation.validateCondition !== 'function') throw new Error('Activity validator nije učitan.');
    const bridge = await waitForActivityBridge<AuthorBridge>(win, BRIDGE_WAIT_MS, () => new Error('Calculate Activity bridge nije dostupan.'));
    const drafts = indexedDraftStore(win.indexedDB);
    const draft = await readDraft(win, drafts);
    restoreWorkbook(win, bridge, query);
    panel = new AuthorPanel(
      {
        win,
        bridge,
        validation,
        media: indexedMediaStore(win.indexedDB),
        drafts,
        download: (name, text, mime) => download(doc, name, text, mime),
        workbookDirty: () => (Reflect.get(win, 'TavroSheetsApp') as ShellApi | undefined)?.workbookIsDirty?.() === true,
        confirm: (message) => win.confirm(message),
        onClose: () => void controller.close(),
        uuid: () => randomUuid(win.crypto),
      },
      draft,
    );
    doc.body.append(panel.root);
    publishHandle(win, panel);
    const ready = 'Activity Author je spreman. Odaberite ćeliju ili raspon u Calculateu i definirajte prvi korak.';
    panel.status(ready);
    const missing = await panel.missingMedia();
    if (missing.length > 0) panel.status(`${ready} Medij nije dostupan u lokalnoj biblioteci: ${missing.join(', ')}.`, true);
  };

  const show = async (): Promise<boolean> => {
    if (open) return true;
    starting ??= start().catch((error: unknown) => {
      const message = error instanceof Error ? error.message : String(error);
      console.error('[Tavro Activity Author]', message);
      failed = errorPanel(doc, message);
      doc.body.append(failed);
    });
    await starting;
    open = true;
    if (panel) {
      panel.root.hidden = false;
      panel.refreshSelection();
      poll ??= win.setInterval(() => panel?.refreshSelection(), POLL_MS);
    } else if (failed) failed.hidden = false;
    announce();
    return true;
  };

  const hide = (): boolean => {
    if (!open) return false;
    open = false;
    if (panel) {
      void panel.saveDraft().catch(() => undefined);
      panel.closeDesigner();
      panel.root.hidden = true;
    }
    if (failed) failed.hidden = true;
    if (poll !== null) win.clearInterval(poll);
    poll = null;
    const url = new URL(win.location.href);
    if (url.searchParams.has('activityAuthor')) {
      url.searchParams.delete('activityAuthor');
      win.history.replaceState(win.history.state, '', url.pathname + url.search + url.hash);
    }
    announce();
    return true;
  };

  const existing = Reflect.get(win, 'TavroCalculateActivityAuthorController') as AuthorController | undefined;
  if (existing) return existing;
  const controller: AuthorController = Object.freeze({
    version: AUTHOR_VERSION,
    open: () => show(),
    close: () => hide(),
    toggle: async () => (open ? !hide() : show()),
    isOpen: () => open,
    started: () => panel !== null,
  });
  Object.defineProperty(win, 'TavroCalculateActivityAuthorController', { value: controller, configurable: false, writable: false });
  win.addEventListener('tavro:activity-author-open', () => void show());
  win.addEventListener('tavro:activity-author-close', () => void hide());
  win.addEventListener('tavro:activity-author-toggle', () => void controller.toggle());
  win.addEventListener('pagehide', () => void panel?.saveDraft().catch(() => undefined));
  const wanted = (query.get('activityAuthor') === '1' && query.get('activityDraft') !== '1') || Reflect.get(win, '__TAVRO_ACTIVITY_AUTHOR_TEST__') === true;
  if (wanted) void show();
  return controller;
}

// Back from a preview: the teacher's workbook returns in place of the preview's.
function restoreWorkbook(win: Window, bridge: AuthorBridge, query: URLSearchParams): void {
  if (query.get('activityAuthor') !== '1') return;
  let text: string | null = null;
  try {
    text = win.sessionStorage.getItem(WORKBOOK_STASH_KEY);
    win.sessionStorage.removeItem(WORKBOOK_STASH_KEY);
  } catch {
    text = null;
  }
  if (!text) return;
  try {
    bridge.loadWorkbook(JSON.parse(text));
  } catch {
    // A stash that cannot be read leaves the current workbook.
  }
}

function publishHandle(win: Window, panel: AuthorPanel): void {
  const copy = <T>(value: T): T => (value === undefined || value === null ? value : structuredClone(value));
  const handle = Object.freeze({
    version: AUTHOR_VERSION,
    get config() {
      return copy(panel.def);
    },
    setConfig: (raw: unknown) => {
      const out = panel.setConfig(raw);
      void panel.saveDraft().catch(() => undefined);
      return out;
    },
    capture: (type?: string) => copy(panel.capture(type)),
    test: () => panel.test(),
    addStep: () => copy(panel.addStep()),
    save: async () => {
      await panel.saveNow();
      return copy(panel.draft());
    },
    validate: () => panel.validate(),
    previewKey: PREVIEW_KEY,
    addMediaFiles: (files: Iterable<File>) => panel.addMediaFiles([...files]),
    conditionParts: () => copy(panel.editor.parts as Rec[]),
    portableConfig: async () => (await panel.portable()).definition,
    get status() {
      return panel.statusText;
    },
  });
  Object.defineProperty(win, 'TavroCalculateActivityAuthor', { value: handle, configurable: false, writable: false });
}
