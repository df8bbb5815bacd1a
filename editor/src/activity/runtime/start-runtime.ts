// Starts the activity runtime on the editor page when the page asks for it: loads the
// definition, waits for the editor bridge, restores the participant's state from IndexedDB and
// puts the panel beside the grid.
import { download } from '../../platform/web-files';
import { loadDefinition, type LoadedActivity } from '../validation/definition';
import { ActivityRuntime, type RuntimeBridge, type RuntimeValidation } from './engine';
import { activityConfigUrl, ENGINE_VERSION, identity, randomUuid } from './ids';
import { authorMediaReader, MediaResolver } from './media';
import { ActivityPanel, errorPanel } from './panel';
import { openIndexedStore, type StateStore } from './store';
import { waitForActivityBridge } from '../wait-bridge';

const MUTATION = 'tavro:activity-mutation';
const PREVIEW_SLOT = 'tavro.activity.author.preview.v1';
// A definition carries its media as data URLs; past this it is refused rather than parsed.
const MAX_DEFINITION_BYTES = 64 * 1024 * 1024;

export class ActivityStartError extends Error {
  override readonly name = 'ActivityStartError';
}

export function runtimeRequested(query: URLSearchParams, win: Window): boolean {
  const flag = (name: string) => Reflect.get(win, name) === true;
  return query.get('activity') === '1' || query.has('activityConfig') || query.get('activityDraft') === '1' || flag('__TAVRO_ACTIVITY_TEST__') || flag('__TAVRO_ACTIVITY_DRAFT_TEST__');
}

function storage(win: Window, which: 'localStorage' | 'sessionStorage'): Storage | null {
  try {
    const s = win[which];
    s.setItem('__tavro_activity_test__', '1');
    s.removeItem('__tavro_activity_test__');
    return s;
  } catch {
    return null;
  }
}

async function readDefinition(win: Window, query: URLSearchParams, draft: boolean): Promise<unknown> {
  if (draft) {
    const text = storage(win, 'sessionStorage')?.getItem(PREVIEW_SLOT);
    if (text) {
      try {
        const parsed = JSON.parse(text) as unknown;
        if (parsed) return parsed;
      } catch {
        // Falls back to the named definition.
      }
    }
  }
  const url = activityConfigUrl(query.get('activityConfig'), new URL(win.location.href));
  if (!url) throw new ActivityStartError('Activity konfiguracija mora biti relativna putanja na ovom poslužitelju.');
  const response = await win.fetch(url, { cache: 'no-store', credentials: 'same-origin', redirect: 'error' });
  if (!response.ok) throw new ActivityStartError(`Ne mogu učitati activity konfiguraciju (${response.status}).`);
  const text = await response.text();
  if (text.length > MAX_DEFINITION_BYTES) throw new ActivityStartError('Activity konfiguracija je prevelika.');
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new ActivityStartError('Neispravna activity konfiguracija.');
  }
}

function waitForBridge(win: Window): Promise<RuntimeBridge> {
  return waitForActivityBridge<RuntimeBridge>(win, 3000, () => new ActivityStartError('Calculate Activity bridge nije dostupan.'));
}

// The panel floats at the right edge, under the ribbon however tall the ribbon has wrapped.
function keepBelowRibbon(win: Window, panel: HTMLElement): void {
  const ribbon = win.document.querySelector('.ribbon');
  if (!ribbon) return;
  const place = () => {
    panel.style.top = `${Math.max(76, Math.round(ribbon.getBoundingClientRect().bottom) + 8)}px`;
  };
  place();
  if (typeof ResizeObserver === 'function') new ResizeObserver(place).observe(ribbon);
  win.addEventListener('resize', place);
}

function backToAuthor(win: Window): void {
  const url = new URL(win.location.href);
  for (const name of ['activity', 'activityDraft', 'resetActivity', 'activityAdmin']) url.searchParams.delete(name);
  url.searchParams.set('activityAuthor', '1');
  win.location.assign(url.toString());
}

