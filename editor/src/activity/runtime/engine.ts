// The activity runtime's state machine: steps, flow rules and nodes, attempts, feedback,
// idleness, instructor messages and their gate, the event log. It reaches the page only
// through the injected bridge, clock, timers, store and view, so Node tests drive it whole.
import type { LoadedActivity } from '../validation/definition';
import type { ConditionResult } from '../validation/conditions';
import { ENGINE_VERSION, safeId } from './ids';
import { eventsCsv, exportFileName } from './log-export';
import { assembleState, Persister } from './persist';
import { freshState, overlayState, type ActivityEvent, type InstructorMessage, type MediaMetric, type ParticipantState, type StepState } from './state';
import type { StateStore } from './store';

type Rec = Record<string, unknown>;

export interface RuntimeBridge {
  readonly coreVersion: string;
  readonly workbook: Rec;
  readonly workbookJSON?: string;
  loadWorkbook(data: unknown): boolean;
  selection(): { range: { minRow: number; maxRow: number; minCol: number; maxCol: number }; activeCell: { row: number; col: number }; sheetName: string };
}

export interface RuntimeValidation {
  validateCondition(condition: unknown, bridge: never): ConditionResult;
  mutationRelevant(condition: unknown, mutation: unknown): boolean;
  formatA1(row: number, col: number): string;
}

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export interface Clock {
  now(): number;
  monotonic(): number;
}

export interface RuntimeView {
  render(): void;
  storageProblem(error: unknown): void;
}

export interface RuntimeOptions {
  loaded: LoadedActivity;
  bridge: RuntimeBridge;
  validation: RuntimeValidation;
  clock: Clock;
  timers: Timers;
  store: StateStore | null;
  participantId: string;
  sessionId: string;
  uuid(): string;
  resetRequested?: boolean;
  view?: RuntimeView;
}

export interface ChangeRecord {
  label: string;
  sheetName: string;
  activeCell: { row: number; col: number; a1: string } | null;
  entryKind: string;
  // Every rectangle the change wrote, so a paste or a fill is judged by all the cells it changed.
  changes: { sheetName: string; range: { minRow: number; maxRow: number; minCol: number; maxCol: number } }[];
  // The change may have touched anything (a load, a replaced workbook).
  everything: boolean;
}

export interface CurrentFeedback {
  token: number;
  kind: string;
  stepId: string;
  items: Rec[];
  logged: boolean;
}

interface RouteFrom {
  fromStepId?: string;
  fromNodeId?: string;
  reason: string;
}

const MAX_MESSAGES = 200;
// The student's workbook is kept beside the state, a moment after the last edit, so a reload
// brings back the work and not only the log. Larger workbooks are not copied.
const WORKBOOK_SAVE_MS = 800;
const MAX_WORKBOOK_CHARS = 16 * 1024 * 1024;
const ROUTE_DEPTH = 50;
// A chain of zero-delay waits and messages yields to a timer on every wait; past this many wait
// completions within one second without a step in between the flow is ended.
const WAIT_BURST = 50;
const MILESTONES = [25, 50, 75, 90, 100];

const record = (value: unknown): Rec | null => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Rec) : null);
const num = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const round2 = (n: number): number => Math.round(n * 100) / 100;

export function feedbackItems(spec: unknown): Rec[] {
  if (Array.isArray(spec)) return spec.map(record).filter((i): i is Rec => i !== null);
  const one = record(spec);
  return one ? [one] : [];
}

const itemType = (item: Rec): string => (typeof item['type'] === 'string' && item['type'] ? item['type'] : 'text');

export class ActivityRuntime {
  readonly loaded: LoadedActivity;
  readonly settings: Rec;
  readonly stateKey: string;
  state!: ParticipantState;
  feedback: CurrentFeedback | null = null;
  storageError: unknown = null;
  view: RuntimeView | null;
  readonly #o: RuntimeOptions;
  readonly #persist: Persister;
  #eventSeq = 0;
  #clockStart = 0;
  #feedbackToken = 0;
  #chainOrigin: string | null = null;
  #queued: unknown = null;
  #pendingChanges: ChangeRecord[] = [];
  #idle: unknown = null;
  #idleStep = '';
  #wait: unknown = null;
  #gate: unknown = null;
  #poll: unknown = null;
  #selectionKey = '';
  #waitBurst: number[] = [];
  #stopped = false;
  #storedWorkbook: string | null = null;
  #workbookTimer: unknown = null;

