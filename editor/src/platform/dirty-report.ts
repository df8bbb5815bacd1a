// The window title and dirty flag as reported to the host with set_workbook_dirty. A report
// is sent only when title or flag changed. A failed report is retried at once (and then on a
// timer), because a host that missed "dirty" would let the window close over unsaved work;
// until the host has confirmed the latest report, the workbook counts as dirty here.
export type HostCall = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const APP_NAME = 'Tavro Calculate';
const RETRY_MS = 1000;

export function windowTitleFor(title: string, dirty: boolean): string {
  return `${title || 'Book1'}${dirty ? ' *' : ''} — ${APP_NAME}`;
}

interface Report {
  dirty: boolean;
  title: string;
}

export class DirtyReporter {
  readonly #call: HostCall;
  readonly #doc: { title: string } | null;
  readonly #timers: Timers;
  #wanted: Report = { dirty: false, title: '' };
  #sent: Report | null = null;
  #confirmed: Report | null = null;
  #generation = 0;
  #retry: unknown = null;

  constructor(call: HostCall, doc: { title: string } | null, timers: Timers = globalThis) {
    this.#call = call;
    this.#doc = doc;
    this.#timers = timers;
  }

  report(dirty: boolean, title: string): void {
    const windowTitle = windowTitleFor(title, dirty);
    if (this.#doc) this.#doc.title = windowTitle;
    this.#wanted = { dirty, title: windowTitle };
    if (this.#sent && this.#sent.dirty === dirty && this.#sent.title === windowTitle) return;
    this.#send(0);
  }

  // Dirty unless the host confirmed a clean report that is still the latest one.
  get dirty(): boolean {
    const c = this.#confirmed;
    return this.#wanted.dirty || c === null || c.dirty !== this.#wanted.dirty || c.title !== this.#wanted.title;
  }

  get pendingRetry(): boolean {
    return this.#retry !== null;
  }

  #send(attempt: number): void {
    if (this.#retry !== null) {
      this.#timers.clearTimeout(this.#retry);
      this.#retry = null;
    }
    const report = { ...this.#wanted };
    this.#sent = report;
    const generation = ++this.#generation;
    this.#call('set_workbook_dirty', { dirty: report.dirty, title: report.title }).then(
      () => {
        if (generation === this.#generation) this.#confirmed = report;
      },
      (error: unknown) => {
        if (generation !== this.#generation) return; // a newer report is on its way
        console.warn('[Tavro Calculate] could not report the dirty state', error);
        this.#sent = null;
        if (attempt === 0) this.#send(1);
        else this.#retry = this.#timers.setTimeout(() => {
          this.#retry = null;
          this.#send(attempt + 1);
        }, RETRY_MS);
      },
    );
  }
}
