// The study protocol: intake, assignment, timed practice with instructor messages, the
// questionnaire, the graded final test and the post-check, kept in local storage and mirrored
// to the study server. The panel draws it; this class owns every rule.
import type { ConditionBridge } from '../../activity/validation/conditions';
import type { GradeResult, Rec } from '../grader/types';
import { StudyApi } from './api';
import { EventQueue, type SyncTimers } from './event-sync';
import { eligibilityPassed, stratumOf, technicalFailures, type TechnicalAnswer } from './intake-rules';
import { isMainMode, StudyError } from './manifest';
import { beforeAssignment, isPhase, MESSAGE_PHASES, PRACTICE_PHASES, progressRank, TIMED_PHASES, type Phase } from './phases';
import {
  completedResidue, freshState, MAX_EVENTS, MAX_INTAKE_EVENTS, pruneSynced, restoreState, storageKey,
  type StudyEvent, type StudyState,
} from './state';

export interface ActivityHandle {
  readonly participantId: string;
  readonly sessionId: string;
  readonly config: Rec;
  readonly state: { events?: Rec[] } & Rec;
  logEvent(type: string, data: Rec): unknown;
  deliverInstructorMessage(spec: unknown, options: { kind: string; deliveryKey: string }): Rec | undefined;
  instructorMessageByDeliveryKey(key: string): Rec | undefined;
  closeInstructorMessageByDeliveryKey(key: string): boolean;
  reset?(): Promise<void>;
}

export interface StudyBridge extends ConditionBridge {
  readonly workbook: Rec;
  loadWorkbook(data: unknown): boolean;
  selectCell(sheetName: string | null, row: number, col: number): boolean;
  clearWorkbook?(): boolean;
}

export interface StudyDeps {
  manifest: Rec;
  apiBase: string;
  activity: ActivityHandle;
  bridge: StudyBridge;
  validation: { validateCondition(c: unknown, b: ConditionBridge): { ok: boolean }; parseA1(text: unknown): { row: number; col: number } | null };
  grader: { grade(test: unknown, bridge: ConditionBridge): GradeResult } | null;
  storage: Storage | null;
  fetch: typeof fetch;
  timers: SyncTimers;
  now: () => number;
  uuid: () => string;
  randomUint32: () => number;
  warn: (message: string) => void;
  render: () => void;
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const rec = (value: unknown): Rec => (isRecord(value) ? value : {});
const list = (value: unknown): Rec[] => (Array.isArray(value) ? value.filter(isRecord) : []);
const num = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const CONDITIONS = ['C0', 'C1', 'C2'];
const STATE_RETRY_MS = 3000;
const PLACEHOLDER_TEXT = 'TEHNIČKI PLACEHOLDER — medijski zapis još nije uključen. Otvaranje ove poruke dovoljno je za nastavak tehničkog testiranja.';

const CLIENT_STATE_FIELDS = [
  'phase', 'phaseStartedAt', 'practiceActivityIndex', 'practiceStartedAt', 'practiceDeadline', 'startedActivityIds',
  'submittedActivityIds', 'completedActivityIds', 'simsSubmittedAt', 'finalTestStartedAt', 'finalTestSubmittedAt',
  'postCheckSubmittedAt', 'completedAt',
] as const;

export class StudyProtocol {
  state: StudyState;
  formError = '';
  readonly main: boolean;
  readonly manifest: Rec;
  readonly api: StudyApi;
  #offset = 0;
  #key: string;
  #storageOk = true;
  #intakeQueue: EventQueue;
  #eventQueue: EventQueue;
  #stateTimer: unknown = null;
  #checkpointTimer: unknown = null;
  #lastSubmitEnd = -Infinity;
  #submitting = false;
  #stopped = false;

