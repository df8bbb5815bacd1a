// The participant state of one run and how a stored one is laid over a fresh one.
import { ENGINE_VERSION } from './ids';

export type StepStatus = 'pending' | 'active' | 'completed' | 'branched';

export interface StepState {
  status: StepStatus;
  attempts: number;
  startedAt: string;
  completedAt: string;
  lastCheckedAt: string;
  durationMs: number | null;
  feedbackShown: Record<string, unknown>;
  idleTriggered: boolean;
  idleCount: number;
}

export type ActivityEvent = { id: string; timestamp: string; elapsedMs: number; type: string } & Record<string, unknown>;

export interface MediaMetric {
  type: 'audio' | 'video';
  startedAt: string;
  firstCompletedAt: string;
  lastCompletedAt: string;
  thresholdReachedAt: string;
  playCount: number;
  completionCount: number;
  maxPositionMs: number;
  maxPercent: number;
  milestones: number[];
}

export interface InstructorMessage {
  id: string;
  deliveryKey: string;
  kind: string;
  stepId: string;
  createdAt: string;
  openedAt: string;
  closedAt: string;
  gateReleasedAt: string;
  lastReopenedAt: string;
  reopenCount: number;
  metrics: { textDisplayedAt: string; imageDisplayedAt: string; media: Record<string, MediaMetric> };
  spec: unknown;
}

export interface ParticipantState {
  schemaVersion: 1;
  engineVersion: string;
  activityId: string;
  activityVersion: string;
  participantId: string;
  sessionId: string;
  startedAt: string;
  updatedAt: string;
  completedAt: string;
  displayStepIndex: number;
  displayFinished: boolean;
  activeStepId: string;
  activeFlowNodeId: string;
  flowStarted: boolean;
  flowFinished: boolean;
  templateLoaded: boolean;
  activeInstructorMessageId: string;
  instructorHistoryOpen: boolean;
  instructorMessages: InstructorMessage[];
  instructorDeliveries: Record<string, string>;
  flowNodeVisits: Record<string, number>;
  steps: Record<string, StepState>;
  events: ActivityEvent[];
}

export function freshStep(): StepState {
  return {
    status: 'pending',
    attempts: 0,
    startedAt: '',
    completedAt: '',
    lastCheckedAt: '',
    durationMs: null,
    feedbackShown: {},
    idleTriggered: false,
    idleCount: 0,
  };
}

export function freshState(activityId: string, activityVersion: string, participantId: string, sessionId: string, stepIds: string[], now: string): ParticipantState {
  return {
    schemaVersion: 1,
    engineVersion: ENGINE_VERSION,
    activityId,
    activityVersion,
    participantId,
    sessionId,
    startedAt: now,
    updatedAt: now,
    completedAt: '',
    displayStepIndex: 0,
    displayFinished: false,
    activeStepId: '',
    activeFlowNodeId: '',
    flowStarted: false,
    flowFinished: false,
    templateLoaded: false,
    activeInstructorMessageId: '',
    instructorHistoryOpen: false,
    instructorMessages: [],
    instructorDeliveries: {},
    flowNodeVisits: {},
    steps: Object.fromEntries(stepIds.map((id) => [id, freshStep()])),
    events: [],
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

// Stored fields win over the fresh state; the step map keeps exactly the definition's steps.
export function overlayState(fresh: ParticipantState, stored: unknown): ParticipantState {
  if (!isRecord(stored) || stored['activityId'] !== fresh.activityId) return fresh;
  const out = { ...fresh, ...stored } as ParticipantState;
  out.steps = { ...fresh.steps };
  const storedSteps = isRecord(stored['steps']) ? stored['steps'] : {};
  for (const id of Object.keys(fresh.steps)) if (isRecord(storedSteps[id])) out.steps[id] = { ...freshStep(), ...(storedSteps[id] as Partial<StepState>) };
  out.events = Array.isArray(stored['events']) ? (stored['events'] as ActivityEvent[]).filter(isRecord) as ActivityEvent[] : [];
  out.instructorMessages = Array.isArray(stored['instructorMessages']) ? (stored['instructorMessages'] as InstructorMessage[]).filter(isRecord) : [];
  out.instructorDeliveries = isRecord(stored['instructorDeliveries']) ? (stored['instructorDeliveries'] as Record<string, string>) : {};
  out.flowNodeVisits = isRecord(stored['flowNodeVisits']) ? (stored['flowNodeVisits'] as Record<string, number>) : {};
  if (typeof stored['flowStarted'] !== 'boolean') out.flowStarted = out.activeStepId !== '' || out.activeFlowNodeId !== '' || out.events.length > 0;
  out.participantId = fresh.participantId;
  out.sessionId = fresh.sessionId;
  return out;
}
