import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { SolveFound } from '../../../src/engine/commands/analysis-commands';
import { evaluationSteps } from '../../../src/sheets-app/features/auditing/evaluate-dialog';
import { addWatches, MAX_WATCHES } from '../../../src/sheets-app/features/auditing/watch-window';
import { parseCompared, readValue } from '../../../src/sheets-app/features/scenarios/scenario-dialog';
import { absolute, parseCell, shortNumber } from '../../../src/sheets-app/features/what-if/input-cells';
import { failureText, sensitivityAvailable } from '../../../src/sheets-app/features/what-if/solver-model';
import { answerReport, isBinding, sensitivityReport, slackOf } from '../../../src/sheets-app/features/what-if/solver-reports';
import '../../../src/sheets-app/features/what-if/what-if-texts';

describe('what-if tools: reading the dialogs', () => {
  test('cell addresses', () => {
    const cases: [string, { row: number; col: number } | null][] = [
      ['B2', { row: 1, col: 1 }],
      ['$c$10', { row: 9, col: 2 }],
      ['A1:B2', null],
      ['', null],
      ['XFE1', null],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseCell(text), expected, text);
    assert.equal(absolute({ row: 1, col: 27 }), '$AB$2');
  });

  test('numbers are reported to ten significant digits', () => {
    assert.equal(shortNumber(1.41421356237), '1.414213562');
    assert.equal(shortNumber(5), '5');
    assert.equal(shortNumber(Number.NaN), '');
  });

  test('scenario values are read as typed input, formulas refused', () => {
    const cases: [string, boolean, ReturnType<typeof readValue>][] = [
      ['', false, null],
      ['12', false, 12],
      ['1,5', false, 1.5],
      ['true', false, true],
      ['abc', false, 'abc'],
      ['=A1', false, undefined],
      ['12', true, '12'],
    ];
    for (const [text, textFormat, expected] of cases) assert.deepEqual(readValue(text, textFormat), expected, text);
  });

  test('compared cells: separators, distinctness, at most 16', () => {
    assert.deepEqual(parseCompared('B1, C2;D3 E4'), [
      { row: 0, col: 1 },
      { row: 1, col: 2 },
      { row: 2, col: 3 },
      { row: 3, col: 4 },
    ]);
    assert.equal(parseCompared('B1 B1'), null);
    assert.equal(parseCompared(''), null);
    assert.equal(parseCompared(Array.from({ length: 17 }, (_, i) => `A${i + 1}`).join(' ')), null);
  });

  test('watches: no duplicates, refused past the limit', () => {
    const first = addWatches([], 's', [{ minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }]);
    assert.equal(first?.length, 2);
    const again = addWatches(first ?? [], 's', [{ minRow: 0, maxRow: 2, minCol: 0, maxCol: 0 }]);
    assert.equal(again?.length, 3);
    assert.equal(addWatches([], 's', [{ minRow: 0, maxRow: MAX_WATCHES, minCol: 0, maxCol: 0 }]), null);
  });

  test('evaluation steps: the formula first, arrows between step and result, a note when cut', () => {
    const steps = evaluationSteps('=A1+1', [{ expression: 'A1', result: '2' }, { expression: '2+1', result: '3' }], false);
    assert.deepEqual(steps, ['=A1+1', 'A1  →  2', '2+1  →  3']);
    assert.match(evaluationSteps('=X', [], true).at(-1) ?? '', /truncated/);
  });
});

