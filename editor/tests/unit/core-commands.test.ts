import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createCalculationEngineService, type CalculationEngineService } from '../../src/engine/calculation-engine';
import { CoreCommandRunner, hasCoreCommands, type CoreCommandModule } from '../../src/engine/core-commands';
import * as modelConstants from '../../src/engine/workbook-model';
import { createWorkbookModelService, type WorkbookModel, type WorkbookModelService } from '../../src/engine/workbook-model';
import { loadBuiltEngine } from './support/engine-files';

let module: CoreCommandModule;
let models: WorkbookModelService;
let engines: CalculationEngineService;
const owned: { dispose(): void }[] = [];

function fresh(): WorkbookModel {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] });
  owned.push(model);
  return model;
}

before(async () => {
  const loaded = await loadBuiltEngine();
  assert.ok(hasCoreCommands(loaded));
  module = loaded;
  models = createWorkbookModelService(loaded);
  engines = createCalculationEngineService(loaded);
});

after(() => {
  for (const o of owned.reverse()) o.dispose();
});

describe('core commands', () => {
  test('a write answers its result, the revision and what changed', () => {
    const model = fresh();
    const engine = new engines.CalculationEngine(model);
    owned.push(engine);
    const runner = new CoreCommandRunner(module, model, engine);
    assert.ok(runner.names().includes('setCellInputs'));
    const answer = runner.run('setCellInputs', { sheet: 's1', row: 0, col: 0, rows: [['2', '=A1*3']] });
    assert.equal(answer.ok, true);
    if (!answer.ok) return;
    assert.deepEqual(answer.result.range, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 1 });
    assert.equal(engine.evaluateCell('s1', 0, 1), 6);
    const since = runner.run('changesSince', { since: answer.changes.fromRevision });
    assert.equal(since.ok && since.result.toRevision, answer.revision);
  });

  test('bad arguments are refused with the field named, and change nothing', () => {
    const model = fresh();
    const runner = new CoreCommandRunner(module, model);
    const bad = runner.run('setCellInputs', { sheet: 's1', row: 0.5, col: 0, rows: [[1]] });
    assert.deepEqual(bad.ok ? null : bad.error, 'row: expected a whole number');
    assert.equal(model.getCell('s1', 0, 0), null);
  });

  test("the editor's constants are the core's", () => {
    const answer = new CoreCommandRunner(module, fresh()).run('coreLimits', {});
    assert.ok(answer.ok);
    if (!answer.ok) return;
    const limits = answer.result;
    assert.deepEqual(
      [limits.maxRows, limits.maxCols, limits.defaultColWidth, limits.defaultRowHeight, limits.maxRowHeight],
      [
        modelConstants.MAX_ROWS,
        modelConstants.MAX_COLS,
        modelConstants.DEFAULT_COL_WIDTH,
        modelConstants.DEFAULT_ROW_HEIGHT,
        modelConstants.MAX_ROW_HEIGHT,
      ],
    );
    assert.deepEqual(
      [limits.maxScenarios, limits.maxScenarioInputs, limits.maxScenarioName, limits.maxScenarioValue],
      [
        modelConstants.MAX_SCENARIOS,
        modelConstants.MAX_SCENARIO_INPUTS,
        modelConstants.MAX_SCENARIO_NAME,
        modelConstants.MAX_SCENARIO_VALUE,
      ],
    );
  });
});

describe('a module that ran out of memory', () => {
  // The module is built without C++ exceptions: a failed allocation ends it with a trap.
  const failing = (error: Error): CoreCommandModule => ({
    ...module,
    runCoreCommand: () => {
      throw error;
    },
  });

  test('answers a refusal with the page text instead of throwing', () => {
    for (const error of [new WebAssembly.RuntimeError('Aborted(OOM)'), new Error('Cannot enlarge memory arrays')]) {
      const answer = new CoreCommandRunner(failing(error), fresh()).run('coreLimits', {});
      assert.deepEqual(answer, {
        ok: false,
        error: 'The workbook needs more memory than this page has. Reload the page to go on working.',
      });
    }
  });

  test('other failures still reach the caller', () => {
    assert.throws(() => new CoreCommandRunner(failing(new TypeError('bad handle')), fresh()).run('coreLimits', {}), TypeError);
  });
});