  constructor(private readonly d: StudyDeps) {
    this.manifest = d.manifest;
    this.main = isMainMode(d.manifest);
    const studyId = String(d.manifest['studyId']);
    const protocolVersion = String(d.manifest['protocolVersion']);
    const participantId = d.activity.participantId || 'participant';
    this.#key = storageKey(studyId, participantId);
    const fresh = freshState(studyId, protocolVersion, participantId, d.activity.sessionId, this.nowIso());
    let stored: string | null = null;
    try {
      stored = d.storage?.getItem(this.#key) ?? null;
    } catch {
      this.#storageOk = false;
    }
    this.state = restoreState(stored, fresh);
    // The page's session wins over a stored one of another session only before assignment.
    if (this.state.sessionId !== d.activity.sessionId && beforeAssignment(this.state.phase) && this.state.condition === '') {
      this.state = fresh;
    }
    this.api = new StudyApi({
      fetch: d.fetch,
      base: d.apiBase,
      identity: () => ({ studyId, protocolVersion, participantId: this.state.participantId, sessionId: this.state.sessionId }),
      token: () => this.state.sessionToken,
      onToken: (token) => {
        this.state.sessionToken = token;
        this.save();
      },
      onServerNow: (iso) => {
        const t = Date.parse(iso);
        if (Number.isFinite(t)) this.#offset = t - d.now();
      },
    });
    this.#intakeQueue = this.#queue('/intake/events', () => this.state.pendingIntakeEvents, () => true, 'intake');
    this.#eventQueue = this.#queue('/events', () => this.state.pendingEvents, () => this.state.condition !== '', 'analytic');
  }

  #queue(path: string, pending: () => StudyEvent[], ready: () => boolean, which: 'intake' | 'analytic'): EventQueue {
    return new EventQueue({
      timers: this.d.timers,
      pending,
      ready,
      post: (events) => this.api.post(path, { events }),
      accepted: (ids) => {
        if (which === 'intake') {
          this.state.pendingIntakeEvents = this.state.pendingIntakeEvents.filter((e) => !ids.has(e.id));
          this.state.intakeEvents = pruneSynced(this.state.intakeEvents, this.state.pendingIntakeEvents, MAX_INTAKE_EVENTS);
          this.state.lastIntakeSyncedAt = this.nowIso();
        } else {
          this.state.pendingEvents = this.state.pendingEvents.filter((e) => !ids.has(e.id));
          this.state.events = pruneSynced(this.state.events, this.state.pendingEvents, MAX_EVENTS);
          this.state.lastSyncedAt = this.nowIso();
        }
        if (this.state.phase === 'COMPLETE') this.state = completedResidue(this.state);
        this.save();
      },
      failed: (error) => {
        if (!this.main && error instanceof StudyError && error.status === null) {
          this.d.warn(which === 'intake' ? '[Tavro Orv] intake event sync deferred' : '[Tavro Orv] event sync deferred');
        }
      },
    });
  }

  // ---- clock and storage ----
  nowMs(): number {
    return this.d.now() + this.#offset;
  }

  nowIso(): string {
    return new Date(this.nowMs()).toISOString();
  }

  get storageAvailable(): boolean {
    return this.#storageOk && this.d.storage !== null;
  }

