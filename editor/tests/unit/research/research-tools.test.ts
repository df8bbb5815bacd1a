import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createCalculationEngineService } from '../../../src/engine/calculation-engine';
import { createWorkbookModelService } from '../../../src/engine/workbook-model';
import { computeWithEngine } from '../../../src/research/grader';
import { iccA1, pearson } from '../../../../research-orv/tools/src/agreement';
import { runTool, type ToolContext } from '../../../../research-orv/tools/src/cli';
import type { Compute } from '../../../../research-orv/tools/src/node-engine';
import { parseCsv } from '../../../../research-orv/tools/src/score-sheet';
import { loadBuiltEngine } from '../support/engine-files';

let compute: Compute;
let root: string;
const lines: { out: string[]; err: string[] } = { out: [], err: [] };

function context(): ToolContext {
  lines.out = [];
  lines.err = [];
  return {
    root,
    site: 'build/site',
    cwd: root,
    now: () => '2027-01-03T08:00:00.000Z',
    out: (l) => lines.out.push(l),
    err: (l) => lines.err.push(l),
    engine: async () => compute,
  };
}

const run = (...args: string[]) => runTool(args, context());

before(async () => {
  const module = await loadBuiltEngine();
  const models = createWorkbookModelService(module);
  const calc = createCalculationEngineService(module);
  compute = (doc) => computeWithEngine(models, calc, doc);
  root = mkdtempSync(path.join(tmpdir(), 'orv-tools-'));
});
after(() => rmSync(root, { recursive: true, force: true }));

describe('agreement statistics', () => {
  test('perfect agreement gives ICC 1; a constant offset keeps Pearson at 1 but lowers ICC(A,1)', () => {
    assert.equal(iccA1([[10, 10], [50, 50], [90, 90]]), 1);
    const offset: [number, number][] = [[10, 20], [50, 60], [90, 100]];
    assert.ok(Math.abs((pearson(offset.map((p) => p[0]), offset.map((p) => p[1])) ?? 0) - 1) < 1e-12);
    const icc = iccA1(offset) ?? 1;
    assert.ok(icc < 1 && icc > 0.9, String(icc));
    assert.equal(iccA1([[1, 1]]), null);
    assert.equal(pearson([1, 1, 1], [2, 3, 4]), null);
  });

  test('CSV: quotes, doubled quotes, CR LF and empty rows', () => {
    assert.deepEqual(parseCsv('"a","b ""q""",c\r\n\r\n"",""\n"x,y","line\nbreak"'), [['a', 'b "q"', 'c'], ['x,y', 'line\nbreak']]);
  });
});

describe('research tools', () => {
  test('the reference corpus is generated, and regenerated only into a folder the tool made', async () => {
    const out = path.join(root, 'corpus');
    assert.equal(await run('generate-validation-corpus', out), 0, lines.err.join('\n'));
    assert.equal(readdirSync(path.join(out, 'blinded', 'solutions')).length, 24);
    const key = JSON.parse(readFileSync(path.join(out, 'reference', 'REFERENCE-KEY.json'), 'utf8'));
    assert.equal(key.cases.find((c: { solutionId: string }) => c.solutionId === 'VAL-023').automatic.score, 69);
    assert.equal(await run('generate-validation-corpus', out), 0);
    const foreign = path.join(root, 'someone-elses');
    mkdirSync(foreign);
    writeFileSync(path.join(foreign, 'thesis.docx'), 'precious');
    assert.equal(await run('generate-validation-corpus', foreign), 1);
    assert.match(lines.err.join(), /refusing_to_clear_folder_not_created_by_tool/);
    assert.equal(readFileSync(path.join(foreign, 'thesis.docx'), 'utf8'), 'precious');
  });

  test('human scoring compared with the automatic grades; bad rows are rejected with their reason', async () => {
    const corpus = path.join(root, 'corpus', 'blinded', 'solutions');
    const sheet = path.join(root, 'scores.csv');
    const full = ['20', '15', '25', '15', '15', '10'];
    writeFileSync(sheet, [
      '"solution_id","rater_id","FT01","FT02","FT03","FT04","FT05","FT06","notes"',
      ['VAL-001', 'RATER_A', ...full, 'ok'].map((f) => `"${f}"`).join(','),
      ['VAL-001', 'RATER_B', ...full, ''].map((f) => `"${f}"`).join(','),
      ['VAL-005', 'RATER_A', '10', '7', '12', '7', '7', '5', ''].map((f) => `"${f}"`).join(','),
      ['VAL-005', 'RATER_B', '10', '8', '12', '7', '7', '5', ''].map((f) => `"${f}"`).join(','),
      ['VAL-007', 'RATER_A', '20', '15', '12', '15', '15', '', ''].map((f) => `"${f}"`).join(','),
      ['VAL-099', 'RATER_A', ...full, ''].map((f) => `"${f}"`).join(','),
      ['VAL-009', 'RATER_A', '20', '15', '25', '15', '15', 'x', ''].map((f) => `"${f}"`).join(','),
    ].join('\r\n'));
    assert.equal(await run('compare-human-scoring', corpus, sheet), 0, lines.err.join('\n'));
    const report = JSON.parse(readFileSync(path.join(root, 'agreement-report', 'agreement-report.json'), 'utf8'));
    assert.equal(report.solutionsAvailable, 24);
    assert.equal(report.solutionsWithHumanRatings, 2);
    assert.equal(report.completedHumanRatings, 3);
    assert.deepEqual(report.warnings, [
      'non_rubric_score_rejected:VAL-005:RATER_B:FT02:8',
      'unknown_solution:VAL-099',
      'non_numeric:VAL-009:RATER_A:FT06',
      'insufficient_independent_raters:VAL-005',
    ]);
    assert.deepEqual([report.summary.mae, report.summary.criterionExactAgreement, report.summary.humanInterraterCriterionExactAgreement], [0, 1, 1]);
    assert.equal(report.thresholdAssessment.status, 'not_locked');
    assert.equal(report.thresholdAssessment.passed, null);
    const md = readFileSync(path.join(root, 'agreement-report', 'agreement-report.md'), 'utf8');
    assert.match(md, /\| VAL-005 \| 48\.00 \| 48\.00 \| 0\.00 \|/);
    assert.equal(await run('compare-human-scoring', corpus), 2);
  });

  test('usage errors end with status 2', async () => {
    assert.equal(await run(), 2);
    assert.equal(await run('no-such-tool'), 2);
    assert.equal(await run('--help'), 0);
  });
});