  constructor(options: RuntimeOptions) {
    this.#o = options;
    this.loaded = options.loaded;
    this.settings = record(options.loaded.definition['settings']) ?? {};
    this.view = options.view ?? null;
    const id = String(options.loaded.definition['activityId']);
    this.stateKey = `tavro.activity.v1.${safeId(id)}.${safeId(options.participantId)}.${safeId(options.sessionId)}`;
    const store = this.persistLocal ? options.store : null;
    this.#persist = new Persister(store, this.stateKey, options.participantId, (error) => {
      this.storageError = error;
      this.view?.storageProblem(error);
    });
  }

  // ---- switches ----
  get persistLocal(): boolean {
    return this.settings['persistLocal'] !== false;
  }
  get observe(): boolean {
    return this.settings['progression'] === 'observe';
  }
  get flowMode(): boolean {
    return !this.observe && this.settings['strictOrder'] !== false;
  }
  get feedbackEnabled(): boolean {
    return this.settings['feedbackEnabled'] !== false;
  }
  get messageMode(): boolean {
    return this.loaded.participantUI.mode === 'instructorMessages';
  }
  get maxEvents(): number {
    return Math.max(100, num(this.settings['maxEvents'], 5000));
  }
  get steps(): Rec[] {
    return this.loaded.steps;
  }

  #nowIso(): string {
    return new Date(this.#o.clock.now()).toISOString();
  }
  #stepIndex(id: string): number {
    return this.steps.findIndex((s) => s['id'] === id);
  }
  #stepState(id: string): StepState {
    return this.state.steps[id] as StepState;
  }

  // ---- start ----
  async restore(): Promise<void> {
    const definition = this.loaded.definition;
    const fresh = freshState(
      String(definition['activityId']),
      typeof definition['version'] === 'string' && definition['version'] ? definition['version'] : '1',
      this.#o.participantId,
      this.#o.sessionId,
      this.steps.map((s) => String(s['id'])),
      this.#nowIso(),
    );
    let state = fresh;
    let eventSeq = 0;
    const store = this.persistLocal ? this.#o.store : null;
    if (store && this.#o.resetRequested) await store.remove(this.stateKey).catch(() => undefined);
    else if (store) {
      try {
        const parts = await store.load(this.stateKey);
        const assembled = assembleState(parts);
        const kept = parts.find((p) => p.part === 'workbook')?.value;
        if (typeof kept === 'string') this.#storedWorkbook = kept;
        if (assembled) {
          state = overlayState(fresh, assembled.state);
          eventSeq = state === fresh ? 0 : assembled.eventSeq;
        }
        // Leftovers of a state that cannot be read must not mix into the fresh one.
        if (state === fresh && parts.length > 0) await store.remove(this.stateKey);
      } catch (error) {
        this.storageError = error;
        this.view?.storageProblem(error);
      }
    }
    this.state = state;
    this.#eventSeq = Math.max(eventSeq, state.events.length);
    if (state === fresh) {
      this.#persist.markAll();
      this.#storedWorkbook = null;
    }
    this.#clockStart = this.#o.clock.monotonic();
  }

  // Loads the starting workbook once per state, begins the flow and logs the opening.
  open(): void {
    this.#loadTemplate();
    this.beginFlow();
    this.logEvent('activity_open', {
      activityVersion: this.state.activityVersion,
      coreVersion: this.#o.bridge.coreVersion,
      engineVersion: ENGINE_VERSION,
      resumed: this.state.events.length > 1,
    });
    this.#selectionKey = this.#readSelectionKey() ?? '';
    this.#startPolling();
    this.evaluate(null, false);
    this.#armGate();
  }

  #loadTemplate(): void {
    const kept = this.#storedWorkbook;
    this.#storedWorkbook = null;
    if (kept !== null) {
      if (this.#o.bridge.loadWorkbook(kept)) this.logEvent('workbook_restored', {});
      return;
    }
    const template = this.loaded.definition['initialWorkbook'];
    if (template === undefined || template === null || this.state.templateLoaded) return;
    if (!this.#o.bridge.loadWorkbook(structuredClone(template))) return;
    this.state.templateLoaded = true;
    this.#persist.markHead();
    const title = record(template)?.['title'] ?? record(record(template)?.['properties'])?.['title'];
    this.logEvent('template_loaded', { title: typeof title === 'string' ? title : '' });
  }

  // ---- log ----
  logEvent(type: string, data: Rec = {}): ActivityEvent {
    const event: ActivityEvent = {
      ...structuredClone(data),
      id: this.#o.uuid(),
      timestamp: this.#nowIso(),
      elapsedMs: Math.max(0, Math.round(this.#o.clock.monotonic() - this.#clockStart)),
      type,
    };
    const events = this.state.events;
    events.push(event);
    this.#persist.appendEvent(this.#eventSeq++, events.length - 1);
    const over = events.length - this.maxEvents;
    if (over > 0) {
      events.splice(0, over);
      const first = this.#eventSeq - events.length - over;
      this.#persist.shiftEvents(over);
      this.#persist.dropEvents(Array.from({ length: over }, (_, i) => first + i));
    }
    this.save();
    return event;
  }

  save(): Promise<void> {
    this.state.updatedAt = this.#nowIso();
    this.#persist.markHead();
    return this.#persist.flush(this.state, this.#eventSeq);
  }

  settled(): Promise<void> {
    return this.#persist.settled();
  }

  #render(): void {
    this.view?.render();
  }

  // ---- visibility ----
  visibleStepIndex(): number {
    const n = this.steps.length;
    if (n === 0) return -1;
    if (this.observe) return Math.min(Math.max(0, Math.trunc(this.state.displayStepIndex)), n - 1);
    if (this.flowMode && this.state.activeStepId) {
      const i = this.#stepIndex(this.state.activeStepId);
      if (i >= 0) return i;
    }
    const open = this.steps.findIndex((s) => this.#stepState(String(s['id'])).status !== 'completed');
    return open >= 0 ? open : n - 1;
  }

  completedCount(): number {
    return this.steps.filter((s) => this.#stepState(String(s['id'])).status === 'completed').length;
  }

  isComplete(): boolean {
    if (this.state.completedAt) return true;
    return this.flowMode ? this.state.flowFinished : this.completedCount() === this.steps.length;
  }

  // ---- steps ----
  #startStep(id: string): void {
    const s = this.#stepState(id);
    if (!s) return;
    const stepIndex = this.#stepIndex(id);
    if (s.status === 'completed') {
      s.status = 'pending';
      s.completedAt = '';
      s.durationMs = null;
      s.startedAt = '';
      this.#persist.markStep(id);
      this.logEvent('step_reentered', { stepId: id, stepIndex });
    }
    if (!s.startedAt || s.status === 'branched') {
      s.startedAt = this.#nowIso();
      s.status = 'active';
      s.idleTriggered = false;
      this.#persist.markStep(id);
      this.logEvent('step_started', { stepId: id, stepIndex });
    }
  }

  beginFlow(): void {
    if (!this.flowMode) {
      const i = this.visibleStepIndex();
      if (i >= 0) this.#startStep(String(this.steps[i]?.['id']));
      return;
    }
    const state = this.state;
    this.#chainOrigin = null;
    if (state.flowStarted) {
      if (state.flowFinished) return;
      if (state.activeFlowNodeId) {
        const node = this.loaded.flowNodes.find((n) => n['id'] === state.activeFlowNodeId);
        if (!node) return this.#finishFlow({ reason: 'missing_flow_node', target: state.activeFlowNodeId });
        if (node['type'] === 'wait') return this.#armWait(node);
        state.activeFlowNodeId = '';
        return this.#enterNode(node, 0);
      }
      if (state.activeStepId && this.#stepState(state.activeStepId)) return this.#startStep(state.activeStepId);
      const next = this.steps.find((s) => {
        const status = this.#stepState(String(s['id'])).status;
        return status !== 'completed' && status !== 'branched';
      });
      if (!next) {
        state.flowFinished = true;
        this.#persist.markHead();
        return;
      }
      state.activeStepId = String(next['id']);
      this.#persist.markHead();
      return this.#startStep(state.activeStepId);
    }
    state.flowStarted = true;
    this.#persist.markHead();
    this.#route(this.loaded.definition['flowStart'] ?? 'next', { reason: 'start' }, 0);
  }

  // ---- flow ----
  #finishFlow(fields: Rec): void {
    const state = this.state;
    state.activeStepId = '';
    state.activeFlowNodeId = '';
    state.flowFinished = true;
    this.#clearTimer('wait');
    this.#persist.markHead();
    this.logEvent('flow_finish', fields);
  }

  #route(target: unknown, from: RouteFrom, depth: number): void {
    const fromStepIndex = from.fromStepId ? this.#stepIndex(from.fromStepId) : -1;
    const origin = { fromStepId: from.fromStepId ?? '', fromStepIndex, fromNodeId: from.fromNodeId ?? '' };
    if (depth > ROUTE_DEPTH) return this.#finishFlow({ reason: 'flow_guard', target: typeof target === 'string' ? target : '' });
    let t = target === undefined || target === null || target === '' ? 'next' : target;
    if (t === 'next') {
      const base = from.fromStepId ? fromStepIndex : from.fromNodeId && this.#chainOrigin ? this.#stepIndex(this.#chainOrigin) : -1;
      const next = this.steps[base + 1];
      t = next ? String(next['id']) : 'finish';
    }
    if (t === 'finish') return this.#finishFlow({ ...origin, reason: from.reason, target: 'finish' });
    if (typeof t === 'string' && t.startsWith('node:')) {
      const id = t.slice(5);
      const node = this.loaded.flowNodes.find((n) => n['id'] === id);
      if (!node) return this.#finishFlow({ reason: 'missing_flow_node', target: t });
      if (from.fromStepId) this.#chainOrigin = from.fromStepId;
      else if (!from.fromNodeId) this.#chainOrigin = null;
      this.state.activeStepId = '';
      this.state.activeFlowNodeId = id;
      this.#persist.markHead();
      this.logEvent('flow_transition', { ...origin, toNodeId: id, reason: from.reason });
      return this.#enterNode(node, depth + 1);
    }
    const index = typeof t === 'string' ? this.#stepIndex(t) : -1;
    if (index < 0) {
      this.logEvent('flow_invalid_target', { ...origin, reason: from.reason, target: String(t) });
      return this.#finishFlow({ reason: 'invalid_target', target: String(t) });
    }
    const stepId = t as string;
    if (stepId === from.fromStepId && from.reason === 'onComplete') {
      this.logEvent('flow_invalid_self_loop', { fromStepId: stepId, fromStepIndex, reason: from.reason });
      return this.#finishFlow({ reason: 'self_loop', fromStepId: stepId });
    }
    this.state.activeFlowNodeId = '';
    this.state.activeStepId = stepId;
    this.#waitBurst = [];
    this.#persist.markHead();
    this.#startStep(stepId);
    this.logEvent('flow_transition', { ...origin, toStepId: stepId, toStepIndex: index, reason: from.reason });
  }

  #enterNode(node: Rec, depth: number): void {
    const id = String(node['id']);
    const visit = (this.state.flowNodeVisits[id] ?? 0) + 1;
    this.state.flowNodeVisits[id] = visit;
    this.#persist.markHead();
    this.logEvent('flow_node_enter', { nodeId: id, nodeType: node['type'], title: typeof node['title'] === 'string' ? node['title'] : '', visit });
    if (node['type'] === 'message') {
      if (this.feedbackEnabled) this.showFeedback(node['feedback'], 'flow-message', `flow:${id}:visit:${visit}`, '');
      this.logEvent('flow_node_message', { nodeId: id, visit });
      this.state.activeFlowNodeId = '';
      return this.#route(node['next'] ?? 'finish', { fromNodeId: id, reason: 'message' }, depth);
    }
    if (node['type'] === 'condition') {
      const ref = String(node['conditionRef'] ?? '');
      const step = this.steps.find((s) => s['id'] === ref);
      const result = step ? this.#check(step['condition']) : { ok: false, reason: 'missing_condition_ref' };
      this.logEvent('flow_node_condition', { nodeId: id, conditionRef: ref, success: result.ok, reason: result.reason });
      this.state.activeFlowNodeId = '';
      const target = result.ok ? node['trueTarget'] : node['falseTarget'];
      return this.#route(target ?? 'finish', { fromNodeId: id, reason: result.ok ? 'condition_true' : 'condition_false' }, depth);
    }
    this.#armWait(node);
  }

  #armWait(node: Rec): void {
    const id = String(node['id']);
    const delay = Math.max(0, num(node['delayMs'], 0));
    this.#setTimer('wait', delay, () => {
      if (this.state.activeFlowNodeId !== id || this.isComplete()) return;
      const now = this.#o.clock.monotonic();
      this.#waitBurst = this.#waitBurst.filter((t) => now - t < 1000);
      this.#waitBurst.push(now);
      this.logEvent('flow_node_wait_complete', { nodeId: id, delayMs: delay });
      this.state.activeFlowNodeId = '';
      this.#persist.markHead();
      if (this.#waitBurst.length > WAIT_BURST) this.#finishFlow({ reason: 'flow_guard', target: String(node['next'] ?? 'finish') });
      else this.#route(node['next'] ?? 'finish', { fromNodeId: id, reason: 'wait_complete' }, 0);
      this.save();
      this.#render();
      this.evaluate(null, false);
    });
  }

  // ---- checking ----
  #check(condition: unknown): { ok: boolean; reason: string; error?: string } {
    try {
      const result = this.#o.validation.validateCondition(condition, this.#o.bridge as never);
      return { ok: result.ok, reason: result.reason };
    } catch (error) {
      return { ok: false, reason: 'validator_error', error: error instanceof Error ? error.message : String(error) };
    }
  }

  #relevant(condition: unknown, changes: ChangeRecord[]): boolean {
    try {
      return changes.some((change) =>
        change.everything
          ? true
          : change.changes.length > 0
          ? change.changes.some((c) => this.#o.validation.mutationRelevant(condition, c))
          : this.#o.validation.mutationRelevant(condition, { sheetName: change.sheetName, activeCell: change.activeCell }),
      );
    } catch {
      return true;
    }
  }

  #checkStep(step: Rec, changes: ChangeRecord[], manual: boolean): boolean {
    const id = String(step['id']);
    const s = this.#stepState(id);
    s.lastCheckedAt = this.#nowIso();
    this.#persist.markStep(id);
    const result = this.#check(step['condition']);
    if (result.ok) {
      this.#completeStep(step);
      return true;
    }
    if (changes.length > 0 && this.#relevant(step['condition'], changes)) this.#countAttempt(step, result.reason);
    if (manual) this.logEvent('manual_check', { stepId: id, success: false, reason: result.reason || 'not_matched' });
    return false;
  }

  #countAttempt(step: Rec, reason: string): void {
    const id = String(step['id']);
    const s = this.#stepState(id);
    s.attempts += 1;
    this.#persist.markStep(id);
    this.logEvent('step_attempt', { stepId: id, attempt: s.attempts, success: false, reason });
    const spec = record(step['feedback'])?.['onIncorrect'];
    if (this.feedbackEnabled && spec !== undefined) {
      const first = feedbackItems(spec)[0] ?? {};
      const after = Math.max(1, Math.trunc(num(first['afterAttempts'], 1)));
      const every = Math.max(0, Math.trunc(num(first['repeatEvery'], 0)));
      if (s.attempts === after || (every > 0 && s.attempts > after && (s.attempts - after) % every === 0)) {
        this.showFeedback(spec, 'incorrect', `step:${id}:incorrect:${s.attempts}`, id);
      }
    }
    if (!this.flowMode) return;
    const rule = record(record(step['flow'])?.['onIncorrect']);
    const threshold = rule ? Math.trunc(num(rule['afterAttempts'], 0)) : 0;
    if (threshold > 0 && s.attempts >= threshold) {
      s.status = 'branched';
      this.#persist.markStep(id);
      this.logEvent('step_branched', { stepId: id, stepIndex: this.#stepIndex(id), attempt: s.attempts, reason: 'onIncorrect' });
      this.#route(rule?.['target'] ?? 'next', { fromStepId: id, reason: 'onIncorrect' }, 0);
    }
  }

  #completeStep(step: Rec): void {
    const id = String(step['id']);
    const s = this.#stepState(id);
    if (s.status === 'completed') return;
    const now = this.#nowIso();
    s.status = 'completed';
    s.completedAt = now;
    s.lastCheckedAt = now;
    s.durationMs = s.startedAt ? Math.max(0, Date.parse(now) - Date.parse(s.startedAt)) : null;
    this.#persist.markStep(id);
    this.logEvent('step_completed', { stepId: id, stepIndex: this.#stepIndex(id), attempts: s.attempts, durationMs: s.durationMs });
    const onComplete = record(step['feedback'])?.['onComplete'];
    if (this.feedbackEnabled && onComplete !== undefined) this.showFeedback(onComplete, 'complete', `step:${id}:complete`, id);
    if (this.flowMode) {
      const rule = record(step['flow'])?.['onComplete'];
      const target = record(rule) ? (rule as Rec)['target'] : rule;
      this.#route(target ?? 'next', { fromStepId: id, reason: 'onComplete' }, 0);
    } else if (!this.observe) {
      const next = this.steps[this.#stepIndex(id) + 1];
      if (next) this.#startStep(String(next['id']));
    }
  }

  // One evaluation. The change records are those of the edits since the last one.
  evaluate(changes: ChangeRecord[] | null, manual: boolean): void {
    if (this.#stopped) return;
    if (this.gateBlocks()) {
      this.save();
      this.#render();
      this.#clearTimer('idle');
      return;
    }
    let pending = changes ?? [];
    if (this.flowMode) {
      if (!this.state.activeFlowNodeId) {
        const limit = Math.max(1, 3 * (this.steps.length + this.loaded.flowNodes.length));
        for (let i = 0; i < limit && !this.state.flowFinished && !this.state.activeFlowNodeId; i++) {
          const index = this.visibleStepIndex();
          const step = this.steps[index];
          if (!step) break;
          const ok = this.#checkStep(step, pending, manual);
          // The edit belongs to the step that was visible when it was made.
          pending = [];
          if (!ok || this.gateBlocks()) break;
        }
      }
    } else {
      for (const step of this.steps) {
        if (this.#stepState(String(step['id'])).status === 'completed') continue;
        this.#checkStep(step, pending, manual);
        if (this.gateBlocks()) break;
      }
    }
    const complete = this.flowMode ? this.state.flowFinished : this.completedCount() === this.steps.length;
    if (complete && !this.state.completedAt) {
      this.state.completedAt = this.#nowIso();
      this.#persist.markHead();
      this.logEvent('activity_completed', {
        completedSteps: this.completedCount(),
        durationMs: Math.max(0, Date.parse(this.state.completedAt) - Date.parse(this.state.startedAt)),
        flowFinished: this.state.flowFinished,
      });
      const onComplete = record(this.loaded.definition['feedback'])?.['onComplete'];
      if (this.feedbackEnabled && onComplete !== undefined) this.showFeedback(onComplete, 'activity-complete', 'activity:complete', '');
    }
    this.save();
    this.#render();
    this.#armIdle();
  }

  queueEvaluation(change: ChangeRecord | null): void {
    if (change) this.#pendingChanges.push(change);
    if (this.#queued !== null) return;
    this.#queued = this.#o.timers.set(() => {
      this.#queued = null;
      const changes = this.#pendingChanges;
      this.#pendingChanges = [];
      this.evaluate(changes, false);
    }, 20);
  }

  // ---- page input ----
  changeRecord(detail: unknown): ChangeRecord {
    const d = record(detail) ?? {};
    const cut = (value: unknown, n: number, fallback: string) => (typeof value === 'string' && value !== '' ? value.slice(0, n) : fallback);
    const active = record(d['activeCell']);
    const row = active ? active['row'] : undefined;
    const col = active ? active['col'] : undefined;
    const finite = typeof row === 'number' && Number.isFinite(row) && typeof col === 'number' && Number.isFinite(col);
    const changes: ChangeRecord['changes'] = [];
    for (const item of Array.isArray(d['changes']) ? (d['changes'] as unknown[]).slice(0, 1000) : []) {
      const c = record(item);
      const r = record(c?.['range']);
      if (!c || !r) continue;
      const b = [r['minRow'], r['maxRow'], r['minCol'], r['maxCol']];
      if (!b.every((v) => typeof v === 'number' && Number.isFinite(v))) continue;
      changes.push({ sheetName: cut(c['sheetName'], 100, ''), range: { minRow: b[0] as number, maxRow: b[1] as number, minCol: b[2] as number, maxCol: b[3] as number } });
    }
    return {
      label: cut(d['label'], 120, 'change'),
      sheetName: cut(d['sheetName'], 100, ''),
      activeCell: finite ? { row: row as number, col: col as number, a1: this.#o.validation.formatA1(row as number, col as number) } : null,
      entryKind: cut(d['entryKind'], 32, 'change'),
      changes,
      everything: d['everything'] === true,
    };
  }

  onMutation(detail: unknown): void {
    if (this.#stopped) return;
    const change = this.changeRecord(detail);
    this.logEvent('workbook_action', { label: change.label, sheetName: change.sheetName, activeCell: change.activeCell, entryKind: change.entryKind });
    this.#touchIdle();
    this.queueEvaluation(change);
    this.#scheduleWorkbookSave();
  }

  #scheduleWorkbookSave(): void {
    if (!this.#persist.enabled || this.#workbookTimer !== null) return;
    this.#workbookTimer = this.#o.timers.set(() => {
      this.#workbookTimer = null;
      this.saveWorkbook();
    }, WORKBOOK_SAVE_MS);
  }

  saveWorkbook(): void {
    if (!this.#persist.enabled) return;
    let text: string | undefined;
    try {
      text = this.#o.bridge.workbookJSON;
    } catch {
      return;
    }
    if (typeof text !== 'string' || text.length > MAX_WORKBOOK_CHARS) return;
    void this.#persist.writeExtra('workbook', text);
  }

  #readSelectionKey(): string | null {
    try {
      const s = this.#o.bridge.selection();
      return JSON.stringify([s.sheetName, s.activeCell.row, s.activeCell.col, s.range.minRow, s.range.maxRow, s.range.minCol, s.range.maxCol]);
    } catch {
      return null;
    }
  }

  pollSelection(): void {
    if (this.#stopped) return;
    const key = this.#readSelectionKey();
    if (key === null || key === this.#selectionKey) return;
    this.#selectionKey = key;
    const s = this.#o.bridge.selection();
    const a1 = this.#o.validation.formatA1(s.activeCell.row, s.activeCell.col);
    this.logEvent('selection_changed', { sheetName: s.sheetName, activeCell: { row: s.activeCell.row, col: s.activeCell.col, a1 }, range: { ...s.range } });
    this.#touchIdle();
    this.queueEvaluation(null);
  }

  #startPolling(): void {
    if (this.settings['logSelections'] === false) return;
    const period = Math.max(200, num(this.settings['selectionPollMs'], 350) || 350);
    const tick = () => {
      this.pollSelection();
      if (!this.#stopped) this.#poll = this.#o.timers.set(tick, period);
    };
    this.#poll = this.#o.timers.set(tick, period);
  }

  // ---- idleness ----
  #touchIdle(): void {
    const step = this.steps[this.visibleStepIndex()];
    if (step) {
      const s = this.#stepState(String(step['id']));
      if (s.idleTriggered) {
        s.idleTriggered = false;
        this.#persist.markStep(String(step['id']));
      }
    }
    this.#armIdle();
  }

  #armIdle(): void {
    this.#clearTimer('idle');
    if (this.isComplete() || (this.flowMode && this.state.flowFinished) || this.state.activeFlowNodeId || this.gateBlocks()) return;
    const step = this.steps[this.visibleStepIndex()];
    if (!step) return;
    const id = String(step['id']);
    const s = this.#stepState(id);
    const ms = num(record(step['triggers'])?.['idleAfterMs'], 0);
    if (ms <= 0 || s.idleTriggered || s.status === 'completed') return;
    this.#idleStep = id;
    this.#setTimer('idle', ms, () => {
      const visible = this.steps[this.visibleStepIndex()];
      if (!visible || visible['id'] !== this.#idleStep || this.isComplete()) return;
      s.idleTriggered = true;
      s.idleCount += 1;
      this.#persist.markStep(id);
      this.logEvent('idle_trigger', { stepId: id, stepIndex: this.#stepIndex(id), idleAfterMs: ms, idleCount: s.idleCount });
      const spec = record(step['feedback'])?.['onIdle'];
      if (this.feedbackEnabled && spec !== undefined) this.showFeedback(spec, 'idle', `step:${id}:idle:${s.idleCount}`, id);
      const rule = record(step['flow'])?.['onIdle'];
      if (this.flowMode && rule !== undefined && rule !== null) this.#route(record(rule) ? (rule as Rec)['target'] : rule, { fromStepId: id, reason: 'onIdle' }, 0);
      this.save();
      this.#render();
      if (this.state.flowFinished) this.evaluate(null, false);
    });
  }

  // ---- timers ----
  #setTimer(which: 'idle' | 'wait' | 'gate', ms: number, fn: () => void): void {
    this.#clearTimer(which);
    const handle = this.#o.timers.set(() => {
      if (which === 'idle') this.#idle = null;
      else if (which === 'wait') this.#wait = null;
      else this.#gate = null;
      if (!this.#stopped) fn();
    }, ms);
    if (which === 'idle') this.#idle = handle;
    else if (which === 'wait') this.#wait = handle;
    else this.#gate = handle;
  }

  #clearTimer(which: 'idle' | 'wait' | 'gate'): void {
    const handle = which === 'idle' ? this.#idle : which === 'wait' ? this.#wait : this.#gate;
    if (handle !== null) this.#o.timers.clear(handle);
    if (which === 'idle') this.#idle = null;
    else if (which === 'wait') this.#wait = null;
    else this.#gate = null;
  }

  // ---- feedback and instructor messages ----
  showFeedback(spec: unknown, kind: string, deliveryKey: string, stepId: string): void {
    const items = feedbackItems(spec);
    if (items.length === 0) return;
    if (this.messageMode) {
      this.deliver(spec, { kind, deliveryKey, stepId });
      return;
    }
    this.feedback = { token: ++this.#feedbackToken, kind, stepId, items, logged: false };
    this.#render();
  }

  // The panel reports that it drew the current feedback.
  feedbackDrawn(token: number, types: string[]): void {
    const f = this.feedback;
    if (!f || f.token !== token || f.logged) return;
    f.logged = true;
    this.logEvent('feedback_shown', { kind: f.kind, stepId: f.stepId, types });
  }

  clearFeedback(): void {
    this.feedback = null;
  }

  deliver(spec: unknown, options: { kind?: string; deliveryKey?: string; stepId?: string }): InstructorMessage | null {
    const items = feedbackItems(spec);
    if (items.length === 0) return null;
    const key = typeof options.deliveryKey === 'string' ? options.deliveryKey : '';
    if (key && this.state.instructorDeliveries[key]) {
      const earlier = this.state.instructorMessages.find((m) => m.id === this.state.instructorDeliveries[key]);
      if (earlier) return earlier;
    }
    const message: InstructorMessage = {
      id: this.#o.uuid(),
      deliveryKey: key,
      kind: options.kind || 'orv-message',
      stepId: options.stepId ?? '',
      createdAt: this.#nowIso(),
      openedAt: '',
      closedAt: '',
      gateReleasedAt: '',
      lastReopenedAt: '',
      reopenCount: 0,
      metrics: { textDisplayedAt: '', imageDisplayedAt: '', media: {} },
      spec: structuredClone(spec),
    };
    const list = this.state.instructorMessages;
    list.push(message);
    while (list.length > MAX_MESSAGES) {
      const dropped = list.shift() as InstructorMessage;
      this.#persist.dropMessage(dropped.id);
    }
    if (key) this.state.instructorDeliveries[key] = message.id;
    this.#persist.markMessage(message.id, true);
    this.#persist.markHead();
    this.logEvent('instructor_message_available', { ...this.#messageFields(message), types: items.map(itemType) });
    this.#render();
    this.#armGate();
    return message;
  }

  #messageFields(m: InstructorMessage): Rec {
    return { messageId: m.id, deliveryKey: m.deliveryKey, kind: m.kind, stepId: m.stepId };
  }

  message(id: string): InstructorMessage | undefined {
    return this.state.instructorMessages.find((m) => m.id === id);
  }

  #blocking(m: InstructorMessage): boolean {
    const gate = this.loaded.participantUI.messageGate;
    if (gate === 'none' || m.gateReleasedAt) return false;
    return gate === 'opened' ? !m.openedAt : !m.closedAt;
  }

  gateBlocks(): boolean {
    return this.messageMode && this.state.instructorMessages.some((m) => this.#blocking(m));
  }

  #armGate(): void {
    this.#clearTimer('gate');
    const timeout = this.loaded.participantUI.messageGateTimeoutMs;
    if (!this.messageMode || timeout <= 0) return;
    const first = this.state.instructorMessages.find((m) => this.#blocking(m));
    if (!first) return;
    const delay = Math.max(0, Date.parse(first.createdAt) + timeout - this.#o.clock.now());
    this.#setTimer('gate', delay, () => {
      if (!this.#blocking(first)) return this.#armGate();
      first.gateReleasedAt = this.#nowIso();
      this.#persist.markMessage(first.id);
      this.logEvent('instructor_message_gate_timeout', { ...this.#messageFields(first), gate: this.loaded.participantUI.messageGate, timeoutMs: timeout });
      this.#render();
      this.queueEvaluation(null);
      this.#armGate();
    });
  }

  openMessage(id: string): void {
    const m = this.message(id);
    if (!m) return;
    if (m.closedAt) {
      m.reopenCount += 1;
      m.lastReopenedAt = this.#nowIso();
      this.#persist.markMessage(id);
      this.logEvent('instructor_message_reopened', { ...this.#messageFields(m), reopenCount: m.reopenCount });
    } else if (!m.openedAt) {
      m.openedAt = this.#nowIso();
      this.#persist.markMessage(id);
      this.logEvent('instructor_message_opened', this.#messageFields(m));
    }
    this.state.activeInstructorMessageId = id;
    this.state.instructorHistoryOpen = false;
    this.#persist.markHead();
    this.save();
    this.#render();
    if (this.loaded.participantUI.messageGate === 'opened') this.queueEvaluation(null);
  }

  closeMessage(id: string, external = false): boolean {
    const m = this.message(id);
    if (!m) return false;
    if (!m.closedAt) {
      m.closedAt = this.#nowIso();
      this.#persist.markMessage(id);
      this.logEvent('instructor_message_closed', external ? { ...this.#messageFields(m), closedBy: 'external' } : this.#messageFields(m));
    }
    if (this.state.activeInstructorMessageId === id) this.state.activeInstructorMessageId = '';
    this.#persist.markHead();
    this.save();
    this.#render();
    if (this.loaded.participantUI.messageGate === 'closed') this.queueEvaluation(null);
    return true;
  }

  toggleHistory(): void {
    this.state.instructorHistoryOpen = !this.state.instructorHistoryOpen;
    this.#persist.markHead();
    this.save();
    this.#render();
  }

  // What the panel drew of an open message: its texts and images, once each.
  contentDisplayed(id: string, what: 'text' | 'image'): void {
    const m = this.message(id);
    if (!m) return;
    const field = what === 'text' ? 'textDisplayedAt' : 'imageDisplayedAt';
    if (m.metrics[field]) return;
    m.metrics[field] = this.#nowIso();
    this.#persist.markMessage(id);
    this.logEvent(`instructor_${what}_displayed`, this.#messageFields(m));
  }

  // Playback of one audio or video item of a message.
  mediaProgress(id: string, index: number, type: 'audio' | 'video', what: 'play' | 'time' | 'ended', positionMs: number, durationMs: number): void {
    const m = this.message(id);
    if (!m) return;
    const key = String(index);
    const metric: MediaMetric = (m.metrics.media[key] ??= {
      type,
      startedAt: '',
      firstCompletedAt: '',
      lastCompletedAt: '',
      thresholdReachedAt: '',
      playCount: 0,
      completionCount: 0,
      maxPositionMs: 0,
      maxPercent: 0,
      milestones: [],
    });
    const fields = this.#messageFields(m);
    const duration = Number.isFinite(durationMs) && durationMs > 0 ? durationMs : 0;
    const position = what === 'ended' && duration > 0 ? duration : Math.max(0, Number.isFinite(positionMs) ? positionMs : 0);
    const now = this.#nowIso();
    let changed = false;
    if (what === 'play') {
      metric.playCount += 1;
      if (!metric.startedAt) metric.startedAt = now;
      changed = true;
      this.logEvent(`instructor_${type}_started`, { ...fields, mediaIndex: index, playCount: metric.playCount, positionMs: Math.round(position), durationMs: Math.round(duration) });
    }
    if (position > metric.maxPositionMs) {
      metric.maxPositionMs = position;
      changed = true;
    }
    const percent = duration > 0 ? Math.min(100, Math.max(0, (position / duration) * 100)) : 0;
    if (percent > metric.maxPercent) {
      metric.maxPercent = percent;
      changed = true;
    }
    const progress = { mediaIndex: index, maxPercent: round2(metric.maxPercent), positionMs: Math.round(metric.maxPositionMs), durationMs: Math.round(duration) };
    for (const milestone of MILESTONES) {
      if (metric.maxPercent + 1e-9 >= milestone && !metric.milestones.includes(milestone)) {
        metric.milestones.push(milestone);
        changed = true;
        this.logEvent(`instructor_${type}_progress`, { ...fields, ...progress, thresholdPercent: milestone });
      }
    }
    const threshold = this.loaded.participantUI.mediaExposureThresholdPercent;
    if (threshold > 0 && !metric.thresholdReachedAt && metric.maxPercent + 1e-9 >= threshold) {
      metric.thresholdReachedAt = now;
      changed = true;
      this.logEvent(`instructor_${type}_threshold_reached`, { ...fields, ...progress, thresholdPercent: threshold });
    }
    if (what === 'ended') {
      metric.completionCount += 1;
      metric.lastCompletedAt = now;
      if (!metric.firstCompletedAt) metric.firstCompletedAt = now;
      changed = true;
      this.logEvent(`instructor_${type}_completed`, { ...fields, mediaIndex: index, completionCount: metric.completionCount, positionMs: Math.round(metric.maxPositionMs), durationMs: Math.round(duration), maxPercent: round2(metric.maxPercent) });
    }
    if (changed) {
      this.#persist.markMessage(id);
      this.save();
    }
  }

  // ---- participant actions ----
  manualCheck(): void {
    this.evaluate(null, true);
  }

  next(): void {
    if (!this.observe || this.state.displayFinished) return;
    this.clearFeedback();
    const index = this.visibleStepIndex();
    if (index >= this.steps.length - 1) {
      this.state.displayFinished = true;
      this.#persist.markHead();
      this.logEvent('manual_finish', { displayStepIndex: this.state.displayStepIndex });
    } else {
      this.state.displayStepIndex = index + 1;
      this.#persist.markHead();
      this.#startStep(String(this.steps[index + 1]?.['id']));
      this.logEvent('manual_next', { displayStepIndex: this.state.displayStepIndex });
    }
    this.#render();
    this.#armIdle();
  }

  async reset(): Promise<void> {
    this.#clearTimer('wait');
    this.#clearTimer('gate');
    this.#clearTimer('idle');
    this.feedback = null;
    await this.#persist.settled();
    if (this.persistLocal && this.#o.store) await this.#o.store.remove(this.stateKey).catch((error: unknown) => this.view?.storageProblem(error));
    const definition = this.loaded.definition;
    this.state = freshState(this.state.activityId, this.state.activityVersion, this.#o.participantId, this.#o.sessionId, this.steps.map((s) => String(s['id'])), this.#nowIso());
    this.#eventSeq = 0;
    this.#persist.markAll();
    this.#clockStart = this.#o.clock.monotonic();
    if (definition['initialWorkbook'] !== undefined) this.#loadTemplate();
    this.beginFlow();
    this.logEvent('activity_reset');
    this.evaluate(null, false);
    this.#armGate();
  }

  // ---- export ----
  exportPayload(): Rec {
    const definition = this.loaded.definition;
    const payload: Rec = {
      kind: 'tavro-calculate-activity-log',
      exportedAt: this.#nowIso(),
      engineVersion: ENGINE_VERSION,
      activity: { id: this.state.activityId, version: this.state.activityVersion, title: typeof definition['title'] === 'string' ? definition['title'] : '' },
      participantId: this.state.participantId,
      sessionId: this.state.sessionId,
      startedAt: this.state.startedAt,
      completedAt: this.state.completedAt,
      steps: structuredClone(this.state.steps),
      events: structuredClone(this.state.events),
    };
    if (this.settings['includeWorkbookInExport'] === true) {
      try {
        payload['workbook'] = this.#o.bridge.workbook;
      } catch {
        // The log is still worth having without the workbook.
      }
    }
    return payload;
  }

  exportFile(kind: 'json' | 'csv'): { name: string; mime: string; text: string } {
    const text = kind === 'json' ? JSON.stringify(this.exportPayload(), null, 2) : eventsCsv(this.state.events);
    this.logEvent(kind === 'json' ? 'export_json' : 'export_csv');
    return {
      name: exportFileName(this.state.activityId, this.state.participantId, this.state.sessionId, kind, safeId),
      mime: kind === 'json' ? 'application/json' : 'text/csv;charset=utf-8',
      text,
    };
  }

  // Leaving the page.
  stop(): void {
    if (this.#stopped) return;
    this.logEvent('activity_close');
    if (this.#workbookTimer !== null) {
      this.#o.timers.clear(this.#workbookTimer);
      this.#workbookTimer = null;
      this.saveWorkbook();
    }
    this.#stopped = true;
    for (const which of ['idle', 'wait', 'gate'] as const) this.#clearTimer(which);
    if (this.#poll !== null) this.#o.timers.clear(this.#poll);
    if (this.#queued !== null) this.#o.timers.clear(this.#queued);
  }
}