  save(): void {
    if (!this.d.storage) return;
    try {
      this.d.storage.setItem(this.#key, JSON.stringify(this.state));
      this.#storageOk = true;
    } catch {
      // Full or blocked storage: trim what the server already holds and try once more.
      this.state.events = pruneSynced(this.state.events, this.state.pendingEvents, MAX_EVENTS);
      this.state.intakeEvents = pruneSynced(this.state.intakeEvents, this.state.pendingIntakeEvents, MAX_INTAKE_EVENTS);
      try {
        this.d.storage.setItem(this.#key, JSON.stringify(this.state));
        this.#storageOk = true;
      } catch {
        this.#storageOk = false;
      }
    }
  }

  // ---- logging ----
  log(type: string, data: Rec = {}): StudyEvent {
    const s = this.state;
    const event: StudyEvent = {
      id: this.d.uuid(),
      studyId: s.studyId,
      protocolVersion: s.protocolVersion,
      participantId: s.participantId,
      sessionId: s.sessionId,
      phase: s.phase,
      clientTimestamp: this.nowIso(),
      type: type.slice(0, 96),
      data: structuredClone(data),
    };
    if (s.condition === '') {
      s.intakeEvents.push(event);
      s.pendingIntakeEvents.push(event);
      if (s.intakeEvents.length > MAX_INTAKE_EVENTS) s.intakeEvents.splice(0, s.intakeEvents.length - MAX_INTAKE_EVENTS);
      this.save();
      this.#intakeQueue.schedule();
    } else {
      event.condition = s.condition;
      s.events.push(event);
      s.pendingEvents.push(event);
      if (s.events.length > MAX_EVENTS) s.events.splice(0, s.events.length - MAX_EVENTS);
      this.save();
      try {
        this.d.activity.logEvent(`orv_${event.type}`, { orvEventId: event.id, phase: event.phase, ...data });
      } catch {
        // The study log holds the event either way.
      }
      this.#eventQueue.schedule();
    }
    return event;
  }

  // Activity events become analytic events of the study log, each once.
  mirrorActivityEvents(): void {
    if (this.state.condition === '' || this.state.phase === 'COMPLETE') return;
    const seen = new Set(this.state.mirroredActivityEventIds);
    let events: Rec[] = [];
    try {
      events = list(this.d.activity.state['events']);
    } catch {
      return;
    }
    let added = false;
    for (const e of events) {
      const id = typeof e['id'] === 'string' ? e['id'] : '';
      const type = typeof e['type'] === 'string' ? e['type'] : '';
      if (id === '' || seen.has(id) || type.startsWith('orv_')) continue;
      seen.add(id);
      this.state.mirroredActivityEventIds.push(id);
      const { id: _id, timestamp, elapsedMs, type: _type, ...rest } = e;
      const event: StudyEvent = {
        id: this.d.uuid(), studyId: this.state.studyId, protocolVersion: this.state.protocolVersion,
        participantId: this.state.participantId, sessionId: this.state.sessionId, condition: this.state.condition,
        phase: this.state.phase, clientTimestamp: this.nowIso(), type: `activity_${type.slice(0, 70)}`,
        data: { activityEventId: id, activityTimestamp: timestamp, elapsedMs, ...rest },
      };
      this.state.events.push(event);
      this.state.pendingEvents.push(event);
      added = true;
    }
    if (!added) return;
    const ids = this.state.mirroredActivityEventIds;
    if (ids.length > MAX_EVENTS) ids.splice(0, ids.length - MAX_EVENTS);
    if (this.state.events.length > MAX_EVENTS) this.state.events.splice(0, this.state.events.length - MAX_EVENTS);
    this.save();
    this.#eventQueue.schedule();
  }

  // Sends both queues now, batch after batch, until they are empty or the server cannot be reached.
  async sync(): Promise<void> {
    this.mirrorActivityEvents();
    for (let round = 0; round < 100; round++) {
      const [intake, analytic] = await Promise.all([this.#intakeQueue.flush(), this.#eventQueue.flush()]);
      const left = this.state.pendingIntakeEvents.length + (this.state.condition !== '' ? this.state.pendingEvents.length : 0);
      if (!intake || !analytic || left === 0) return;
    }
  }

  // ---- phases ----
  changePhase(phase: string, details: Rec = {}): void {
    if (!isPhase(phase)) throw new StudyError(`Invalid Orv phase ${phase}`);
    const from = this.state.phase;
    this.state.phase = phase;
    this.state.phaseStartedAt = this.nowIso();
    this.formError = '';
    this.save();
    this.log('phase_transition', { from, to: phase, ...details });
    this.postState();
    this.d.render();
  }

  // A failed state post is retried until the server has it: a resume reads this state back.
  postState(): void {
    if (this.state.condition === '') return;
    if (this.#stateTimer !== null) this.d.timers.clear(this.#stateTimer);
    this.#stateTimer = null;
    const state: Rec = {};
    for (const k of CLIENT_STATE_FIELDS) state[k] = structuredClone(this.state[k]);
    this.state.stateSyncPending = true;
    this.api.post('/session/state', { state }).then(
      () => {
        this.state.stateSyncPending = false;
        this.save();
      },
      () => {
        if (this.#stopped) return;
        this.#stateTimer = this.d.timers.set(() => this.postState(), STATE_RETRY_MS);
      },
    );
  }

  // ---- start and resume ----
  async start(): Promise<void> {
    if (this.state.condition !== '') await this.#resumeAssigned();
    else await this.#resumeIntake();
  }

  #localFallbackAllowed(error: unknown): boolean {
    return !this.main && rec(this.manifest['server'])['allowLocalFallbackInTechnicalPilot'] === true && error instanceof StudyError && error.status === null;
  }

  async #intakeRequest(path: string, fields: Rec, local: () => Rec): Promise<Rec> {
    try {
      const status = await this.api.post(path, fields);
      this.state.intakeStatus = status;
      return status;
    } catch (error) {
      if (!this.#localFallbackAllowed(error)) throw error;
      const status = { ...local(), local: true };
      this.state.intakeStatus = status;
      return status;
    }
  }

  #localStatus(extra: Rec = {}): Rec {
    return { ...this.state.intakeStatus, ...extra, serverNow: this.nowIso() };
  }

  async #resumeIntake(): Promise<void> {
    const status = await this.#intakeRequest('/intake/status', {}, () => this.#localStatus());
    this.save();
    await this.#routeIntake(status, { resume: true });
  }

  async #routeIntake(status: Rec, details: Rec): Promise<void> {
    if (status['excluded'] === true) {
      this.state.excludedReason = typeof status['exclusionReason'] === 'string' && status['exclusionReason'] !== '' ? status['exclusionReason'] : 'not_eligible';
      this.changePhase('EXCLUDED', details);
    } else if (status['consentComplete'] !== true) this.changePhase('CONSENT', details);
    else if (status['eligibilityComplete'] !== true) this.changePhase('ELIGIBILITY', details);
    else if (status['screeningComplete'] !== true) this.changePhase('SCREENING', details);
    else if (status['technicalComplete'] !== true) this.changePhase('TECH_CHECK', details);
    else if (status['instructionComplete'] !== true) this.changePhase('INSTRUCTION', details);
    else await this.#assign(details);
  }

  async #resumeAssigned(): Promise<void> {
    await this.#startSession();
    if (beforeAssignment(this.state.phase)) this.changePhase('MESSAGE_1', { resume: true });
    const phase = this.state.phase;
    if (MESSAGE_PHASES.has(phase) || PRACTICE_PHASES.has(phase) || phase === 'SIMS') this.loadPracticeWorkbook();
    else if (phase === 'FINAL_TEST') this.loadFinalWorkbook();
    if (phase === 'MESSAGE_1') this.deliverMessage(1);
    else if (phase === 'MESSAGE_2') this.deliverMessage(2);
    else if (PRACTICE_PHASES.has(phase)) this.startCurrentActivity();
    this.postState();
    this.d.render();
  }

  async #assign(details: Rec): Promise<void> {
    this.changePhase('RANDOMIZING', details);
    await this.#startSession();
    this.changePhase('MESSAGE_1', details);
    this.deliverMessage(1);
  }

