import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createCalculationEngineService, type CalculationEngineService } from '../../src/engine/calculation-engine';
import '../../src/engine/commands/index';
import { CoreCommandRunner, hasCoreCommands, type CoreCommandModule } from '../../src/engine/core-commands';
import { createWorkbookModelService, type WorkbookModelService } from '../../src/engine/workbook-model';
import { loadBuiltEngine } from './support/engine-files';

let module: CoreCommandModule;
let models: WorkbookModelService;
let engines: CalculationEngineService;
const owned: { dispose(): void }[] = [];

function runner(): CoreCommandRunner {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] });
  const engine = new engines.CalculationEngine(model);
  owned.push(model, engine);
  return new CoreCommandRunner(module, model, engine);
}

function ok<T>(answer: { ok: true; result: T } | { ok: false; error: string }): T {
  if (!answer.ok) assert.fail(answer.error);
  return answer.result;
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

describe('range operations of the core', () => {
  test('a copied block pastes with its formulas shifted, and text is typed in', () => {
    const core = runner();
    ok(core.run('setCellInputs', { sheet: 's1', row: 0, col: 0, rows: [['=B1*2', 5]] }));
    const block = ok(core.run('copyBlock', { sheet: 's1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 1 } }));
    assert.equal(block.text, '=B1*2\t5');
    const pasted = ok(core.run('pasteBlock', { block, sheet: 's1', row: 2, col: 2, mode: 'all' }));
    assert.deepEqual(pasted.range, { minRow: 2, maxRow: 2, minCol: 2, maxCol: 3 });
    const values = ok(core.run('pasteBlock', { block, sheet: 's1', row: 4, col: 0, mode: 'values' }));
    assert.equal(values.cells, 2);
    const shifted = ok(core.run('formulaAt', { sheet: 's1', row: 9, col: 9, formula: '=C3&"|"&A5' }));
    assert.equal(shifted.text, '10|10');
    const text = ok(core.run('pasteText', { sheet: 's1', row: 6, col: 0, text: '1\tx\r\n' }));
    assert.equal(text.cells, 2);
  });

  test('fill continues a list and previews without writing', () => {
    const core = runner();
    ok(core.run('setCellInputs', { sheet: 's1', row: 0, col: 0, rows: [['Mon']] }));
    const args = {
      sheet: 's1',
      source: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 },
      target: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 0 },
    };
    const preview = ok(core.run('previewFill', args));
    assert.equal(preview.series, 'list');
    assert.deepEqual(preview.cells.map((c) => c.value), ['Tue', 'Wed']);
    const filled = core.run('applyFill', args);
    assert.ok(filled.ok && filled.changes.cells.length > 0);
  });

  test('validation answers the alert to show', () => {
    const core = runner();
    const verdict = ok(core.run('checkValidation', { sheet: 's1', row: 0, col: 0, input: 'x' }));
    assert.equal(verdict.allowed, true);
    assert.equal(verdict.hasRule, false);
    const items = ok(core.run('validationListItems', { sheet: 's1', row: 0, col: 0 }));
    assert.equal(items.isList, false);
  });
});
