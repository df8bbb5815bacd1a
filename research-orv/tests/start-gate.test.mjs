// The main study starts only on a locked protocol and a matching study lock.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { buildStudyLock, verifyStudyLock } from '../lib/study-lock.mjs';
import { unlockedItems } from '../server/start-gate.mjs';
import { runServerToExit, studyDirWith, tempDir } from './support/server-process.mjs';

const GRADER = { locked: true, graderVersion: '0.4.0-pilot-candidate', thresholds: { totalScoreIccA1Minimum: 0.9, criterionExactAgreementMinimum: 0.9, humanInterraterCriterionExactAgreementMinimum: 0.8, totalScoreMaeMaximum: 3 } };
const CONTENT = { locked: true, thresholds: { relevanceICviMinimum: 0.78, clarityICviMinimum: 0.78, representativenessICviMinimum: 0.78, scoringAlignmentICviMinimum: 0.78, criterionExactAgreementMinimum: 0.6, overallCoverageMeanMinimum: 3 } };

function lockAll(m) {
  m.mode = 'main';
  m.contentLock = true;
  m.intake.locked = true;
  for (const s of ['consent', 'eligibility', 'screening', 'instruction']) m.intake[s].locked = true;
  m.sims14.locked = true;
}

test('every unlocked item is named', () => {
  const m = JSON.parse(fs.readFileSync(path.join(studyDirWith(() => {}), 'study-manifest.json'), 'utf8'));
  m.mode = 'main';
  const items = unlockedItems(m, { ...GRADER, graderVersion: 'other', thresholds: { ...GRADER.thresholds, totalScoreMaeMaximum: null } }, { locked: false, thresholds: CONTENT.thresholds });
  assert.deepEqual(items, [
    'contentLock',
    'intake.locked',
    'intake.consent.locked',
    'intake.eligibility.locked',
    'intake.screening.locked',
    'intake.instruction.locked',
    'sims14.locked',
    'graderValidation.graderVersion',
    'graderValidation.thresholds.totalScoreMaeMaximum',
    'contentValidation.locked',
  ]);
  lockAll(m);
  assert.deepEqual(unlockedItems(m, GRADER, CONTENT), []);
});

test('an unlocked main study does not start', async () => {
  const dir = studyDirWith((m) => {
    m.mode = 'main';
  });
  const r = await runServerToExit({ TAVRO_ORV_STUDY_DIR: dir, TAVRO_ORV_DATA_DIR: tempDir('orv-gate-') });
  assert.equal(r.code, 1);
  assert.match(r.output, /main_study_not_locked:contentLock,intake\.locked,/);
});

test('a locked main study needs a study lock that matches its files', async () => {
  const app = tempDir('orv-app-');
  const dir = path.join(app, 'research-orv');
  fs.cpSync(studyDirWith(lockAll), dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'grader-validation-plan.json'), JSON.stringify(GRADER));
  fs.writeFileSync(path.join(dir, 'content-validation-plan.json'), JSON.stringify(CONTENT));
  fs.writeFileSync(path.join(dir, 'content-validation-blueprint.json'), '{}');
  fs.writeFileSync(path.join(dir, 'study-lock-sources.json'), JSON.stringify({ files: ['research-orv/study-manifest.json', 'research-orv/activity-config.json', 'research-orv/grader-validation-plan.json'], folders: ['research-orv/media'] }));
  fs.mkdirSync(path.join(dir, 'media'));
  fs.writeFileSync(path.join(dir, 'media', 'm1.mp4'), 'video');
  const env = { TAVRO_ORV_STUDY_DIR: dir, TAVRO_ORV_APP_ROOT: app, TAVRO_ORV_DATA_DIR: tempDir('orv-gate-') };

  let r = await runServerToExit(env);
  assert.match(r.output, /main_study_lock_file_missing/);

  buildStudyLock({ appRoot: app, studyDir: dir });
  assert.deepEqual(verifyStudyLock({ appRoot: app, studyDir: dir }).errors, []);
  fs.writeFileSync(path.join(dir, 'media', 'm1.mp4'), 'other');
  fs.writeFileSync(path.join(dir, 'media', 'm2.mp4'), 'new');
  const lock = JSON.parse(fs.readFileSync(path.join(dir, 'study-lock.json'), 'utf8'));
  lock.files['research-orv/gone.json'] = { sha256: 'x', sizeBytes: 1 };
  fs.writeFileSync(path.join(dir, 'study-lock.json'), JSON.stringify(lock));
  assert.deepEqual(verifyStudyLock({ appRoot: app, studyDir: dir }).errors, [
    'hash_mismatch:research-orv/media/m1.mp4',
    'missing_hash:research-orv/media/m2.mp4',
    'unexpected_locked_file:research-orv/gone.json',
  ]);
  r = await runServerToExit(env);
  assert.equal(r.code, 1);
  assert.match(r.output, /main_study_lock_invalid:hash_mismatch:research-orv\/media\/m1\.mp4,/);
});

test('the lock covers what the browsers are served: a changed WebAssembly module breaks it', () => {
  const app = tempDir('orv-app-');
  const dir = path.join(app, 'research-orv');
  const site = path.join(app, 'site');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'study-manifest.json'), JSON.stringify({ studyId: 's', protocolVersion: 'p' }));
  fs.writeFileSync(path.join(dir, 'study-lock-sources.json'), JSON.stringify({ files: ['research-orv/study-manifest.json'], folders: [], siteFiles: ['engine/tavro-engine.wasm', 'editor/app.js'] }));
  for (const f of ['engine/tavro-engine.wasm', 'editor/app.js']) {
    fs.mkdirSync(path.dirname(path.join(site, f)), { recursive: true });
    fs.writeFileSync(path.join(site, f), f);
  }
  const lock = buildStudyLock({ appRoot: app, studyDir: dir, siteDir: site });
  assert.deepEqual(Object.keys(lock.files), ['research-orv/study-manifest.json', 'site/editor/app.js', 'site/engine/tavro-engine.wasm']);
  assert.deepEqual(verifyStudyLock({ appRoot: app, studyDir: dir, siteDir: site }).errors, []);
  fs.appendFileSync(path.join(site, 'engine/tavro-engine.wasm'), 'x');
  assert.deepEqual(verifyStudyLock({ appRoot: app, studyDir: dir, siteDir: site }).errors, [
    'hash_mismatch:site/engine/tavro-engine.wasm',
    'size_mismatch:site/engine/tavro-engine.wasm',
  ]);
});