  async #startSession(): Promise<void> {
    const wasBefore = beforeAssignment(this.state.phase);
    let answer: Rec;
    try {
      answer = await this.api.post('/session/start');
    } catch (error) {
      if (!this.#localFallbackAllowed(error)) throw error;
      // Offline, an assigned participant keeps the condition they have; only a new one is drawn.
      answer = this.state.condition !== '' ? { condition: this.state.condition, experienceStratum: this.state.experienceStratum } : this.#localAssignment();
    }
    const condition = answer['condition'];
    if (typeof condition !== 'string' || !CONDITIONS.includes(condition)) throw new StudyError('Server je vratio nepoznat eksperimentalni uvjet.');
    if (this.state.condition !== '' && this.state.condition !== condition) throw new StudyError('Server je vratio nepoznat eksperimentalni uvjet.');
    this.state.condition = condition;
    if (typeof answer['experienceStratum'] === 'string') this.state.experienceStratum = answer['experienceStratum'];
    this.#adoptServerProgress(rec(answer['clientState']));
    if (typeof answer['practiceStartedAt'] === 'string' && answer['practiceStartedAt'] !== '') this.state.practiceStartedAt = answer['practiceStartedAt'];
    if (typeof answer['practiceDeadline'] === 'string' && answer['practiceDeadline'] !== '') this.state.practiceDeadline = answer['practiceDeadline'];
    this.save();
    this.log('session_ready', { experienceStratum: this.state.experienceStratum, resumed: !wasBefore });
    void this.#intakeQueue.flush();
  }

  // The server's copy wins only where it is further along: the phase never moves backwards.
  #adoptServerProgress(client: Rec): void {
    if (!isPhase(client['phase'])) return;
    const mine = progressRank(this.state.phase, this.state.practiceActivityIndex);
    const theirs = progressRank(client['phase'], num(client['practiceActivityIndex'], 0));
    if (theirs <= mine && !beforeAssignment(this.state.phase)) return;
    const s = this.state as unknown as Rec;
    for (const k of CLIENT_STATE_FIELDS) {
      const v = client[k];
      if (v === undefined || v === null) continue;
      if (Array.isArray(s[k]) ? Array.isArray(v) : typeof s[k] === typeof v) s[k] = structuredClone(v);
    }
  }

  #localAssignment(): Rec {
    const strata = rec(this.manifest['randomization'])['strata'];
    if (!Array.isArray(strata) || !strata.includes(this.state.experienceStratum)) throw new StudyError('Nedostaje valjana pretretmanska razina iskustva.');
    // Without storage a drawn condition would not survive a reload and could be drawn again.
    if (!this.d.storage || !this.#storageOk) throw new StudyError('Lokalna pohrana nije dostupna; uvjet mora dodijeliti poslužitelj.');
    const key = `tavro.orv.localCondition.${this.state.studyId}.${this.state.participantId}`;
    let condition = '';
    try {
      condition = this.d.storage.getItem(key) ?? '';
      if (!CONDITIONS.includes(condition)) {
        condition = CONDITIONS[this.d.randomUint32() % 3] as string;
        this.d.storage.setItem(key, condition);
      }
    } catch {
      throw new StudyError('Lokalna pohrana nije dostupna; uvjet mora dodijeliti poslužitelj.');
    }
    this.log('technical_local_randomization', { reason: 'server_unreachable' });
    return { condition, experienceStratum: this.state.experienceStratum };
  }

