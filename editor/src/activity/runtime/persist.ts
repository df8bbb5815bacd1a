// Saving a participant state part by part: the runtime marks what an event changed and a save
// writes those parts only. Writes are queued so they land in order; a failure is reported.
import type { ParticipantState } from './state';
import type { StateStore, StoredPart } from './store';

const EVENT_DIGITS = 10;
export const eventPart = (seq: number): string => `ev:${String(seq).padStart(EVENT_DIGITS, '0')}`;

export interface StoredHead {
  eventSeq: number;
  messageOrder: string[];
}

// The head holds every field but the three lists, which are stored one record per entry.
function headOf(state: ParticipantState, eventSeq: number): Record<string, unknown> {
  const { steps: _steps, instructorMessages, events: _events, ...head } = state;
  return { ...head, eventSeq, messageOrder: instructorMessages.map((m) => m.id) };
}

export function assembleState(parts: StoredPart[]): { state: Record<string, unknown>; eventSeq: number } | null {
  const head = parts.find((p) => p.part === 'head')?.value as (Record<string, unknown> & Partial<StoredHead>) | undefined;
  if (!head || typeof head !== 'object') return null;
  const steps: Record<string, unknown> = {};
  const messages = new Map<string, unknown>();
  const events: unknown[] = [];
  const specs = new Map<string, unknown>();
  // Each message's spec is a record of its own ("msgspec:" + id).
  for (const { part, value } of parts) if (part.startsWith('msgspec:')) specs.set(part.slice(8), value);
  for (const { part, value } of [...parts].sort((a, b) => (a.part < b.part ? -1 : a.part > b.part ? 1 : 0))) {
    if (part.startsWith('step:')) steps[part.slice(5)] = value;
    else if (part.startsWith('msg:')) messages.set(part.slice(4), { ...(value as object), spec: specs.get(part.slice(4)) });
    else if (part.startsWith('ev:')) events.push(value);
  }
  const order = Array.isArray(head.messageOrder) ? head.messageOrder : [];
  const { eventSeq, messageOrder: _order, ...rest } = head;
  return {
    state: { ...rest, steps, events, instructorMessages: order.map((id) => messages.get(id)).filter((m) => m !== undefined) },
    eventSeq: typeof eventSeq === 'number' && Number.isFinite(eventSeq) ? eventSeq : events.length,
  };
}

export class Persister {
  readonly #store: StateStore | null;
  readonly #key: string;
  readonly #participantId: string;
  readonly #onResult: (error: unknown) => void;
  #head = false;
  readonly #steps = new Set<string>();
  readonly #messages = new Set<string>();
  readonly #specs = new Set<string>();
  #events: { seq: number; index: number }[] = [];
  #deletes: string[] = [];
  #queue: Promise<void> = Promise.resolve();
  // Set when every part must be written (a fresh state, a reset, a resumed state after repair).
  #all = false;

  constructor(store: StateStore | null, key: string, participantId: string, onResult: (error: unknown) => void) {
    this.#store = store;
    this.#key = key;
    this.#participantId = participantId;
    this.#onResult = onResult;
  }

  get enabled(): boolean {
    return this.#store !== null;
  }

  markAll(): void {
    this.#all = true;
  }
  markHead(): void {
    this.#head = true;
  }
  markStep(id: string): void {
    this.#steps.add(id);
  }
  // A message's spec (its items, media included) is written once, when the message is new;
  // playback metrics then rewrite only the small message record.
  markMessage(id: string, isNew = false): void {
    this.#messages.add(id);
    if (isNew) this.#specs.add(id);
  }
  dropMessage(id: string): void {
    this.#messages.delete(id);
    this.#specs.delete(id);
    this.#deletes.push(`msg:${id}`, `msgspec:${id}`);
  }
  appendEvent(seq: number, index: number): void {
    this.#events.push({ seq, index });
  }
  dropEvents(seqs: number[]): void {
    const dropped = new Set(seqs);
    this.#events = this.#events.filter((e) => !dropped.has(e.seq));
    for (const seq of seqs) this.#deletes.push(eventPart(seq));
  }
  // The stored events shift when the oldest are dropped; their indexes follow.
  shiftEvents(count: number): void {
    for (const e of this.#events) e.index -= count;
  }

  // Writes what was marked. Resolves when the write has landed (or failed).
  flush(state: ParticipantState, eventSeq: number): Promise<void> {
    if (!this.#store) return Promise.resolve();
    const puts: StoredPart[] = [];
    const all = this.#all;
    if (all || this.#head) puts.push({ part: 'head', value: structuredClone(headOf(state, eventSeq)) });
    for (const [id, step] of Object.entries(state.steps)) if (all || this.#steps.has(id)) puts.push({ part: `step:${id}`, value: structuredClone(step) });
    for (const message of state.instructorMessages) {
      const { spec, ...rest } = message;
      if (all || this.#messages.has(message.id)) puts.push({ part: `msg:${message.id}`, value: structuredClone(rest) });
      if (all || this.#specs.has(message.id)) puts.push({ part: `msgspec:${message.id}`, value: structuredClone(spec) });
    }
    if (all) {
      const first = eventSeq - state.events.length;
      state.events.forEach((event, i) => puts.push({ part: eventPart(first + i), value: structuredClone(event) }));
    } else for (const { seq, index } of this.#events) if (state.events[index]) puts.push({ part: eventPart(seq), value: structuredClone(state.events[index]) });
    const deletes = this.#deletes;
    this.#head = false;
    this.#all = false;
    this.#steps.clear();
    this.#messages.clear();
    this.#specs.clear();
    this.#events = [];
    this.#deletes = [];
    if (puts.length === 0 && deletes.length === 0) return this.#queue;
    const store = this.#store;
    this.#queue = this.#queue.then(
      () => store.write(this.#key, this.#participantId, puts, deletes).then(
        () => this.#onResult(null),
        (error: unknown) => this.#onResult(error),
      ),
    );
    return this.#queue;
  }

  // A record beside the state (the student's workbook), written on its own schedule.
  writeExtra(part: string, value: unknown): Promise<void> {
    if (!this.#store) return Promise.resolve();
    const store = this.#store;
    this.#queue = this.#queue.then(() =>
      store.write(this.#key, this.#participantId, [{ part, value }], []).then(
        () => this.#onResult(null),
        (error: unknown) => this.#onResult(error),
      ),
    );
    return this.#queue;
  }

  settled(): Promise<void> {
    return this.#queue;
  }
}
