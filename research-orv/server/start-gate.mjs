// The main study may only start on a locked protocol: locked manifest sections, locked
// validation plans with numeric thresholds, and a study lock that matches the files.
import fs from 'node:fs';
import path from 'node:path';
import { verifyStudyLock } from '../lib/study-lock.mjs';

const GRADER_THRESHOLDS = [
  'totalScoreIccA1Minimum',
  'criterionExactAgreementMinimum',
  'humanInterraterCriterionExactAgreementMinimum',
  'totalScoreMaeMaximum',
];
const CONTENT_THRESHOLDS = [
  'relevanceICviMinimum',
  'clarityICviMinimum',
  'representativenessICviMinimum',
  'scoringAlignmentICviMinimum',
  'criterionExactAgreementMinimum',
  'overallCoverageMeanMinimum',
];

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);

export function unlockedItems(manifest, graderPlan, contentPlan) {
  const failed = [];
  const need = (ok, name) => {
    if (ok !== true) failed.push(name);
  };
  need(manifest.contentLock, 'contentLock');
  need(manifest.intake?.locked, 'intake.locked');
  for (const s of ['consent', 'eligibility', 'screening', 'instruction']) {
    need(manifest.intake?.[s]?.locked, `intake.${s}.locked`);
  }
  need(manifest.sims14?.locked, 'sims14.locked');
  if (manifest.graderValidation?.requiredBeforeMain) {
    need(graderPlan?.locked, 'graderValidation.locked');
    if (!graderPlan || graderPlan.graderVersion !== manifest.finalTest?.graderVersion) {
      failed.push('graderValidation.graderVersion');
    }
    for (const t of GRADER_THRESHOLDS) {
      if (!isNumber(graderPlan?.thresholds?.[t])) failed.push(`graderValidation.thresholds.${t}`);
    }
  }
  if (manifest.contentValidation?.requiredBeforeMain) {
    need(contentPlan?.locked, 'contentValidation.locked');
    for (const t of CONTENT_THRESHOLDS) {
      if (!isNumber(contentPlan?.thresholds?.[t])) failed.push(`contentValidation.thresholds.${t}`);
    }
  }
  return failed;
}

// Returns null when the server may start, else the reason it must not.
export function startGate({ manifest, studyDir, appRoot, siteDir = appRoot }) {
  if (manifest.mode !== 'main') return null;
  const failed = unlockedItems(
    manifest,
    readJson(path.join(studyDir, 'grader-validation-plan.json')),
    readJson(path.join(studyDir, 'content-validation-plan.json')),
  );
  if (failed.length > 0) return `main_study_not_locked:${failed.join(',')}`;
  const lockFile = path.join(studyDir, 'study-lock.json');
  if (!fs.existsSync(lockFile)) return 'main_study_lock_file_missing';
  const check = verifyStudyLock({ appRoot, studyDir, siteDir });
  if (check.errors.length > 0) return `main_study_lock_invalid:${check.errors.join(',')}`;
  return null;
}
