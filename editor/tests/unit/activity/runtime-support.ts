// A runtime over a real session and the editor's real bridge, with virtual time.
import { createActivityValidation } from '../../../src/activity/validation/index';
import { loadDefinition } from '../../../src/activity/validation/definition';
import { ActivityRuntime, type RuntimeView } from '../../../src/activity/runtime/engine';
import type { StateStore } from '../../../src/activity/runtime/store';
import { createActivityBridge, mutationDetail } from '../../../src/sheets-app/activity/bridge';
import { DocumentFlows } from '../../../src/sheets-app/session/document-flows';
import type { Sessions } from '../sheets-app/session-support';

export class VirtualTimers {
  now = Date.UTC(2026, 10, 9, 23, 59, 0);
  #next = 1;
  #queue = new Map<number, { at: number; fn: () => void }>();
  fired = 0;

  set = (fn: () => void, ms: number): unknown => {
    const id = this.#next++;
    this.#queue.set(id, { at: this.now + Math.max(0, ms), fn });
    return id;
  };
  clear = (handle: unknown): void => {
    this.#queue.delete(handle as number);
  };
  get pending(): number {
    return this.#queue.size;
  }
  // Runs every timer due within the next ms milliseconds, in time order.
  advance(ms: number, limit = 100000): void {
    const end = this.now + ms;
    for (let n = 0; n < limit; n++) {
      let best: [number, { at: number; fn: () => void }] | null = null;
      for (const entry of this.#queue) if (entry[1].at <= end && (!best || entry[1].at < best[1].at)) best = entry;
      if (!best) break;
      this.#queue.delete(best[0]);
      this.now = Math.max(this.now, best[1].at);
      this.fired++;
      best[1].fn();
    }
    this.now = end;
  }
}

export const sheetBook = (cells: [number, number, { v?: unknown; f?: string }][] = []) => ({
  title: 'Vježba',
  sheets: [{ id: 's1', name: 'Data', cells }],
});

export interface Harness {
  runtime: ActivityRuntime;
  bridge: ReturnType<typeof createActivityBridge>;
  timers: VirtualTimers;
  renders: number;
  storageErrors: unknown[];
  edit(row: number, col: number, rows: (string | number)[][], active?: { row: number; col: number }): void;
  select(row: number, col: number): void;
}

let uuid = 0;

export async function startRuntime(
  sessions: Sessions,
  definition: Record<string, unknown>,
  options: { store?: StateStore | null; book?: unknown; participant?: string; session?: string; timers?: VirtualTimers; reset?: boolean } = {},
): Promise<Harness> {
  const session = sessions.newSession(options.book ?? sheetBook());
  const flows = new DocumentFlows(session, null, { toast: () => undefined, confirm: () => true, setDocumentTitle: () => undefined }, {}, false);
  const bridge = createActivityBridge(session, flows, 'test');
  const timers = options.timers ?? new VirtualTimers();
  const storageErrors: unknown[] = [];
  const harness = { renders: 0, storageErrors } as Harness;
  const view: RuntimeView = {
    render: () => void harness.renders++,
    storageProblem: (error) => void storageErrors.push(error),
  };
  const runtime = new ActivityRuntime({
    loaded: loadDefinition(definition),
    bridge,
    validation: createActivityValidation(),
    clock: { now: () => timers.now, monotonic: () => timers.now },
    timers,
    store: options.store ?? null,
    participantId: options.participant ?? 'P-1',
    sessionId: options.session ?? 'S-1',
    uuid: () => `u-${++uuid}`,
    resetRequested: options.reset === true,
    view,
  });
  session.events.on('pushed', (entry) => runtime.onMutation(mutationDetail(session, entry)));
  await runtime.restore();
  runtime.open();
  harness.runtime = runtime;
  harness.bridge = bridge;
  harness.timers = timers;
  harness.edit = (row, col, rows, active = { row, col }) => {
    session.select({ sheetId: 's1', active, range: { minRow: active.row, maxRow: active.row, minCol: active.col, maxCol: active.col } } as never);
    session.dispatch({ type: 'setCells', sheet: 's1', row, col, rows });
  };
  harness.select = (row, col) => {
    session.select({ sheetId: 's1', active: { row, col }, range: { minRow: row, maxRow: row, minCol: col, maxCol: col } } as never);
  };
  return harness;
}

export const types = (runtime: ActivityRuntime): string[] => runtime.state.events.map((e) => e.type);
