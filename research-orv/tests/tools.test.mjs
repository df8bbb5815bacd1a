// The data tools on small data folders: the golden export through the dataset derivation and
// the blind rating package, and expert review forms through the comparison.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { activeTimeSeconds } from '../lib/active-time.mjs';
import { weightedKappa } from '../lib/agreement.mjs';
import { csvLine, csvRecords } from '../lib/csv.mjs';
import { FIXTURE_STUDY_DIR, PACKAGE_DIR, tempDir } from './support/server-process.mjs';

const GOLDEN = path.join(PACKAGE_DIR, 'tests', 'golden', 'data-folder');
const env = { ...process.env, TAVRO_ORV_STUDY_DIR: FIXTURE_STUDY_DIR };
const tool = (name, args, extra = {}) =>
  spawnSync(process.execPath, [path.join(PACKAGE_DIR, 'tools', `${name}.mjs`), ...args], { env: { ...env, ...extra }, encoding: 'utf8' });
const readCsv = (file) => csvRecords(fs.readFileSync(file, 'utf8'));

function derivedFrom(dataDir) {
  const out = tempDir('orv-derived-');
  const r = tool('derive-dataset', [dataDir, out]);
  assert.equal(r.status, 0, r.stderr);
  return out;
}

test('participants.csv from the golden data folder', () => {
  const out = derivedFrom(GOLDEN);
  const rows = readCsv(path.join(out, 'participants.csv'));
  assert.deepEqual(rows.map((r) => r.participant_id), ['ana', 'cid']);
  const ana = rows[0];
  const expected = {
    condition: 'C1',
    experience_stratum: 'low',
    phase: 'COMPLETE',
    completed_at: '2026-10-06T08:15:00.000Z',
    practice_completed: '0',
    activities_started: '1',
    activities_submitted: '1',
    activities_completed: '1',
    activity_p01_completed: '1',
    activity_p02_completed: '0',
    practice_exit_reason: 'fixed_time_cutoff',
    practice_time_cutoff: '1',
    // 10 s before the blur, none while blurred, 10 s to the selection change, then 90 s of idle
    // threshold, then 40 s of interactions at the end
    active_time_seconds: '160',
    focus_loss_count: '1',
    reentry_count: '0',
    paste_count: '1',
    message1_exposure_complete: '1',
    message2_exposure_complete: '0',
    final_score: '35',
    serious_interruption: 'ne',
    external_help: 'da',
    SIMS01: '5',
    SIMS03: '',
    criterion_FT01_earned: '20',
    criterion_FT01_level: 'full',
    criterion_FT01_ok: '1',
    criterion_FT03_ok: '0',
    criterion_FT04_level: '',
  };
  for (const [k, v] of Object.entries(expected)) assert.equal(ana[k], v, k);
  const text = fs.readFileSync(path.join(out, 'participants.csv'), 'utf8');
  assert.ok(text.split('\n').filter(Boolean).every((l) => l.startsWith('"')), 'every field quoted');
});

test('events.csv, intake-flow.csv and the metadata', () => {
  const out = derivedFrom(GOLDEN);
  const events = readCsv(path.join(out, 'events.csv'));
  assert.equal(events.length, 15);
  assert.deepEqual(Object.keys(events[0]), ['id', 'studyId', 'protocolVersion', 'participantId', 'sessionId', 'condition', 'phase', 'clientTimestamp', 'serverTimestamp', 'type', 'data']);
  assert.equal(events.find((e) => e.id === 'a4').condition, 'C1');
  assert.deepEqual(JSON.parse(events.find((e) => e.id === 'a3').data), { activityId: 'p01', index: 0 });
  const flow = readCsv(path.join(out, 'intake-flow.csv'));
  assert.deepEqual(
    flow.map((r) => [r.participant_id, r.eligibility_passed, r.excluded, r.exclusion_reason, r.randomized]),
    [['ana', '1', '0', '', '1'], ['ben', '0', '1', 'eligibility_criteria', '0'], ['cid', '1', '0', '', '1']],
  );
  assert.equal('condition' in flow[0], false);
  assert.equal(Object.keys(flow[0]).some((k) => k.includes('screening_resp')), false);
  const meta = JSON.parse(fs.readFileSync(path.join(out, 'DERIVATION-METADATA.json'), 'utf8'));
  assert.deepEqual(
    [meta.studyId, meta.idleThresholdSeconds, meta.participants, meta.intakeRecords, meta.events, meta.blindSolutions],
    ['orv-test-study', 90, 2, 3, 15, 2],
  );
});

