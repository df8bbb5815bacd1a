import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  CalculationEngineError,
  createCalculationEngineService,
  type CalculationEngine,
  type CalculationEngineService,
} from '../../src/engine/calculation-engine';
import { createWorkbookModelService, type WorkbookModel, type WorkbookModelService } from '../../src/engine/workbook-model';
import { publishService } from '../../src/services/publish';
import { loadBuiltEngine } from './support/engine-files';


let models: WorkbookModelService;
let service: CalculationEngineService;
const owned: { dispose(): void }[] = [];

function setup(cells: unknown[]): { model: WorkbookModel; engine: CalculationEngine } {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
  const engine = new service.CalculationEngine(model);
  owned.push(engine, model);
  return { model, engine };
}

before(async () => {
  const module = await loadBuiltEngine();
  models = createWorkbookModelService(module);
  service = createCalculationEngineService(module);
});

after(() => {
  for (const o of owned) o.dispose();
});

describe('TavroCalculationEngine service', () => {
  test('publishes with its key helper', () => {
    const published = publishService('TavroCalculationEngine', service, {});
    assert.equal(published.key('s1', 4, 2), 's1|4|2');
  });

  test('evaluates a rectangle in one call, row by row in one array', () => {
    const { engine } = setup([
      [0, 0, { v: 2 }],
      [0, 1, { f: '=A1*3' }],
      [1, 0, { v: 'x' }],
      [1, 1, { f: '=1/0' }],
    ]);
    const values = engine.evaluateRange('s1', { minRow: 0, maxRow: 1, minCol: 0, maxCol: 1 });
    assert.deepEqual(values, [2, 6, 'x', '#DIV/0!']);
    assert.equal(engine.evaluateRange('s1', { minRow: 1, maxRow: 0, minCol: 0, maxCol: 0 }), null);
    assert.equal(engine.evaluateRange('s1', { minRow: 0, maxRow: 1048575, minCol: 0, maxCol: 1 }), null);
    assert.equal(engine.evaluateRange('missing', { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }), null);
  });

  test('computes values as scalars, errors as their texts', () => {
    const { engine } = setup([
      [0, 0, { v: 2 }],
      [0, 1, { f: '=A1*3' }],
      [0, 2, { f: '=1/0' }],
      [0, 3, { f: '=A1>1' }],
      [0, 4, { f: '=D1&"x"' }],
      [1, 0, { f: '=B2' }],
      [1, 1, { f: '=A2' }],
    ]);
    const got = [engine.evaluateCell('s1', 0, 1), engine.evaluateCell('s1', 0, 2), engine.evaluateCell('s1', 0, 3),
      engine.evaluateCell('s1', 0, 4), engine.evaluateCell('s1', 1, 0), engine.evaluateCell('nosuch', 0, 0)];
    assert.deepEqual(got, [6, '#DIV/0!', true, 'truex', '#CYCLE!', '']);
  });

  test('recalculates what a change reaches and reports placements', () => {
    const { model, engine } = setup([[0, 0, { v: 1 }], [0, 1, { f: '=SUM(A1:A3)' }], [5, 0, { f: '=SEQUENCE(2,2)' }]]);
    assert.equal(engine.evaluateCell('s1', 0, 1), 1);
    model.setRaw('s1', 2, 0, '5');
    assert.equal(engine.invalidateCell('s1', 2, 0), 2);
    assert.equal(engine.evaluateCell('s1', 0, 1), 6);
    engine.ensureDynamicSpills('s1');
    const info = engine.spillInfoAt('s1', 6, 1);
    assert.deepEqual(info && { key: info.anchorKey, value: info.value, range: info.range },
      { key: 's1|5|0', value: 4, range: { minRow: 5, maxRow: 6, minCol: 0, maxCol: 1 } });
    assert.deepEqual(engine.precedentsForFormula('s1', 0, 1).ranges,
      [{ sheet: 's1', range: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 0 } }]);
    assert.deepEqual(engine.dependentsForCell('s1', 1, 0), [{ sheet: 's1', row: 0, col: 1 }]);
    const stats = engine.getStats();
    assert.equal(stats.spills, 1);
    assert.equal(stats.rangeEdges, 1);
  });

  test('refuses calls after dispose', () => {
    const { engine } = setup([]);
    engine.dispose();
    assert.throws(() => engine.evaluateCell('s1', 0, 0), CalculationEngineError);
  });
});
