// What the step editor holds between edits, and how it becomes a step record and back.
import type { Definition } from '../validation/definition';
import { blankFields, buildCondition, fieldsOf, type CriterionFields, type Logic } from './criteria';
import { record, type Rec } from './model';
import { stepIdFor, targetOf } from './steps';

export type FeedbackType = 'none' | 'text' | 'audio' | 'video' | 'image';
export type FeedbackSlot = 'onComplete' | 'onIncorrect' | 'onIdle';
export const FEEDBACK_SLOTS: readonly FeedbackSlot[] = ['onComplete', 'onIncorrect', 'onIdle'];

// For media items `content` is the source: "media:" + id when picked from the library, else a
// typed address.
export interface FeedbackDraft {
  type: FeedbackType;
  title: string;
  content: string;
  autoplay: boolean;
  afterAttempts: number;
}

export interface EditorState {
  id: string;
  title: string;
  instruction: string;
  hint: string;
  logic: Logic;
  fields: CriterionFields;
  parts: Rec[];
  selectedPart: number;
  feedback: Record<FeedbackSlot, FeedbackDraft>;
  success: string;
  attempts: number;
  incorrectTarget: string;
  idleSeconds: number;
  idleTarget: string;
}

const blankFeedback = (): FeedbackDraft => ({ type: 'none', title: '', content: '', autoplay: false, afterAttempts: 1 });

export function blankEditor(): EditorState {
  return {
    id: '',
    title: '',
    instruction: '',
    hint: '',
    logic: 'single',
    fields: blankFields(),
    parts: [],
    selectedPart: -1,
    feedback: { onComplete: blankFeedback(), onIncorrect: blankFeedback(), onIdle: blankFeedback() },
    success: 'next',
    attempts: 0,
    incorrectTarget: 'next',
    idleSeconds: 0,
    idleTarget: 'next',
  };
}

function feedbackDraft(spec: unknown): FeedbackDraft {
  const item = record(Array.isArray(spec) ? spec[0] : spec);
  const out = blankFeedback();
  if (!item) return out;
  const type = item['type'] === 'audio' || item['type'] === 'video' || item['type'] === 'image' ? item['type'] : 'text';
  out.type = type;
  out.title = typeof item['title'] === 'string' ? item['title'] : '';
  const src = typeof item['src'] === 'string' ? item['src'] : '';
  out.content = type === 'text' ? String(item['message'] ?? item['text'] ?? '') : src;
  out.autoplay = item['autoplay'] === true;
  out.afterAttempts = Math.max(1, Math.floor(Number(item['afterAttempts']) || 1));
  return out;
}

export function feedbackItem(draft: FeedbackDraft, slot: FeedbackSlot, mediaKinds: ReadonlyMap<string, string>): Rec | null {
  if (draft.type === 'none') return null;
  const item: Rec = { type: draft.type };
  if (draft.title.trim()) item['title'] = draft.title.trim();
  if (draft.type === 'text') item['message'] = draft.content;
  else {
    // A medium of another kind than the item (the type was changed after picking) is dropped.
    const src = draft.content.trim();
    item['src'] = src.startsWith('media:') && mediaKinds.get(src.slice(6)) !== draft.type ? '' : src;
    if ((draft.type === 'audio' || draft.type === 'video') && draft.autoplay) item['autoplay'] = true;
  }
  if (slot === 'onIncorrect') item['afterAttempts'] = Math.max(1, Math.floor(draft.afterAttempts) || 1);
  return item;
}

export function editorFromStep(step: Rec): EditorState {
  const s = blankEditor();
  s.id = String(step['id'] ?? '');
  s.title = String(step['title'] ?? '');
  s.instruction = String(step['instruction'] ?? '');
  s.hint = typeof step['hint'] === 'string' ? step['hint'] : '';
  const c = record(step['condition']) ?? {};
  if ((c['type'] === 'all' || c['type'] === 'any') && Array.isArray(c['conditions'])) {
    s.logic = c['type'];
    s.parts = (c['conditions'] as unknown[]).map((p) => structuredClone(record(p) ?? {}));
    s.selectedPart = s.parts.length > 0 ? 0 : -1;
    s.fields = fieldsOf(s.parts[0]);
  } else if (c['type'] === 'not') {
    s.logic = 'not';
    s.fields = fieldsOf(c['condition']);
    s.fields.negate = false;
  } else s.fields = fieldsOf(c);
  const feedback = record(step['feedback']) ?? {};
  for (const slot of FEEDBACK_SLOTS) s.feedback[slot] = feedbackDraft(feedback[slot]);
  const flow = record(step['flow']) ?? {};
  s.success = String(targetOf(flow['onComplete']) ?? 'next') || 'next';
  const incorrect = record(flow['onIncorrect']);
  s.attempts = incorrect ? Math.max(0, Math.floor(Number(incorrect['afterAttempts']) || 0)) : 0;
  s.incorrectTarget = incorrect ? String(incorrect['target'] ?? 'next') : 'next';
  const idle = Number(record(step['triggers'])?.['idleAfterMs']);
  s.idleSeconds = Number.isFinite(idle) && idle > 0 ? Math.round(idle / 1000) : 0;
  s.idleTarget = flow['onIdle'] !== undefined ? String(targetOf(flow['onIdle']) ?? 'next') : 'next';
  return s;
}

// Builds the step; `replacing` is the step being updated (its id may stay), null for a new one.
// When a copy of the selected step is added with its id unchanged, the title names it instead.
export function stepFromEditor(state: EditorState, d: Definition, replacing: Rec | null, selected: Rec | null, activeSheet: string, mediaKinds: ReadonlyMap<string, string>): Rec {
  const condition = buildCondition(state.logic, state.fields, state.parts, activeSheet);
  const typed = !replacing && selected && state.id.trim() === String(selected['id']) ? '' : state.id;
  const title = state.title.trim() || `Korak ${(d['steps'] as Rec[]).length + (replacing ? 0 : 1)}`;
  const step: Rec = { id: stepIdFor(d, typed, title, replacing), title, instruction: state.instruction, condition };
  if (state.hint.trim()) step['hint'] = state.hint;
  const feedback: Rec = {};
  for (const slot of FEEDBACK_SLOTS) {
    const item = feedbackItem(state.feedback[slot], slot, mediaKinds);
    if (item) feedback[slot] = item;
  }
  if (Object.keys(feedback).length > 0) step['feedback'] = feedback;
  const flow: Rec = { onComplete: { target: state.success || 'next' } };
  if (state.attempts > 0) flow['onIncorrect'] = { afterAttempts: Math.floor(state.attempts), target: state.incorrectTarget || 'next' };
  if (state.idleSeconds > 0) {
    flow['onIdle'] = { target: state.idleTarget || 'next' };
    step['triggers'] = { idleAfterMs: Math.round(state.idleSeconds * 1000) };
  }
  step['flow'] = flow;
  return step;
}