test('an unreadable event line is skipped, a missing file counts as empty', () => {
  const dir = tempDir('orv-broken-');
  fs.cpSync(GOLDEN, dir, { recursive: true });
  const lines = fs.readFileSync(path.join(dir, 'events.jsonl'), 'utf8').split('\n');
  lines.splice(3, 0, '{"id":"half', '[1,2]');
  fs.writeFileSync(path.join(dir, 'events.jsonl'), lines.join('\n'));
  fs.rmSync(path.join(dir, 'intake.json'));
  const out = derivedFrom(dir);
  assert.equal(readCsv(path.join(out, 'events.csv')).length, 15);
  assert.equal(
    fs.readFileSync(path.join(out, 'intake-flow.csv'), 'utf8'),
    '"study_id","protocol_version","participant_id","session_id","consent_complete","eligibility_passed","screening_complete","experience_stratum","technical_passed","instruction_complete","excluded","exclusion_reason","ready_at","randomized"\n',
  );
});

test('the blind rating package names no participant, session or condition', () => {
  const out = derivedFrom(GOLDEN);
  const pkg = path.join(out, 'rating-validation');
  const solutions = fs.readdirSync(path.join(pkg, 'rater-package', 'solutions'));
  assert.deepEqual(solutions, ['SOL-0001.json', 'SOL-0002.json']);
  for (const f of fs.readdirSync(path.join(pkg, 'rater-package'), { recursive: true })) {
    const file = path.join(pkg, 'rater-package', f);
    if (fs.statSync(file).isDirectory()) continue;
    const text = fs.readFileSync(file, 'utf8');
    for (const secret of ['ana', 'sess-ana', '"condition"', 'C1']) assert.equal(text.includes(secret), false, `${f} holds ${secret}`);
  }
  const sol = JSON.parse(fs.readFileSync(path.join(pkg, 'rater-package', 'solutions', 'SOL-0001.json'), 'utf8'));
  assert.deepEqual(Object.keys(sol), ['schema', 'schemaVersion', 'solutionId', 'graderVersion', 'workbook']);
  const template = readCsv(path.join(pkg, 'rater-package', 'human-scoring-template.csv'));
  assert.deepEqual(template.map((r) => [r.solution_id, r.rater_id]), [['SOL-0001', 'RATER_A'], ['SOL-0001', 'RATER_B'], ['SOL-0002', 'RATER_A'], ['SOL-0002', 'RATER_B']]);
  assert.deepEqual(Object.keys(template[0]), ['solution_id', 'rater_id', 'FT01', 'FT02', 'FT03', 'FT04', 'FT05', 'FT06', 'notes']);
  const map = readCsv(path.join(pkg, 'researcher-only', 'solution-map.csv'));
  // The order is random; the map must still lead each number back to its source.
  assert.deepEqual(map.map((r) => [r.participant_id, r.source_file]).sort(), [['ana', 'ana.json'], ['ana', 'ana@2.json']]);
  for (const row of map) {
    const copy = JSON.parse(fs.readFileSync(path.join(pkg, 'rater-package', 'solutions', `${row.solution_id}.json`), 'utf8'));
    const source = JSON.parse(fs.readFileSync(path.join(GOLDEN, 'solutions', row.source_file), 'utf8'));
    assert.deepEqual(copy.workbook.sheets, source.workbook.sheets);
  }
  const empty = tempDir('orv-empty-');
  assert.equal(tool('prepare-blind-rating', [path.join(empty, 'none'), path.join(empty, 'pkg')]).status, 0);
  assert.deepEqual(fs.readdirSync(path.join(empty, 'pkg', 'rater-package', 'solutions')), []);
});

