import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createCalculationEngineService, type CalculationEngine } from '../../src/engine/calculation-engine';
import '../../src/engine/commands/index';
import { CoreCommandRunner, hasCoreCommands, type CoreCommandModule } from '../../src/engine/core-commands';
import { createWorkbookModelService, type WorkbookModel } from '../../src/engine/workbook-model';
import { loadBuiltEngine } from './support/engine-files';

let module: CoreCommandModule;
let model: WorkbookModel;
let engine: CalculationEngine;
let runner: CoreCommandRunner;

before(async () => {
  const loaded = await loadBuiltEngine();
  assert.ok(hasCoreCommands(loaded));
  module = loaded;
  const models = createWorkbookModelService(loaded);
  const engines = createCalculationEngineService(loaded);
  model = new models.WorkbookModel({
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [
          [0, 0, { v: 'Name' }],
          [0, 1, { v: 'Score' }],
          [1, 0, { v: 'Ivo' }],
          [1, 1, { v: 9 }],
          [2, 0, { v: 'Ana' }],
          [2, 1, { v: 5 }],
          [3, 0, { v: 'Eva' }],
          [3, 1, { f: '=B2-2' }],
        ],
      },
    ],
  });
  engine = new engines.CalculationEngine(model);
  runner = new CoreCommandRunner(module, model, engine);
});

after(() => {
  engine.dispose();
  model.dispose();
});

describe('range commands', () => {
  test('sorting moves rows by calculated keys and rewrites moved formulas', () => {
    const sorted = runner.run('sortRange', {
      sheet: 's1',
      range: { minRow: 0, maxRow: 3, minCol: 0, maxCol: 1 },
      levels: [{ offset: 1 }],
      hasHeader: true,
    });
    assert.equal(sorted.ok, true, sorted.ok ? '' : sorted.error);
    if (!sorted.ok) return;
    assert.equal(sorted.result.rowsMoved, 3);
    assert.deepEqual(
      [1, 2, 3].map((r) => model.getCell('s1', r, 0)?.v),
      ['Ana', 'Eva', 'Ivo'],
    );
    // Eva's =B2-2 moved up one row with her: it still subtracts from the row above it.
    assert.equal(model.getCell('s1', 2, 1)?.f, '=B1-2');
    const refused = runner.run('sortRange', { sheet: 's1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 1 }, levels: [{ offset: 0 }] });
    assert.deepEqual(refused.ok ? null : refused.error, 'Select at least two rows to sort.');
  });

  test('a filter hides rows and lists a column', () => {
    model.setAutoFilter('s1', { minRow: 0, maxRow: 3, minCol: 0, maxCol: 1 }, { '0': { type: 'values', allowed: ['string:Ana'] } });
    const applied = runner.run('applyFilters', { sheet: 's1' });
    assert.equal(applied.ok && applied.result.hiddenRows, 2);
    const values = runner.run('filterValues', { sheet: 's1', column: 0 });
    assert.equal(values.ok, true);
    if (!values.ok) return;
    assert.deepEqual(
      values.result.items.map((i) => [i.label, i.checked]),
      [['Ana', true], ['Eva', false], ['Ivo', false]],
    );
  });

  test('find all and replace all', () => {
    // Name and Ana; the #VALUE! that Eva's moved formula shows has no n.
    const found = runner.run('findAll', { options: { text: 'n', sheet: 's1' } });
    assert.equal(found.ok && found.result.total, 2);
    const replaced = runner.run('replaceAll', { options: { text: 'va', sheet: 's1' }, replacement: 'VA' });
    assert.equal(replaced.ok && replaced.result.cells, 1);
    assert.equal(model.getCell('s1', 2, 0)?.v, 'EVA');
  });
});