describe('what-if tools: solver answers and reports', () => {
  const found: SolveFound = {
    success: true,
    reason: 'optimal',
    detail: '',
    method: 'simplex-lp',
    iterations: 2,
    initial: [0, 0],
    values: [4, 0],
    objective: 12,
    violation: null,
    nodes: 1,
    optimal: true,
    verifiedConstraints: [
      { lhs: 4, rhs: 4 },
      { lhs: 4, rhs: 6 },
    ],
    relaxationObjective: 12,
    sensitivity: {
      method: 'local-lp-marginals',
      variables: [
        { index: 0, finalValue: 4, objectiveCoefficient: 3, reducedCost: 0, lowerBound: 0, upperBound: null },
        { index: 1, finalValue: 0, objectiveCoefficient: 2, reducedCost: -1, lowerBound: 0, upperBound: null },
      ],
      constraints: [
        { index: 0, relation: '<=', rhs: 4, finalGap: 0, slack: 0, binding: true, shadowPrice: 3 },
        { index: 1, relation: '<=', rhs: 6, finalGap: -2, slack: 2, binding: false, shadowPrice: 0 },
      ],
    },
  };
  const input = {
    sheetName: 'Sheet1',
    method: 'simplex' as const,
    objective: { ref: 'Sheet1!$B$1', formula: '=3*A1+2*A2' },
    variables: [
      { ref: 'Sheet1!$A$1', type: 'continuous' as const },
      { ref: 'Sheet1!$A$2', type: 'integer' as const },
    ],
    constraints: [
      { ref: 'Sheet1!$C$1', relation: '<=' as const },
      { ref: 'Sheet1!$C$2', relation: '<=' as const },
    ],
    found,
  };

  test('slack never below zero and binding within a millionth of the right side', () => {
    assert.equal(slackOf('<=', 4, 6), 2);
    assert.equal(slackOf('>=', 4, 6), 0);
    assert.equal(slackOf('=', 5, 6), 1);
    assert.equal(slackOf('<=', 6 - 1e-12, 6), 0);
    assert.equal(isBinding(4, 4.000001), true);
    assert.equal(isBinding(4, 4.1), false);
  });

  test('the answer report keeps the formula as text and marks binding constraints', () => {
    const report = answerReport(input);
    assert.equal(report.name, 'Answer Report');
    assert.equal(report.rows[0]?.[0], 'Solver Answer Report');
    const objectiveRow = report.rows.findIndex((row) => row[1] === '=3*A1+2*A2');
    assert.ok(objectiveRow > 0);
    assert.ok(report.textCells.some(([r, c]) => r === objectiveRow && c === 1), 'the formula cell is stored as text');
    const statuses = report.rows.filter((row) => row.length === 6).map((row) => row[5]);
    assert.deepEqual(statuses.slice(-2), ['Binding', 'Not Binding']);
    assert.deepEqual(report.widths, [170, 220, 130, 120, 120, 120]);
    assert.ok(report.rows.some((row) => row[3] === 'integer'));
  });

  test('the sensitivity report lists reduced costs, shadow prices and open bounds as a dash', () => {
    const report = sensitivityReport(input);
    assert.ok(report);
    const y = report.rows.find((row) => row[0] === 'Sheet1!$A$2');
    assert.deepEqual(y?.slice(1), [0, -1, 2, 0, '—']);
    assert.ok(report.rows.some((row) => row[0] === 'Sheet1!$C$1' && row[2] === 3));
    assert.equal(sensitivityReport({ ...input, found: { ...found, sensitivity: null } }), null);
  });

  test('sensitivity only for continuous linear models with a min or max goal; reasons become messages', () => {
    assert.equal(sensitivityAvailable({ method: 'simplex', mode: 'max', constraints: [] }), true);
    assert.equal(sensitivityAvailable({ method: 'nonlinear', mode: 'max', constraints: [] }), false);
    assert.equal(sensitivityAvailable({ method: 'simplex', mode: 'value', constraints: [] }), false);
    assert.equal(sensitivityAvailable({ method: 'simplex', mode: 'min', constraints: [{ lhs: 'A1', relation: 'int', rhs: '' }] }), false);
    assert.equal(failureText('unbounded'), 'The model is unbounded.');
    assert.equal(failureText('something-else'), 'No satisfactory solution found.');
  });
});