test('active time: threshold after the last interaction, nothing while hidden', () => {
  const at = (s, type) => ({ type, clientTimestamp: new Date(Date.UTC(2026, 0, 1, 0, 0, s)).toISOString() });
  const table = [
    [[at(0, 'heartbeat'), at(100, 'heartbeat')], 0],
    [[at(0, 'practice_activity_started'), at(30, 'heartbeat'), at(200, 'heartbeat')], 90],
    [[at(0, 'activity_workbook_action'), at(10, 'visibility_hidden'), at(50, 'visibility_visible'), at(60, 'activity_workbook_action')], 20],
    [[at(0, 'paste_detected'), { type: 'x', clientTimestamp: 'not a time' }, at(5, 'heartbeat')], 5],
  ];
  for (const [events, seconds] of table) assert.equal(activeTimeSeconds(events, 90), seconds);
  assert.equal(activeTimeSeconds([at(0, 'final_test_started'), at(10, 'heartbeat')], 0.2), 1, 'threshold at least 1 s');
});

function fillForms(dir, ratings, overall) {
  for (const [expert, rows] of Object.entries(ratings)) {
    const lines = [csvLine(['criterion_id', 'expert_id', 'relevance', 'clarity', 'representativeness', 'scoringAlignment', 'recommendation', 'missing_valid_solution_path', 'comments'])];
    rows.forEach((r, i) => lines.push(csvLine([`FT0${i + 1}`, expert, ...r])));
    fs.writeFileSync(path.join(dir, `${expert}-ratings.csv`), `${lines.join('\r\n')}\r\n`);
  }
  for (const [expert, rows] of Object.entries(overall)) {
    const lines = [csvLine(['dimension_id', 'expert_id', 'rating', 'comments'])];
    ['domainCoverage', 'weightingBalance', 'instructionClarity', 'transferAppropriateness'].forEach((d, i) => lines.push(csvLine([d, expert, rows[i], ''])));
    fs.writeFileSync(path.join(dir, `${expert}-overall.csv`), `${lines.join('\n')}\n`);
  }
}

const A = [4, 4, 3, 2, 4, 3];
const B = [4, 3, 3, 2, 4, 4];
const rowsOf = (xs, rec = 'retain') => xs.map((x) => [x, 4, 4, 4, rec, '', '']);

test('expert comparison: indices, agreement and the weighted kappa', () => {
  const dir = tempDir('orv-review-');
  assert.equal(tool('prepare-expert-content-review', [dir]).status, 0);
  fillForms(dir, { expert_a: rowsOf(A), expert_b: rowsOf(B, 'revise') }, { expert_a: [4, 3, 4, 4], expert_b: [3, 3, 4, 2] });
  const r = tool('compare-expert-content-review', [dir]);
  assert.equal(r.status, 0, r.stderr);
  const report = JSON.parse(fs.readFileSync(path.join(dir, 'report', 'content-validation-report.json'), 'utf8'));
  assert.equal(report.schema, 'tavro.calculate.orv.content-validation-report');
  assert.deepEqual(report.experts, ['expert_a', 'expert_b']);
  const rel = (id) => report.itemResults.find((x) => x.criterionId === id).dimensions.relevance;
  assert.deepEqual(rel('FT02'), { mean: 3.5, iCvi: 1, exactAgreement: 0, adjacentAgreement: 1 });
  assert.equal(rel('FT04').iCvi, 0);
  assert.equal(report.dimensionSummary.relevance.sCviAve, round4(5 / 6));
  // computed independently: observed 0.8889, expected 0.7407 with equal marginals
  assert.equal(report.dimensionSummary.relevance.meanWeightedKappa, 0.5714);
  assert.equal(report.dimensionSummary.clarity.meanWeightedKappa, 1, 'chance agreement 1 gives 1');
  assert.deepEqual(report.overallSummary.transferAppropriateness, { mean: 3, minimum: 2, exactAgreement: 0, adjacentAgreement: 0, comments: [] });
  assert.deepEqual(report.itemResults[0].recommendations, { retain: 1, revise: 1, remove: 0 });
  assert.equal(report.decision.status, 'descriptive_only_unlocked_plan');
  assert.ok(fs.readFileSync(path.join(dir, 'report', 'content-validation-report.md'), 'utf8').includes('| relevance | 0.8333 |'));
});

