// One queue of study events on its way to the server: debounced, one request in flight, and
// retried on its own after a failure, so pending events never wait for the next click.
import type { StudyEvent } from './state';

export interface SyncTimers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export interface QueueOptions {
  timers: SyncTimers;
  pending: () => StudyEvent[];
  ready: () => boolean;
  post: (events: StudyEvent[]) => Promise<{ acceptedIds?: unknown }>;
  accepted: (ids: Set<string>) => void;
  failed: (error: unknown) => void;
}

const DEBOUNCE_MS = 350;
const BATCH = 100;
const RETRY_MS = [2000, 5000, 15000, 30000];

export class EventQueue {
  #timer: unknown = null;
  #busy = false;
  #failures = 0;
  #waiters: (() => void)[] = [];

  constructor(private readonly o: QueueOptions) {}

  schedule(ms = DEBOUNCE_MS): void {
    if (this.#timer !== null) this.o.timers.clear(this.#timer);
    this.#timer = this.o.timers.set(() => {
      this.#timer = null;
      void this.flush();
    }, ms);
  }

  get busy(): boolean {
    return this.#busy;
  }

  // Resolves once this queue has nothing in flight and nothing scheduled.
  idle(): Promise<void> {
    if (!this.#busy && this.#timer === null) return Promise.resolve();
    return new Promise((resolve) => this.#waiters.push(resolve));
  }

  async flush(): Promise<boolean> {
    if (this.#busy || !this.o.ready()) return this.#settle(false);
    const batch = this.o.pending().slice(0, BATCH);
    if (batch.length === 0) return this.#settle(true);
    this.#busy = true;
    try {
      const answer = await this.o.post(batch);
      const ids = Array.isArray(answer.acceptedIds) ? answer.acceptedIds.filter((id): id is string => typeof id === 'string') : batch.map((e) => e.id);
      this.o.accepted(new Set(ids));
      this.#failures = 0;
      this.#busy = false;
      if (this.o.pending().length > 0) this.schedule(0);
      return this.#settle(true);
    } catch (error) {
      this.#busy = false;
      this.o.failed(error);
      this.schedule(RETRY_MS[Math.min(this.#failures, RETRY_MS.length - 1)] ?? 30000);
      this.#failures++;
      return this.#settle(false);
    }
  }

  #settle(ok: boolean): boolean {
    if (!this.#busy && this.#timer === null) {
      const waiters = this.#waiters;
      this.#waiters = [];
      for (const w of waiters) w();
    }
    return ok;
  }

  stop(): void {
    if (this.#timer !== null) this.o.timers.clear(this.#timer);
    this.#timer = null;
  }
}
