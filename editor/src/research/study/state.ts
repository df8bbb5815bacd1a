// The study state kept in local storage: restored over a fresh state, and pruned so that what
// the server has acknowledged never crowds out what it has not.
import { safeId } from '../../activity/runtime/ids';
import type { Rec } from '../grader/types';
import { isPhase, type Phase } from './phases';

export const RUNTIME_VERSION = '0.6.0-WIP';
export const MAX_EVENTS = 30000;
export const MAX_INTAKE_EVENTS = 10000;
// Acknowledged events are kept only as a short tail; the server holds them.
export const KEPT_SYNCED = 200;

export interface StudyEvent {
  id: string;
  studyId: string;
  protocolVersion: string;
  participantId: string;
  sessionId: string;
  condition?: string;
  phase: string;
  clientTimestamp: string;
  type: string;
  data: Rec;
}

export interface StudyState {
  schemaVersion: 2;
  runtimeVersion: string;
  studyId: string;
  protocolVersion: string;
  participantId: string;
  sessionId: string;
  sessionToken: string;
  experienceStratum: string;
  condition: string;
  phase: Phase;
  phaseStartedAt: string;
  intakeStatus: Rec;
  consentResponses: Record<string, boolean>;
  eligibilityResponses: Record<string, string>;
  screeningResponses: Record<string, string>;
  technicalResponses: Record<string, string>;
  instructionPlaybackCompleted: boolean;
  audioTestPlayed: boolean;
  excludedReason: string;
  practiceActivityIndex: number;
  practiceStartedAt: string;
  practiceDeadline: string;
  startedActivityIds: string[];
  submittedActivityIds: string[];
  completedActivityIds: string[];
  activityAssessments: Record<string, { submittedAt: string; completed: boolean }>;
  practiceWorkbookSnapshot: Rec | null;
  finalTestWorkbookSnapshot: Rec | null;
  simsResponses: Record<string, number>;
  simsSubmittedAt: string;
  finalTestStartedAt: string;
  finalTestSubmittedAt: string;
  finalScore: number | null;
  finalCriteria: unknown[];
  postCheckResponses: Record<string, string>;
  postCheckSubmittedAt: string;
  completedAt: string;
  events: StudyEvent[];
  pendingEvents: StudyEvent[];
  intakeEvents: StudyEvent[];
  pendingIntakeEvents: StudyEvent[];
  mirroredActivityEventIds: string[];
  lastSyncedAt: string;
  lastIntakeSyncedAt: string;
  finalSolutionStoredAt: string;
  stateSyncPending: boolean;
}

export function storageKey(studyId: string, participantId: string): string {
  return `tavro.orv.runtime.v2.${safeId(studyId)}.${safeId(participantId || 'participant')}`;
}

export function freshState(studyId: string, protocolVersion: string, participantId: string, sessionId: string, now: string): StudyState {
  return {
    schemaVersion: 2, runtimeVersion: RUNTIME_VERSION, studyId, protocolVersion, participantId, sessionId, sessionToken: '',
    experienceStratum: '', condition: '', phase: 'ENTRY', phaseStartedAt: now, intakeStatus: {},
    consentResponses: {}, eligibilityResponses: {}, screeningResponses: {}, technicalResponses: {},
    instructionPlaybackCompleted: false, audioTestPlayed: false, excludedReason: '',
    practiceActivityIndex: 0, practiceStartedAt: '', practiceDeadline: '',
    startedActivityIds: [], submittedActivityIds: [], completedActivityIds: [], activityAssessments: {},
    practiceWorkbookSnapshot: null, finalTestWorkbookSnapshot: null,
    simsResponses: {}, simsSubmittedAt: '', finalTestStartedAt: '', finalTestSubmittedAt: '', finalScore: null, finalCriteria: [],
    postCheckResponses: {}, postCheckSubmittedAt: '', completedAt: '',
    events: [], pendingEvents: [], intakeEvents: [], pendingIntakeEvents: [], mirroredActivityEventIds: [],
    lastSyncedAt: '', lastIntakeSyncedAt: '', finalSolutionStoredAt: '', stateSyncPending: false,
  };
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);

// Stored fields laid over a fresh state, each only when of the fresh field's kind.
export function restoreState(text: string | null, fresh: StudyState): StudyState {
  if (text === null) return fresh;
  let stored: unknown;
  try {
    stored = JSON.parse(text) as unknown;
  } catch {
    return fresh;
  }
  if (!isRecord(stored) || stored['studyId'] !== fresh.studyId || stored['protocolVersion'] !== fresh.protocolVersion) return fresh;
  const out: Rec = { ...fresh };
  for (const [key, value] of Object.entries(fresh)) {
    const given = stored[key];
    if (given === undefined) continue;
    // The score is the one field whose fresh null stands for a number, not a record.
    if (key === 'finalScore') out[key] = typeof given === 'number' && Number.isFinite(given) ? given : null;
    else if (Array.isArray(value)) out[key] = Array.isArray(given) ? given : value;
    else if (value === null || isRecord(value)) out[key] = isRecord(given) || (value === null && given === null) ? given : value;
    else if (typeof value === typeof given) out[key] = given;
  }
  if (!isPhase(out['phase'])) out['phase'] = 'ENTRY';
  out['runtimeVersion'] = RUNTIME_VERSION;
  return out as unknown as StudyState;
}

// Drops acknowledged events beyond a short tail; pending ones are never dropped here.
export function pruneSynced(all: StudyEvent[], pending: StudyEvent[], cap: number): StudyEvent[] {
  const waiting = new Set(pending.map((e) => e.id));
  let synced = 0;
  const kept: StudyEvent[] = [];
  for (let i = all.length - 1; i >= 0; i--) {
    const e = all[i] as StudyEvent;
    if (waiting.has(e.id)) kept.push(e);
    else if (synced < KEPT_SYNCED) {
      synced++;
      kept.push(e);
    }
  }
  kept.reverse();
  return kept.length > cap ? kept.slice(kept.length - cap) : kept;
}

// What stays on a shared computer after the session: enough to show "complete" and to send
// what is still unsent, no answers.
export function completedResidue(s: StudyState): StudyState {
  const fresh = freshState(s.studyId, s.protocolVersion, s.participantId, s.sessionId, s.phaseStartedAt);
  return { ...fresh, phase: 'COMPLETE', phaseStartedAt: s.phaseStartedAt, completedAt: s.completedAt, condition: s.condition, pendingEvents: s.pendingEvents, pendingIntakeEvents: s.pendingIntakeEvents, mirroredActivityEventIds: s.mirroredActivityEventIds, sessionToken: s.pendingEvents.length + s.pendingIntakeEvents.length > 0 ? s.sessionToken : '' };
}