const round4 = (x) => Math.round(x * 10000) / 10000;

test('expert comparison refusals', () => {
  const cases = [
    [(d) => fs.rmSync(path.join(d, 'expert_b-ratings.csv')), 'minimum_two_expert_rating_files_required'],
    [(d) => fillForms(d, { expert_a: rowsOf([5, 4, 3, 2, 4, 3]) }, {}), 'invalid_expert_ratings:expert_a-ratings.csv:FT01:relevance:invalid_rating'],
    [(d) => fillForms(d, { expert_a: rowsOf(A, 'keep') }, {}), 'invalid_expert_ratings:expert_a-ratings.csv:FT01:recommendation_invalid;'],
    [(d) => fillForms(d, { expert_a: rowsOf([2.5, 4, 3, 2, 4, 3]) }, {}), ':FT01:relevance:invalid_rating'],
    [(d) => fillForms(d, {}, { expert_b: [4, 4, 4, 'x'] }), 'invalid_expert_ratings:expert_b-overall.csv:transferAppropriateness:invalid_rating'],
    // two files, one expert
    [(d) => fs.writeFileSync(path.join(d, 'expert_b-ratings.csv'), fs.readFileSync(path.join(d, 'expert_b-ratings.csv'), 'utf8').replace(/expert_b/g, 'expert_a')), 'minimum_independent_experts_not_met'],
    [(d) => fs.writeFileSync(path.join(d, 'expert_b-ratings.csv'), fs.readFileSync(path.join(d, 'expert_b-ratings.csv'), 'utf8').replace('"FT06"', '"FT99"')), 'invalid_expert_ratings:expert_b-ratings.csv:FT99:unknown_criterion'],
    [(d) => fs.writeFileSync(path.join(d, 'expert_b-ratings.csv'), fs.readFileSync(path.join(d, 'expert_b-ratings.csv'), 'utf8').split('\n').filter((l) => !l.startsWith('"FT06"')).join('\n')), 'criterion_missing_independent_experts:FT06'],
    [(d) => fs.writeFileSync(path.join(d, 'expert_b-overall.csv'), fs.readFileSync(path.join(d, 'expert_b-overall.csv'), 'utf8').split('\n').filter((l) => !l.startsWith('"weightingBalance"')).join('\n')), 'overall_missing_independent_experts:weightingBalance'],
  ];
  for (const [spoil, message] of cases) {
    const dir = tempDir('orv-review-');
    assert.equal(tool('prepare-expert-content-review', [dir]).status, 0);
    fillForms(dir, { expert_a: rowsOf(A), expert_b: rowsOf(B) }, { expert_a: [4, 3, 4, 4], expert_b: [3, 3, 4, 2] });
    spoil(dir);
    const r = tool('compare-expert-content-review', [dir]);
    assert.equal(r.status, 1, message);
    assert.ok(r.stderr.includes(message), `${message}\n${r.stderr}`);
  }
});

