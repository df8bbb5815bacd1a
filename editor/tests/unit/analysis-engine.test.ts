import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { constraintViolation, createAnalysisEngineService, type AnalysisEngineService } from '../../src/engine/analysis-engine';
import { hasCoreCommands } from '../../src/engine/core-commands';
import { createWorkbookModelService, type WorkbookModel, type WorkbookModelService } from '../../src/engine/workbook-model';
import { loadBuiltEngine } from './support/engine-files';

let analysis: AnalysisEngineService;
let models: WorkbookModelService;
const owned: { dispose(): void }[] = [];

function book(cells: [number, number, string | number][]): WorkbookModel {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] });
  owned.push(model);
  for (const [row, col, raw] of cells) model.setRaw('s1', row, col, raw);
  return model;
}

const cell = (row: number, col: number) => ({ sheet: '', row, col });

before(async () => {
  const loaded = await loadBuiltEngine();
  assert.ok(hasCoreCommands(loaded));
  models = createWorkbookModelService(loaded);
  analysis = createAnalysisEngineService(loaded);
});

after(() => {
  for (const o of owned.reverse()) o.dispose();
});

describe('analysis engine', () => {
  test('goal seek on =A1*2 with target 10 finds 5 and writes nothing', () => {
    const model = book([[0, 1, '=A1*2']]);
    const answer = analysis.goalSeek(model, { sheet: 's1', setCell: cell(0, 1), target: 10, changingCell: cell(0, 0), tolerance: null, maxIterations: null });
    assert.ok(answer.ok, answer.ok ? '' : answer.error);
    if (!answer.ok) return;
    assert.equal(answer.result.success, true);
    assert.ok(Math.abs(answer.result.value - 5) < 1e-9);
    assert.equal(answer.changes.cells.length, 0);
  });

  test('the solver answers the textbook linear model with its reports', () => {
    const model = book([
      [0, 1, '=3*A1+2*A2'],
      [0, 2, '=A1+A2'],
      [1, 2, '=A1+3*A2'],
    ]);
    const answer = analysis.solve(model, {
      sheet: 's1',
      objective: cell(0, 1),
      variables: [cell(0, 0), cell(1, 0)],
      mode: 'max',
      target: 0,
      method: 'simplex',
      nonNegative: true,
      variableTypes: [],
      constraints: [
        { lhs: cell(0, 2), relation: '<=', rhs: 4, rhsCell: null },
        { lhs: cell(1, 2), relation: '<=', rhs: 6, rhsCell: null },
      ],
      tolerance: 1e-6,
      maxIterations: 6000,
      maxNodes: 768,
      sensitivity: true,
    });
    assert.ok(answer.ok);
    if (!answer.ok) return;
    assert.equal(answer.result.success, true, answer.result.reason);
    assert.equal(answer.result.objective, 12);
    assert.deepEqual(answer.result.values.map((v) => Math.round(v * 1e9) / 1e9), [4, 0]);
    assert.equal(answer.result.sensitivity?.constraints[0]?.binding, true);
  });

  test('a two-input data table fills every pair', () => {
    const model = book([[3, 3, '=A1*10+A2']]);
    const answer = analysis.dataTable(model, {
      sheet: 's1',
      rowInput: cell(0, 0),
      colInput: cell(1, 0),
      rowValues: [1, 2],
      colValues: [5, 6, 7],
      formulas: [cell(3, 3)],
      resultArea: null,
    });
    assert.ok(answer.ok);
    if (!answer.ok) return;
    assert.deepEqual(answer.result.rows, [
      [15, 25],
      [16, 26],
      [17, 27],
    ]);
  });

  test('constraint violation by relation', () => {
    const cases: [number, '<=' | '>=' | '=', number, number][] = [
      [5, '<=', 4, 1],
      [3, '>=', 4, 1],
      [3, '=', 4, 1],
      [3, '<=', 4, 0],
      [Number.NaN, '=', 4, Infinity],
    ];
    for (const [value, relation, rhs, expected] of cases) assert.equal(constraintViolation(value, relation, rhs, 0), expected);
  });
});