  // ---- intake steps ----
  #intake(): Rec {
    return rec(this.manifest['intake']);
  }

  async submitConsent(responses: Record<string, boolean>): Promise<void> {
    const consent = rec(this.#intake()['consent']);
    this.state.consentResponses = responses;
    if (!list(consent['requiredConfirmations']).every((c) => responses[String(c['id'])] === true)) return this.#refuse('Potvrdite sve stavke prije nastavka.');
    await this.#step(async () => {
      await this.#intakeRequest('/intake/consent', { consentVersion: consent['version'], responses }, () => this.#localStatus({ consentComplete: true }));
      this.log('consent_accepted', { consentVersion: consent['version'] });
      this.changePhase('ELIGIBILITY');
    });
  }

  async submitEligibility(responses: Record<string, string>): Promise<void> {
    const eligibility = rec(this.#intake()['eligibility']);
    this.state.eligibilityResponses = responses;
    if (!list(eligibility['items']).every((i) => responses[String(i['id'])] === 'yes' || responses[String(i['id'])] === 'no')) return this.#refuse('Odgovorite na sva pitanja.');
    await this.#step(async () => {
      const passed = eligibilityPassed(eligibility, responses);
      const status = await this.#intakeRequest('/intake/eligibility', { eligibilityVersion: eligibility['version'], responses }, () =>
        this.#localStatus(passed ? { eligibilityComplete: true, eligible: true } : { eligibilityComplete: true, eligible: false, excluded: true, exclusionReason: 'eligibility_criteria' }));
      this.log('eligibility_submitted', { eligible: status['excluded'] !== true });
      if (status['excluded'] === true) return this.#exclude(status);
      this.changePhase('SCREENING');
    });
  }

  async submitScreening(responses: Record<string, string>): Promise<void> {
    const screening = rec(this.#intake()['screening']);
    this.state.screeningResponses = responses;
    const answered = list(screening['items']).every((item) => list(item['options']).some((o) => o['value'] === responses[String(item['id'])]));
    if (!answered) return this.#refuse('Odgovorite na sva pitanja.');
    await this.#step(async () => {
      const stratum = stratumOf(screening, responses);
      const allowed = (rec(this.manifest['randomization'])['strata'] as unknown[] | undefined)?.includes(stratum) === true;
      const status = await this.#intakeRequest('/intake/screening', { screeningVersion: screening['version'], responses }, () =>
        this.#localStatus(allowed ? { screeningComplete: true, experienceStratum: stratum } : { screeningComplete: true, experienceStratum: stratum, excluded: true, eligible: false, exclusionReason: 'advanced_experience' }));
      this.state.experienceStratum = typeof status['experienceStratum'] === 'string' ? status['experienceStratum'] : stratum;
      this.log('screening_submitted', { screeningVersion: screening['version'], eligible: status['excluded'] !== true });
      if (status['excluded'] === true) return this.#exclude(status);
      this.changePhase('TECH_CHECK');
    });
  }

  async submitTechnical(answer: TechnicalAnswer, confirmationsGiven: boolean): Promise<void> {
    if (!confirmationsGiven) return this.#refuse('Potvrdite računalo i rezultat provjere zvuka.');
    await this.#step(async () => {
      const check = rec(this.#intake()['technicalCheck']);
      const local = technicalFailures(check, answer);
      const status = await this.#intakeRequest('/intake/technical', { ...answer }, () =>
        this.#localStatus({ technicalComplete: local.length === 0, technicalPassed: local.length === 0, technicalFailures: local }));
      const failures = Array.isArray(status['technicalFailures']) ? status['technicalFailures'] : local;
      const passed = status['technicalPassed'] === true || (status['technicalPassed'] === undefined && status['technicalComplete'] === true);
      this.log('technical_check_submitted', { passed, failures });
      if (!passed) {
        this.formError = 'Tehnička provjera nije prošla. Ispravite navedene stavke i pokušajte ponovno.';
        this.save();
        this.d.render();
        return;
      }
      this.changePhase('INSTRUCTION');
    });
  }

  markAudioTest(ok: boolean, reason = ''): void {
    if (ok) {
      this.state.audioTestPlayed = true;
      this.log('technical_audio_test_played', { webAudio: true });
    } else this.log('technical_audio_test_failed', { reason });
    this.d.render();
  }

  instructionPlaceholder(): boolean {
    const instruction = rec(this.#intake()['instruction']);
    const src = rec(instruction['media'])['src'];
    return !this.main && (typeof src !== 'string' || src === '') && instruction['technicalPlaceholder'] === true;
  }

  instructionMedia(kind: 'play' | 'pause' | 'completed', detail: Rec = {}): void {
    if (kind === 'completed') {
      this.state.instructionPlaybackCompleted = true;
      this.log('instruction_media_completed', detail);
      this.d.render();
    } else this.log(kind === 'play' ? 'instruction_media_play' : 'instruction_media_pause', detail);
  }

  async completeInstruction(): Promise<void> {
    const placeholder = this.instructionPlaceholder();
    if (!placeholder && !this.state.instructionPlaybackCompleted) return;
    const instruction = rec(this.#intake()['instruction']);
    await this.#step(async () => {
      await this.#intakeRequest('/intake/instruction', { instructionVersion: instruction['version'], playbackCompleted: this.state.instructionPlaybackCompleted, technicalAcknowledged: placeholder }, () =>
        this.#localStatus({ instructionComplete: true, readyForRandomization: true }));
      this.log('instruction_completed', { instructionVersion: instruction['version'], playbackCompleted: this.state.instructionPlaybackCompleted, technicalPlaceholder: placeholder });
      await this.#assign({});
    });
  }

  #exclude(status: Rec): void {
    this.state.excludedReason = typeof status['exclusionReason'] === 'string' && status['exclusionReason'] !== '' ? status['exclusionReason'] : 'not_eligible';
    this.changePhase('EXCLUDED', { reason: this.state.excludedReason });
  }

  #refuse(message: string): void {
    this.formError = message;
    this.save();
    this.d.render();
  }

  // A step's failure stays on its form; the phase does not change.
  async #step(work: () => Promise<void>): Promise<void> {
    if (this.#submitting) return;
    this.#submitting = true;
    this.formError = '';
    this.d.render();
    try {
      await work();
    } catch (error) {
      this.formError = error instanceof Error ? error.message : String(error);
      this.save();
    } finally {
      this.#submitting = false;
      this.d.render();
    }
  }

  get submitting(): boolean {
    return this.#submitting;
  }

  // ---- instructor messages ----
  #messageRow(n: number): Rec {
    return rec((Array.isArray(this.manifest['messages']) ? this.manifest['messages'] : [])[n - 1]);
  }

  isPlaceholder(format: Rec): boolean {
    return !this.main && (format['type'] === 'audio' || format['type'] === 'video') && format['technicalPlaceholder'] === true;
  }

  messageFormat(n: number): Rec {
    const format = rec(this.#messageRow(n)['formats'])[this.state.condition];
    if (!isRecord(format)) throw new StudyError(`Nedostaje stimulus za poruku ${n} / ${this.state.condition}.`);
    return format;
  }

  deliverMessage(n: number): void {
    const row = this.#messageRow(n);
    const key = String(row['deliveryKey'] ?? `orv:message:${n}`);
    const format = this.messageFormat(n);
    if (this.d.activity.instructorMessageByDeliveryKey(key)) return;
    const placeholder = this.isPlaceholder(format);
    const spec = placeholder
      ? { type: 'text', title: typeof format['title'] === 'string' ? format['title'] : 'Poruka instruktora', text: typeof format['technicalPlaceholderText'] === 'string' ? format['technicalPlaceholderText'] : PLACEHOLDER_TEXT }
      : format;
    this.d.activity.deliverInstructorMessage(spec, { kind: 'orv-instructor-message', deliveryKey: key });
    this.log('message_available', { messageId: row['id'], ordinal: n, format: this.state.condition, technicalMediaPlaceholder: placeholder });
    if (placeholder) this.log('technical_media_placeholder_used', { messageId: row['id'], ordinal: n, originalType: format['type'] });
  }

  exposureComplete(n: number): boolean {
    const key = String(this.#messageRow(n)['deliveryKey'] ?? `orv:message:${n}`);
    const message = this.d.activity.instructorMessageByDeliveryKey(key);
    if (!message) return false;
    const format = this.messageFormat(n);
    if (format['type'] !== 'audio' && format['type'] !== 'video') return message['openedAt'] !== '' && message['openedAt'] !== undefined;
    if (this.isPlaceholder(format)) return typeof message['openedAt'] === 'string' && message['openedAt'] !== '';
    const media = rec(rec(message['metrics'])['media']);
    return Object.values(media).some((m) => num(rec(m)['completionCount'], 0) > 0 || num(rec(m)['maxPercent'], 0) >= 100);
  }

  async continueAfterMessage(): Promise<void> {
    const n = this.state.phase === 'MESSAGE_1' ? 1 : this.state.phase === 'MESSAGE_2' ? 2 : 0;
    if (n === 0 || !this.exposureComplete(n)) return;
    this.d.activity.closeInstructorMessageByDeliveryKey(String(this.#messageRow(n)['deliveryKey'] ?? `orv:message:${n}`));
    this.loadPracticeWorkbook();
    if (n === 1) {
      this.checkpoint();
      await this.startPracticeClock();
      this.changePhase('PRACTICE_A');
    } else this.changePhase('PRACTICE_C');
    this.startCurrentActivity();
  }

  // ---- practice ----
  #practice(): Rec {
    return rec(this.manifest['practice']);
  }

  activities(): Rec[] {
    return list(this.#practice()['activities']);
  }

  async startPracticeClock(): Promise<void> {
    if (this.state.practiceDeadline !== '') return;
    try {
      const answer = await this.api.post('/session/practice-start');
      this.state.practiceStartedAt = String(answer['practiceStartedAt'] ?? '');
      this.state.practiceDeadline = String(answer['practiceDeadline'] ?? '');
    } catch (error) {
      if (this.main || !(error instanceof StudyError) || error.status !== null) throw error;
      const now = this.nowMs();
      this.state.practiceStartedAt = new Date(now).toISOString();
      this.state.practiceDeadline = new Date(now + num(this.#practice()['maxDurationSeconds'], 1800) * 1000).toISOString();
      this.log('technical_local_deadline', { reason: 'server_unreachable' });
    }
    this.save();
    this.log('practice_clock_started', { practiceStartedAt: this.state.practiceStartedAt, practiceDeadline: this.state.practiceDeadline });
    this.postState();
  }

  remainingMs(): number {
    const deadline = Date.parse(this.state.practiceDeadline);
    return Number.isFinite(deadline) ? Math.max(0, deadline - this.nowMs()) : num(this.#practice()['maxDurationSeconds'], 1800) * 1000;
  }

  currentActivity(): Rec | null {
    return this.activities()[this.state.practiceActivityIndex] ?? null;
  }

  startCurrentActivity(): void {
    const activity = this.currentActivity();
    if (!activity) return;
    const id = String(activity['id']);
    if (!this.state.startedActivityIds.includes(id)) {
      this.state.startedActivityIds.push(id);
      this.save();
      this.log('practice_activity_started', { activityId: id, index: this.state.practiceActivityIndex });
    }
    const focus = rec(activity['focus']);
    const at = this.d.validation.parseA1(focus['cell']);
    if (at) this.d.bridge.selectCell(typeof focus['sheet'] === 'string' ? focus['sheet'] : null, at.row, at.col);
  }

  async submitActivity(): Promise<void> {
    if (this.#submitting || this.d.now() - this.#lastSubmitEnd < 200 || !PRACTICE_PHASES.has(this.state.phase)) return;
    this.#submitting = true;
    try {
      const activity = this.currentActivity();
      if (!activity) return;
      const id = String(activity['id']);
      let completed = false;
      try {
        completed = activity['completionCondition'] !== undefined && this.d.validation.validateCondition(activity['completionCondition'], this.d.bridge).ok === true;
      } catch {
        completed = false;
      }
      const s = this.state;
      if (!s.submittedActivityIds.includes(id)) s.submittedActivityIds.push(id);
      if (completed && !s.completedActivityIds.includes(id)) s.completedActivityIds.push(id);
      s.activityAssessments[id] = { submittedAt: this.nowIso(), completed };
      this.checkpoint();
      this.log('practice_activity_submitted', { activityId: id, index: s.practiceActivityIndex, completed });
      s.practiceActivityIndex++;
      this.save();
      const p = this.#practice();
      const simsAfter = num(p['simsAfterActivityIndex'], 1);
      const message2 = num(p['message2BeforeActivityIndex'], 3);
      if (s.practiceActivityIndex >= this.activities().length) {
        await this.openFinalTest('all_activities_submitted');
      } else if (s.practiceActivityIndex === simsAfter + 1 && s.simsSubmittedAt === '') {
        this.changePhase('SIMS', { checkpoint: 'after_initial_practice' });
      } else if (s.practiceActivityIndex === message2) {
        this.changePhase('MESSAGE_2', { checkpoint: 'structural_midpoint' });
        this.deliverMessage(2);
      } else {
        const next: Phase = s.practiceActivityIndex < message2 ? 'PRACTICE_B' : 'PRACTICE_C';
        if (s.phase !== next) this.changePhase(next);
        this.startCurrentActivity();
        this.d.render();
      }
    } finally {
      this.#submitting = false;
      this.#lastSubmitEnd = this.d.now();
      this.d.render();
    }
  }

  submitSims(responses: Record<string, number>): void {
    const sims = rec(this.manifest['sims14']);
    const items = list(sims['items']);
    const min = num(sims['scaleMin'], 1);
    const max = num(sims['scaleMax'], 7);
    const ok = items.every((i) => {
      const v = responses[String(i['id'])];
      return typeof v === 'number' && Number.isInteger(v) && v >= min && v <= max;
    });
    if (!ok) return this.#refuse('Odgovorite na svih 14 čestica.');
    this.state.simsResponses = responses;
    this.state.simsSubmittedAt = this.nowIso();
    this.save();
    this.log('sims_submitted', { itemCount: items.length, responses });
    const reached = this.state.practiceActivityIndex >= num(this.#practice()['message2BeforeActivityIndex'], 3);
    this.changePhase(reached ? 'PRACTICE_C' : 'PRACTICE_B');
    this.startCurrentActivity();
  }

  tick(): void {
    if (this.#stopped) return;
    this.mirrorActivityEvents();
    if (TIMED_PHASES.has(this.state.phase) && this.state.practiceDeadline !== '' && this.remainingMs() <= 0) {
      void this.openFinalTest('fixed_time_cutoff');
    }
  }

  // ---- final test ----
  async openFinalTest(reason: string): Promise<void> {
    if (['FINAL_TEST', 'POST_CHECK', 'DEBRIEF', 'COMPLETE'].includes(this.state.phase)) return;
    this.checkpoint();
    if (this.state.finalTestStartedAt === '') this.state.finalTestStartedAt = this.nowIso();
    if (!this.loadFinalWorkbook()) throw new StudyError('Nije moguće učitati predložak završnog testa.');
    this.changePhase('FINAL_TEST', { reason });
    this.log('final_test_started', {
      reason,
      submittedActivities: this.state.submittedActivityIds.length,
      completedActivities: this.state.completedActivityIds.length,
      totalActivities: this.activities().length,
    });
  }

  gradeFinalTest(): GradeResult {
    if (!this.d.grader) throw new StudyError('Research grader runtime nije dostupan.');
    return this.d.grader.grade(rec(this.manifest['finalTest']), this.d.bridge);
  }

  async submitFinalTest(): Promise<void> {
    if (this.state.phase !== 'FINAL_TEST') return;
    await this.#step(async () => {
      this.checkpoint();
      const grade = this.gradeFinalTest();
      this.state.finalScore = grade.score;
      this.state.finalCriteria = grade.criteria;
      this.state.finalTestSubmittedAt = this.nowIso();
      this.save();
      this.log('final_test_submitted', { score: grade.score, earned: grade.earned, total: grade.total, criteria: grade.criteria, graderVersion: grade.graderVersion });
      await this.#storeFinalSolution(grade.graderVersion);
      this.changePhase('POST_CHECK');
    });
  }

  async #storeFinalSolution(graderVersion: string): Promise<void> {
    if (this.state.finalSolutionStoredAt !== '') return;
    let workbook: Rec;
    try {
      workbook = this.d.bridge.workbook;
    } catch (error) {
      this.log('final_solution_snapshot_failed', { reason: error instanceof Error ? error.message : String(error) });
      return;
    }
    try {
      const answer = await this.api.post('/session/final-solution', { graderVersion, submittedAt: this.state.finalTestSubmittedAt, workbook });
      this.state.finalSolutionStoredAt = typeof answer['storedAt'] === 'string' ? answer['storedAt'] : this.nowIso();
      this.save();
      this.log('final_solution_stored', {});
    } catch (error) {
      this.log('final_solution_store_failed', { reason: error instanceof Error ? error.message : String(error) });
      if (this.main) throw error;
    }
  }

  submitPostCheck(responses: Record<string, string>): void {
    const items = list(rec(this.manifest['postCheck'])['items']);
    const ok = items.every((i) => Array.isArray(i['options']) && i['options'].includes(responses[String(i['id'])]));
    if (!ok) return this.#refuse('Odgovorite na sva pitanja.');
    this.state.postCheckResponses = responses;
    this.state.postCheckSubmittedAt = this.nowIso();
    this.save();
    this.log('post_check_submitted', { responses });
    this.changePhase('DEBRIEF');
  }

  async finish(): Promise<void> {
    if (this.state.phase !== 'DEBRIEF') return;
    this.state.completedAt = this.nowIso();
    this.log('study_completed', { finalScore: this.state.finalScore, submittedActivities: this.state.submittedActivityIds.length });
    this.mirrorActivityEvents();
    this.changePhase('COMPLETE');
    // A shared computer keeps no answers: only what is still unsent stays, with the token it
    // needs; the activity runtime's stored work goes too.
    this.state = completedResidue(this.state);
    this.save();
    try {
      await this.d.activity.reset?.();
      this.d.bridge.clearWorkbook?.();
    } catch {
      // The server has the solution; a workbook that will not clear is left as it is.
    }
    this.d.render();
    await this.sync();
  }

  // ---- workbook checkpoints ----
  onMutation(): void {
    if (this.#checkpointTimer !== null) this.d.timers.clear(this.#checkpointTimer);
    this.#checkpointTimer = this.d.timers.set(() => {
      this.#checkpointTimer = null;
      this.checkpoint();
    }, 120);
  }

  checkpoint(): void {
    const phase = this.state.phase;
    if (!PRACTICE_PHASES.has(phase) && phase !== 'FINAL_TEST') return;
    let doc: Rec;
    try {
      doc = this.d.bridge.workbook;
    } catch {
      return;
    }
    if (phase === 'FINAL_TEST') this.state.finalTestWorkbookSnapshot = doc;
    else this.state.practiceWorkbookSnapshot = doc;
    this.save();
  }

  loadPracticeWorkbook(): boolean {
    const snapshot = this.state.practiceWorkbookSnapshot;
    if (snapshot && this.d.bridge.loadWorkbook(structuredClone(snapshot))) return true;
    const template = rec(this.d.activity.config)['initialWorkbook'];
    if (!isRecord(template) || !this.d.bridge.loadWorkbook(structuredClone(template))) return false;
    this.state.practiceWorkbookSnapshot = this.d.bridge.workbook;
    this.save();
    return true;
  }

  loadFinalWorkbook(): boolean {
    const snapshot = this.state.finalTestWorkbookSnapshot;
    if (snapshot && this.d.bridge.loadWorkbook(structuredClone(snapshot))) return true;
    const template = rec(this.manifest['finalTest'])['initialWorkbook'];
    if (!isRecord(template) || !this.d.bridge.loadWorkbook(structuredClone(template))) return false;
    this.state.finalTestWorkbookSnapshot = this.d.bridge.workbook;
    this.save();
    return true;
  }

  stop(): void {
    this.#stopped = true;
    this.#intakeQueue.stop();
    this.#eventQueue.stop();
    if (this.#stateTimer !== null) this.d.timers.clear(this.#stateTimer);
  }
}