test('a locked plan decides against its thresholds', () => {
  const study = tempDir('orv-locked-study-');
  fs.cpSync(FIXTURE_STUDY_DIR, study, { recursive: true });
  const planFile = path.join(study, 'content-validation-plan.json');
  const plan = JSON.parse(fs.readFileSync(planFile, 'utf8'));
  plan.locked = true;
  plan.thresholds = { relevanceICviMinimum: 0.78, clarityICviMinimum: 0.78, representativenessICviMinimum: 0.78, scoringAlignmentICviMinimum: 0.78, criterionExactAgreementMinimum: 0.6, overallCoverageMeanMinimum: 3 };
  fs.writeFileSync(planFile, JSON.stringify(plan));
  const run = (a, b, overallB) => {
    const dir = tempDir('orv-review-');
    assert.equal(tool('prepare-expert-content-review', [dir], { TAVRO_ORV_STUDY_DIR: study }).status, 0);
    fillForms(dir, { expert_a: rowsOf(a), expert_b: rowsOf(b) }, { expert_a: [4, 3, 4, 4], expert_b: overallB });
    assert.equal(tool('compare-expert-content-review', [dir], { TAVRO_ORV_STUDY_DIR: study }).status, 0);
    return JSON.parse(fs.readFileSync(path.join(dir, 'report', 'content-validation-report.json'), 'utf8')).decision;
  };
  assert.deepEqual(run([4, 4, 4, 4, 4, 4], [4, 4, 3, 4, 4, 4], [3, 3, 4, 2]), { status: 'passed_locked_thresholds', failures: [] });
  assert.deepEqual(run(A, B, [1, 3, 4, 2]), { status: 'failed_locked_thresholds', failures: ['FT04.relevance.iCvi', 'overall.domainCoverage'] });
});

test('preparing refuses to replace a folder that is not a review package', () => {
  const dir = tempDir('orv-precious-');
  fs.writeFileSync(path.join(dir, 'thesis.docx'), 'years of work');
  const r = tool('prepare-expert-content-review', [dir]);
  assert.equal(r.status, 1);
  assert.match(r.stderr, /not an expert review package/);
  assert.ok(fs.existsSync(path.join(dir, 'thesis.docx')));
  assert.equal(weightedKappa([[1, 1]]), null, 'one pair is too few');
});

test('export-data tool over a running store reads the database of the data folder', () => {
  const r = execFileSync(process.execPath, [path.join(PACKAGE_DIR, 'tools', 'export-data.mjs'), tempDir('orv-x-')], {
    env: { ...process.env, TAVRO_ORV_DATA_DIR: tempDir('orv-empty-data-') },
    encoding: 'utf8',
  });
  assert.match(r, /0 sessions, 0 intake records, 0 events, 0 intake events, 0 solutions/);
});

test('the blind order is a shuffle: every order of three solutions turns up', async () => {
  const { shuffled } = await import('../lib/blind-rating.mjs');
  const seen = new Set();
  for (let i = 0; i < 300; i++) seen.add(shuffled(['a', 'b', 'c']).join(''));
  assert.equal(seen.size, 6);
});

test("the dataset's final score is the server's own grade of the stored workbook when it has one", () => {
  const data = tempDir('orv-regraded-');
  fs.cpSync(GOLDEN, data, { recursive: true });
  const file = path.join(data, 'solutions', 'ana@2.json');
  const solution = JSON.parse(fs.readFileSync(file, 'utf8'));
  solution.serverGrade = { score: 12, earned: 12, total: 100, graderVersion: 'g', criteria: [{ criterionId: 'FT01', earned: 12, level: 'partial', pathwayId: 'p' }] };
  fs.writeFileSync(file, JSON.stringify(solution));
  const ana = readCsv(path.join(derivedFrom(data), 'participants.csv'))[0];
  assert.deepEqual([ana.final_score, ana.final_score_source, ana.final_score_client, ana.criterion_FT01_earned, ana.criterion_FT01_level], ['12', 'server', '35', '12', 'partial']);
  const plain = readCsv(path.join(derivedFrom(GOLDEN), 'participants.csv'))[0];
  assert.deepEqual([plain.final_score, plain.final_score_source], ['35', 'client']);
});
