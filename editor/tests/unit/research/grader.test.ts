import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { createActivityValidation } from '../../../src/activity/validation';
import { createCalculationEngineService } from '../../../src/engine/calculation-engine';
import { createWorkbookModelService } from '../../../src/engine/workbook-model';
import { computeWithEngine, createOfflineBridge, createResearchGrader, finalTest } from '../../../src/research/grader';
import { gradeCase } from '../../../../research-orv/tools/src/validation-corpus';
import { caseWorkbook, REFERENCE_CASES } from '../../../../research-orv/tools/src/reference-cases';
import type { Compute } from '../../../../research-orv/tools/src/node-engine';
import { loadBuiltEngine } from '../support/engine-files';

const book = (cells: [number, number, Record<string, unknown>][]) => ({ sheets: [{ id: 's1', name: 'Data', cells }] });
const valueIs = (cell: string, equals: unknown) => ({ type: 'value', cell, equals });
const grader = createResearchGrader(createActivityValidation());

describe('grading one criterion', () => {
  const bridge = createOfflineBridge(book([[0, 0, { v: 1 }], [0, 1, { v: 2 }]]));
  const cases: { name: string; criterion: Record<string, unknown>; earned: number; level: string; pathway: string }[] = [
    {
      name: 'full and partial both hold: full only',
      criterion: { id: 'C', points: 10, fullCredit: [{ id: 'f', condition: valueIs('A1', 1) }], partialCredit: [{ id: 'p', points: 5, condition: valueIs('B1', 2) }] },
      earned: 10, level: 'full', pathway: 'f',
    },
    {
      name: 'the richer of two partial entries wins',
      criterion: { id: 'C', points: 10, condition: valueIs('A1', 9), partialCredit: [{ id: 'p3', points: 3, condition: valueIs('A1', 1) }, { id: 'p6', points: 6, condition: valueIs('B1', 2) }] },
      earned: 6, level: 'partial', pathway: 'p6',
    },
    {
      name: 'equal partial points: the first listed',
      criterion: { id: 'C', points: 10, condition: valueIs('A1', 9), partialCredit: [{ id: 'a', points: 4, condition: valueIs('A1', 1) }, { id: 'b', points: 4, condition: valueIs('B1', 2) }] },
      earned: 4, level: 'partial', pathway: 'a',
    },
    {
      name: 'partial points above the criterion are capped',
      criterion: { id: 'C', points: 10, condition: valueIs('A1', 9), partialCredit: [{ points: 50, condition: valueIs('A1', 1) }] },
      earned: 10, level: 'partial', pathway: 'partial',
    },
    {
      name: 'a single full-credit record is pathway path-1',
      criterion: { id: 'C', points: 3, fullCredit: valueIs('A1', 1) },
      earned: 3, level: 'full', pathway: 'path-1',
    },
    {
      name: 'bare conditions in a list get numbered ids, empty entries dropped',
      criterion: { id: 'C', points: 3, fullCredit: [null, valueIs('A1', 5), {}, valueIs('B1', 2)] },
      earned: 3, level: 'full', pathway: 'path-2',
    },
    {
      name: 'negative points count as 0 and nothing holds',
      criterion: { id: 'C', points: -4, condition: valueIs('A1', 7) },
      earned: 0, level: 'none', pathway: '',
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const result = grader.gradeCriterion(c.criterion, bridge);
      assert.deepEqual([result.earned, result.level, result.pathwayId], [c.earned, c.level, c.pathway]);
      assert.equal(result.ok, c.level === 'full');
      assert.equal(result.reason, c.level === 'none' ? 'criterion_not_met' : '');
    });
  }

  test('a missing or throwing evaluator fails the condition without throwing', () => {
    const criterion = { id: 'C', points: 2, condition: valueIs('A1', 1) };
    assert.equal(createResearchGrader(null).gradeCriterion(criterion, bridge).level, 'none');
    const throwing = createResearchGrader({ validateCondition: () => { throw new Error('boom'); } });
    assert.equal(throwing.gradeCriterion(criterion, bridge).level, 'none');
  });

  test('a test without criteria scores 0 of 0; the test names the grader version', () => {
    assert.deepEqual(grader.grade({}, bridge), { version: '0.4.0-WIP', graderVersion: '0.4.0-WIP', score: 0, earned: 0, total: 0, criteria: [] });
    assert.equal(grader.grade(finalTest(), bridge).graderVersion, '0.4.0-pilot-candidate');
  });

  test('the offline bridge finds sheets without case and falls back to the first sheet', () => {
    const b = createOfflineBridge({ sheets: [{ name: 'Prvi', cells: [[0, 0, { v: 'x' }]] }, { name: 'Drugi', cells: [[0, 0, { v: 'y' }]] }] });
    assert.deepEqual([b.value('drugi', 0, 0), b.value('nema', 0, 0), b.value(null, 0, 0), b.value('Drugi', 5, 5)], ['y', 'x', 'x', '']);
  });
});

describe('the reference corpus', () => {
  let compute: Compute;
  before(async () => {
    const module = await loadBuiltEngine();
    const models = createWorkbookModelService(module);
    const calc = createCalculationEngineService(module);
    compute = (doc) => computeWithEngine(models, calc, doc);
  });

  test('every case scores exactly its expected score, from stored and from computed results', () => {
    for (const c of REFERENCE_CASES) {
      const { workbook, grade } = gradeCase(c, compute);
      assert.equal(grade.score, c.expectedScore, `${c.solutionId} with stored results`);
      const computed = compute(workbook);
      try {
        const regraded = grader.grade(finalTest(), createOfflineBridge(workbook, computed.values));
        assert.equal(regraded.score, c.expectedScore, `${c.solutionId} with results computed by the engine`);
      } finally {
        computed.dispose();
      }
    }
    assert.equal(REFERENCE_CASES.length, 24);
  });

  test('relative VAT references lose exactly 13 points, a manual average exactly 5', () => {
    const earned = (id: string, criterion: string) =>
      gradeCase(REFERENCE_CASES.find((c) => c.solutionId === id)!, compute).grade.criteria.find((k) => k.criterionId === criterion);
    assert.deepEqual([earned('VAL-007', 'FT03')?.earned, earned('VAL-007', 'FT03')?.pathwayId], [12, 'correct_results']);
    assert.deepEqual([earned('VAL-009', 'FT06')?.earned, earned('VAL-009', 'FT06')?.level], [5, 'partial']);
  });

  test('a saved solution without results still earns result-based credit when the engine computes them', () => {
    // What the editor saves: formulas that give the right results, no stored values.
    const hardcodedFormulas = caseWorkbook(REFERENCE_CASES.find((c) => c.solutionId === 'VAL-006')!);
    for (const [, , record] of (hardcodedFormulas['sheets'] as { cells: [number, number, Record<string, unknown>][] }[])[0]!.cells) delete record['v'];
    assert.equal(grader.grade(finalTest(), createOfflineBridge(hardcodedFormulas)).score, 0);
    const computed = compute(hardcodedFormulas);
    try {
      assert.equal(grader.grade(finalTest(), createOfflineBridge(hardcodedFormulas, computed.values)).score, 48);
    } finally {
      computed.dispose();
    }
  });
});

test('the template file of the package is the template the grader knows', async () => {
  const { readFileSync } = await import('node:fs');
  const { finalTestTemplate } = await import('../../../src/research/grader');
  const file = new URL('../../../../research-orv/workbooks/final-test-template.json', `file://${process.env['TAVRO_EDITOR_DIR']}/tests/unit/research/`);
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')), finalTestTemplate());
});