export async function startActivityRuntime(win: Window): Promise<ActivityRuntime | null> {
  const query = new URLSearchParams(win.location.search);
  if (!runtimeRequested(query, win)) return null;
  const doc = win.document;
  const draft = query.get('activityDraft') === '1' || Reflect.get(win, '__TAVRO_ACTIVITY_DRAFT_TEST__') === true;
  try {
    const validation = Reflect.get(win, 'TavroActivityValidation') as (RuntimeValidation & { loadDefinition: typeof loadDefinition }) | undefined;
    if (!validation || typeof validation.validateCondition !== 'function') throw new ActivityStartError('Activity validator nije učitan.');
    const loaded: LoadedActivity = validation.loadDefinition(await readDefinition(win, query, draft));
    const bridge = await waitForBridge(win);
    const local = storage(win, 'localStorage');
    const who = identity(query, local, () => randomUuid(win.crypto), new Date());
    let store: StateStore | null = null;
    let storeError: unknown = null;
    try {
      store = await openIndexedStore(win.indexedDB);
      // A shared computer: the previous participant's states go before the next one starts.
      if (who.previousParticipant) await store.removeParticipant(who.previousParticipant);
    } catch (error) {
      storeError = error;
      store = null;
    }
    const runtime = new ActivityRuntime({
      loaded,
      bridge,
      validation,
      clock: { now: () => Date.now(), monotonic: () => win.performance.now() },
      timers: { set: (fn, ms) => win.setTimeout(fn, ms), clear: (handle) => win.clearTimeout(handle as number) },
      store,
      participantId: who.participantId,
      sessionId: who.sessionId,
      uuid: () => randomUuid(win.crypto),
      resetRequested: query.get('resetActivity') === '1',
    });
    await runtime.restore();
    const resolver = new MediaResolver({
      media: loaded.media,
      readStored: authorMediaReader(win.indexedDB),
      createObjectUrl: (blob) => URL.createObjectURL(blob),
    });
    const panel = new ActivityPanel(doc, runtime, resolver, {
      admin: query.get('activityAdmin') === '1',
      exportFile: (kind) => {
        const file = runtime.exportFile(kind);
        download(doc, file.name, file.text, file.mime);
      },
      ...(draft ? { backToAuthor: () => backToAuthor(win) } : {}),
    });
    runtime.view = { render: () => panel.render(), storageProblem: (error) => panel.storageProblem(error) };
    doc.body.append(panel.root);
    keepBelowRibbon(win, panel.root);
    if (storeError !== null && runtime.persistLocal) panel.storageProblem(storeError);
    else if (runtime.storageError !== null) panel.storageProblem(runtime.storageError);
    win.addEventListener(MUTATION, (event) => runtime.onMutation((event as CustomEvent).detail));
    runtime.open();
    publishHandle(win, runtime);
    win.addEventListener('pagehide', () => {
      runtime.stop();
      resolver.release((url) => URL.revokeObjectURL(url));
    });
    return runtime;
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    console.error('[Tavro Activity]', message);
    doc.getElementById('tavroActivityPanel')?.remove();
    doc.body.append(errorPanel(doc, message));
    return null;
  }
}

function publishHandle(win: Window, runtime: ActivityRuntime): void {
  const copy = <T>(value: T): T => (value === undefined || value === null ? value : structuredClone(value));
  const handle = Object.freeze({
    version: ENGINE_VERSION,
    get config() {
      return copy(runtime.loaded.definition);
    },
    get state() {
      return copy(runtime.state);
    },
    evaluate: () => runtime.manualCheck(),
    exportPayload: () => runtime.exportPayload(),
    reset: () => runtime.reset(),
    logEvent: (type: unknown, data: unknown) => {
      const name = typeof type === 'string' && type.trim() !== '' ? type.slice(0, 80) : 'external_event';
      const fields = data && typeof data === 'object' && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
      return copy(runtime.logEvent(name, fields));
    },
    deliverInstructorMessage: (spec: unknown, options?: { kind?: string; deliveryKey?: string }) =>
      copy(runtime.deliver(spec, { kind: options?.kind || 'orv-message', deliveryKey: options?.deliveryKey ?? '' }) ?? undefined),
    instructorMessageByDeliveryKey: (key: string) => {
      const id = runtime.state.instructorDeliveries[key];
      return copy(id ? runtime.message(id) : undefined);
    },
    closeInstructorMessageByDeliveryKey: (key: string) => {
      const id = runtime.state.instructorDeliveries[key];
      return id ? runtime.closeMessage(id, true) : false;
    },
    get participantId() {
      return runtime.state.participantId;
    },
    get sessionId() {
      return runtime.state.sessionId;
    },
    // For tests and the study runtime: resolves when every queued write has landed.
    settled: () => runtime.settled(),
  });
  Object.defineProperty(win, 'TavroCalculateActivityEngine', { value: handle, configurable: false, writable: false });
}
