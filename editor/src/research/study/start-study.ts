// Starts the research study on the editor page when the page asks for it: loads and checks the
// manifest, waits for the activity runtime and the bridge, restores the participant's state and
// resumes where the server saw them last.
import { randomUuid } from '../../activity/runtime/ids';
import type { Rec } from '../grader/types';
import { checkMessagesForMain, isMainMode, loadManifest, StudyError } from './manifest';
import { StudyPanel } from './panel';
import { RUNTIME_VERSION } from './state';
import { StudyProtocol, type ActivityHandle, type StudyBridge, type StudyDeps } from './protocol';

const TICK_MS = 500;
const HEARTBEAT_MS = 15000;
const MUTATION = 'tavro:activity-mutation';

export function studyRequested(query: URLSearchParams, win: Window): boolean {
  return query.get('orvResearch') === '1' || Reflect.get(win, '__TAVRO_ORV_RESEARCH_TEST__') === true;
}

async function waitFor<T>(win: Window, read: () => T | undefined): Promise<T> {
  for (let i = 0; i < 200; i++) {
    const value = read();
    if (value) return value;
    await new Promise((resolve) => win.setTimeout(resolve, 25));
  }
  throw new StudyError('Tavro Activity/Calculate bridge nije dostupan.');
}

function localStorageOf(win: Window): Storage | null {
  try {
    const s = win.localStorage;
    s.setItem('__tavro_orv_technical__', '1');
    s.removeItem('__tavro_orv_technical__');
    return s;
  } catch {
    return null;
  }
}

function playTone(win: Window): Promise<void> {
  const Ctx = (Reflect.get(win, 'AudioContext') ?? Reflect.get(win, 'webkitAudioContext')) as (new () => AudioContext) | undefined;
  if (!Ctx) return Promise.reject(new Error('Web Audio nije dostupan.'));
  const ctx = new Ctx();
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.frequency.value = 523.25;
  gain.gain.value = 0.06;
  osc.connect(gain).connect(ctx.destination);
  osc.start();
  osc.stop(ctx.currentTime + 0.35);
  win.setTimeout(() => void ctx.close(), 600);
  return Promise.resolve();
}

function failurePanel(doc: Document, message: string): void {
  const aside = doc.createElement('aside');
  aside.id = 'orvResearchPanel';
  aside.className = 'tavro-orv-panel tavro-orv-full';
  aside.setAttribute('aria-label', 'Istraživački protokol Tavro Calculate Orv');
  const title = doc.createElement('h2');
  title.textContent = 'Tavro Calculate Orv';
  const heading = doc.createElement('h3');
  heading.textContent = 'Tehnička pogreška';
  const text = doc.createElement('p');
  text.className = 'tavro-orv-error';
  text.textContent = message;
  aside.append(title, heading, text);
  doc.getElementById('orvResearchPanel')?.remove();
  doc.body.append(aside);
  doc.documentElement.classList.add('tavro-orv-locked');
}

export async function startStudy(win: Window): Promise<StudyProtocol | null> {
  const query = new URLSearchParams(win.location.search);
  if (!studyRequested(query, win)) return null;
  const doc = win.document;
  try {
    const { manifest, apiBase } = await loadManifest(win, query);
    const activity = await waitFor(win, () => Reflect.get(win, 'TavroCalculateActivityEngine') as ActivityHandle | undefined);
    const bridge = await waitFor(win, () => Reflect.get(win, 'TavroCalculateActivityBridge') as StudyBridge | undefined);
    if (isMainMode(manifest)) {
      const media = Array.isArray(activity.config['media']) ? (activity.config['media'] as Rec[]) : [];
      checkMessagesForMain(manifest, media);
    }
    const validation = Reflect.get(win, 'TavroActivityValidation') as StudyDeps['validation'] | undefined;
    if (!validation) throw new StudyError('Activity validator nije učitan.');
    const grader = (Reflect.get(win, 'TavroResearchGrader') as StudyDeps['grader'] | undefined) ?? null;
    let panel: StudyPanel | null = null;
    const study = new StudyProtocol({
      manifest,
      apiBase,
      activity,
      bridge,
      validation,
      grader,
      storage: localStorageOf(win),
      fetch: win.fetch.bind(win),
      timers: { set: (fn, ms) => win.setTimeout(fn, ms), clear: (h) => win.clearTimeout(h as number) },
      now: () => Date.now(),
      uuid: () => randomUuid(win.crypto),
      randomUint32: () => win.crypto.getRandomValues(new Uint32Array(1))[0] ?? 0,
      warn: (message) => console.warn(message),
      render: () => panel?.render(),
    });
    panel = new StudyPanel(study, {
      doc,
      win,
      technicalAnswer: () => ({
        viewportWidth: win.innerWidth,
        viewportHeight: win.innerHeight,
        localStorageAvailable: localStorageOf(win) !== null,
        onlineAtSubmit: win.navigator.onLine,
        userAgent: win.navigator.userAgent,
      }),
      playTone: () => playTone(win),
    });
    panel.render();
    listen(win, study);
    publishHandle(win, study);
    await study.start();
    win.setInterval(() => {
      study.tick();
      if (study.state.phase === 'MESSAGE_1' || study.state.phase === 'MESSAGE_2') panel?.render();
      else panel?.updateClock();
    }, TICK_MS);
    panel.render(true);
    return study;
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    console.error('[Tavro Orv]', message);
    failurePanel(doc, message);
    return null;
  }
}

function listen(win: Window, study: StudyProtocol): void {
  const doc = win.document;
  win.addEventListener(MUTATION, () => study.onMutation());
  win.addEventListener('focus', () => study.log('window_focus'));
  win.addEventListener('blur', () => study.log('window_blur'));
  doc.addEventListener('visibilitychange', () => study.log(doc.visibilityState === 'hidden' ? 'visibility_hidden' : 'visibility_visible'));
  win.addEventListener('online', () => study.log('connection_online'));
  win.addEventListener('offline', () => study.log('connection_offline'));
  // The pasted content is never read.
  doc.addEventListener('paste', () => study.log('paste_detected', { contentCaptured: false }), true);
  win.addEventListener('pagehide', () => {
    study.checkpoint();
    study.log('session_unload');
  });
  win.setInterval(() => {
    if (doc.visibilityState === 'visible' && study.state.phase !== 'COMPLETE' && study.state.phase !== 'EXCLUDED') {
      study.log('heartbeat', { focused: doc.hasFocus() });
    }
  }, HEARTBEAT_MS);
}

function publishHandle(win: Window, study: StudyProtocol): void {
  const copy = <T>(value: T): T => structuredClone(value);
  const handle = Object.freeze({
    version: RUNTIME_VERSION,
    get manifest() {
      return copy(study.manifest);
    },
    get state() {
      return copy(study.state);
    },
    sync: () => study.sync(),
    gradeFinalTest: () => copy(study.gradeFinalTest()),
  });
  Object.defineProperty(win, 'TavroCalculateOrv', { value: handle, configurable: false, writable: false });
}
