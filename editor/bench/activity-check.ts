// Bundled and run by activity-bench.mjs: times one evaluation after an edit, over the real engine.
import { createActivityValidation } from '../src/activity/validation/index';
import { loadDefinition } from '../src/activity/validation/definition';
import { ActivityRuntime } from '../src/activity/runtime/engine';
import { MemoryStore } from '../src/activity/runtime/store';
import { createCalculationEngineService } from '../src/engine/calculation-engine';
import { hasCoreCommands } from '../src/engine/core-commands';
import { createWorkbookModelService } from '../src/engine/workbook-model';
import { createActivityBridge, mutationDetail } from '../src/sheets-app/activity/bridge';
import { DocumentFlows } from '../src/sheets-app/session/document-flows';
import { DocumentSession } from '../src/sheets-app/session/session';
import { loadBuiltEngine } from '../tests/unit/support/engine-files';

const ROWS = 1000;
const COLS = 10;

// 1000 rows: nine value columns and a formula column summing them, 10,000 cells.
function workbook() {
  const cells: [number, number, { v?: number; f?: string }][] = [];
  for (let r = 0; r < ROWS; r++) {
    for (let c = 0; c < COLS - 1; c++) cells.push([r, c, { v: r * COLS + c }]);
    cells.push([r, COLS - 1, { f: `=SUM(A${r + 1}:I${r + 1})` }]);
  }
  return { sheets: [{ id: 's1', name: 'Data', cells }] };
}

// Thirty conditions of the kinds a lesson uses, spread over the sheet.
function conditions(): unknown[] {
  const out: unknown[] = [];
  for (let i = 0; i < 30; i++) {
    const row = i * 33 + 1;
    switch (i % 5) {
      case 0: out.push({ type: 'formula', sheet: 'Data', cell: `J${row}`, accept: [`=SUM(A${row}:I${row})`] }); break;
      case 1: out.push({ type: 'value', sheet: 'Data', cell: `B${row}`, equals: (row - 1) * COLS + 1 }); break;
      case 2: out.push({ type: 'formulaResult', sheet: 'Data', cell: `J${row}`, equals: -1 }); break;
      case 3: out.push({ type: 'rangeValues', sheet: 'Data', range: `A${row}:C${row + 2}`, expected: [[0, 0, 0]] }); break;
      default: out.push({ type: 'style', sheet: 'Data', cell: `C${row}`, style: { bold: true } });
    }
  }
  return out;
}

function stats(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p: number) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] ?? 0;
  return `median ${at(0.5).toFixed(3)} ms, p95 ${at(0.95).toFixed(3)} ms, max ${at(1).toFixed(3)} ms`;
}

async function run(label: string, definition: Record<string, unknown>) {
  const module = await loadBuiltEngine();
  if (!hasCoreCommands(module)) throw new Error('no core commands');
  const models = createWorkbookModelService(module);
  const engines = createCalculationEngineService(module);
  const session = new DocumentSession({ module, createModel: (d) => new models.WorkbookModel(d), createEngine: (m) => new engines.CalculationEngine(m) });
  session.load(workbook(), '');
  const flows = new DocumentFlows(session, null, { toast: () => undefined, confirm: () => true, setDocumentTitle: () => undefined }, {}, false);
  const bridge = createActivityBridge(session, flows, 'bench');
  const timers: (() => void)[] = [];
  const store = new MemoryStore();
  const runtime = new ActivityRuntime({
    loaded: loadDefinition(definition),
    bridge,
    validation: createActivityValidation(),
    clock: { now: () => Date.now(), monotonic: () => performance.now() },
    timers: { set: (fn) => timers.push(fn), clear: () => undefined },
    store,
    participantId: 'bench',
    sessionId: 'bench',
    uuid: () => crypto.randomUUID(),
  });
  let detail: unknown = null;
  session.events.on('pushed', (entry) => (detail = mutationDetail(session, entry)));
  await runtime.restore();
  runtime.open();
  const times: number[] = [];
  for (let i = 0; i < 200; i++) {
    const row = (i * 7) % ROWS;
    session.dispatch({ type: 'setCells', sheet: 's1', row, col: 1, rows: [[i]] });
    const change = runtime.changeRecord(detail);
    const start = performance.now();
    runtime.evaluate([change], false);
    times.push(performance.now() - start);
  }
  const copies: number[] = [];
  for (let i = 0; i < 20; i++) {
    const start = performance.now();
    runtime.saveWorkbook();
    copies.push(performance.now() - start);
  }
  await runtime.settled();
  console.log(`${label}: keeping the 10,000-cell workbook (once per burst of edits) ${stats(copies)}`);
  const writes = store.writes.slice(-200).map((w) => w.puts.length);
  console.log(`${label}: check after an edit ${stats(times)}; parts written per evaluation ≤ ${Math.max(...writes)}`);
  session.dispose();
}

await run('one step of all(30 conditions), flow mode', { activityId: 'bench', steps: [{ id: 'all', condition: { type: 'all', conditions: conditions() } }] });
await run('30 steps of one condition each, every open step checked', {
  activityId: 'bench',
  settings: { strictOrder: false },
  steps: conditions().map((condition, i) => ({ id: `s${i}`, condition })),
});
