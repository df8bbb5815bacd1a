// The intake protocol as pure steps over one intake record: each takes the record, the request
// body and the time and returns the next record, or throws a Refusal.
import { cutText } from '../lib/safe-id.mjs';
import { Refusal } from './refusal.mjs';

const MAX_ANSWER = 96;

export function newIntakeRecord(identity, now) {
  return {
    schema: 'tavro.calculate.orv.intake',
    schemaVersion: 1,
    studyId: identity.studyId,
    protocolVersion: identity.protocolVersion,
    participantId: identity.participantId,
    sessionId: identity.sessionId,
    createdAt: now,
    lastSeenAt: now,
    consent: null,
    eligibility: null,
    screening: null,
    technical: null,
    instruction: null,
    excludedAt: '',
    exclusionReason: '',
    readyAt: '',
  };
}

function isExcluded(rec) {
  return Boolean(rec.excludedAt || rec.exclusionReason);
}

function allowedStratum(manifest, stratum) {
  return Boolean(stratum) && manifest.randomization.strata.includes(stratum);
}

export function intakeStatus(manifest, rec, randomized, now) {
  const consentComplete = Boolean(rec.consent?.acceptedAt);
  const eligibilityComplete = Boolean(rec.eligibility?.submittedAt);
  const screeningComplete = Boolean(rec.screening?.submittedAt);
  const technicalComplete = Boolean(rec.technical?.passedAt);
  const instructionComplete = Boolean(rec.instruction?.completedAt);
  const excluded = isExcluded(rec);
  const experienceStratum = rec.screening?.experienceStratum || '';
  const eligible =
    !excluded && rec.eligibility?.passed === true && allowedStratum(manifest, experienceStratum);
  return {
    consentComplete,
    eligibilityComplete,
    screeningComplete,
    technicalComplete,
    instructionComplete,
    eligible,
    excluded,
    exclusionReason: rec.exclusionReason || '',
    experienceStratum,
    readyForRandomization:
      eligible &&
      consentComplete &&
      eligibilityComplete &&
      screeningComplete &&
      technicalComplete &&
      instructionComplete,
    randomized: Boolean(randomized),
    serverNow: now,
  };
}

// Preconditions form a chain; each level includes the ones before it.
const LEVELS = ['none', 'not_excluded', 'consent', 'eligibility', 'screening', 'technical'];

function requireLevel(manifest, rec, level) {
  const need = LEVELS.indexOf(level);
  if (need >= 1 && isExcluded(rec)) throw new Refusal('participant_not_eligible');
  if (need >= 2 && !rec.consent?.acceptedAt) throw new Refusal('consent_required');
  if (need >= 3 && !(rec.eligibility?.submittedAt && rec.eligibility.passed === true)) {
    throw new Refusal('eligibility_required');
  }
  if (
    need >= 4 &&
    !(rec.screening?.submittedAt && allowedStratum(manifest, rec.screening.experienceStratum))
  ) {
    throw new Refusal('screening_required');
  }
  if (need >= 5 && !rec.technical?.passedAt) throw new Refusal('technical_check_required');
}

function exclude(rec, reason, now) {
  rec.excludedAt = rec.excludedAt || now;
  rec.exclusionReason = cutText(reason, 96);
  rec.readyAt = '';
}

function responsesOf(body) {
  const r = body.responses;
  return r && typeof r === 'object' && !Array.isArray(r) ? r : {};
}

function answerText(value) {
  if (value === undefined || value === null) return '';
  if (typeof value === 'object') return '';
  return cutText(value, MAX_ANSWER);
}

function consent(manifest, rec, body, now) {
  const section = manifest.intake.consent;
  if (body.consentVersion !== section.version) throw new Refusal('invalid_consent_version');
  const given = responsesOf(body);
  const responses = {};
  for (const item of section.requiredConfirmations || []) {
    if (given[item.id] !== true) throw new Refusal(`consent_confirmation_required:${item.id}`);
    responses[item.id] = true;
  }
  rec.consent = {
    version: section.version,
    responses,
    acceptedAt: rec.consent?.acceptedAt || now,
  };
}

function eligibility(manifest, rec, body, now) {
  const section = manifest.intake.eligibility;
  if (body.eligibilityVersion !== section.version) throw new Refusal('invalid_eligibility_version');
  const given = responsesOf(body);
  const responses = {};
  const reasons = [];
  for (const item of section.items || []) {
    const answer = answerText(given[item.id]);
    responses[item.id] = answer;
    if (answer !== String(item.requiredValue)) reasons.push(item.id);
  }
  const passed = reasons.length === 0;
  rec.eligibility = { version: section.version, responses, passed, reasons, submittedAt: now };
  if (!passed) exclude(rec, 'eligibility_criteria', now);
}

export function stratumForScore(thresholds, score) {
  if (score <= thresholds.lowMax) return 'low';
  if (score <= thresholds.moderateMax) return 'moderate';
  return 'advanced';
}

function screening(manifest, rec, body, now) {
  const section = manifest.intake.screening;
  if (body.screeningVersion !== section.version) throw new Refusal('invalid_screening_version');
  const given = responsesOf(body);
  const responses = {};
  let score = 0;
  for (const item of section.items || []) {
    const answer = given[item.id];
    const option =
      typeof answer === 'string' ? (item.options || []).find((o) => o.value === answer) : undefined;
    if (!option) throw new Refusal(`invalid_screening_response:${item.id}`);
    if (typeof option.score !== 'number' || !Number.isFinite(option.score)) {
      throw new Refusal(`invalid_screening_score:${item.id}`);
    }
    responses[item.id] = option.value;
    score += option.score;
  }
  const experienceStratum = stratumForScore(section.thresholds || {}, score);
  rec.screening = {
    version: section.version,
    responses,
    score,
    experienceStratum,
    submittedAt: now,
  };
  if (!allowedStratum(manifest, experienceStratum)) exclude(rec, 'advanced_experience', now);
}

function technical(manifest, rec, body, now) {
  const check = manifest.intake.technicalCheck || {};
  const failures = [];
  const width = Number(body.viewportWidth);
  const height = Number(body.viewportHeight);
  if (!Number.isFinite(width) || width < Number(check.minViewportWidth || 0)) {
    failures.push('viewport_width');
  }
  if (!Number.isFinite(height) || height < Number(check.minViewportHeight || 0)) {
    failures.push('viewport_height');
  }
  if (check.requireLocalStorage && body.localStorageAvailable !== true) failures.push('local_storage');
  if (check.requireDesktopConfirmation && body.desktopConfirmed !== true) {
    failures.push('desktop_confirmation');
  }
  if (check.requireAudioConfirmation && body.audioConfirmed !== true) {
    failures.push('audio_confirmation');
  }
  if (check.requireOnlineAtSubmit && body.onlineAtSubmit !== true) failures.push('online');
  rec.technical = {
    version: check.version ?? '',
    viewportWidth: Number.isFinite(width) ? width : null,
    viewportHeight: Number.isFinite(height) ? height : null,
    localStorageAvailable: body.localStorageAvailable === true,
    desktopConfirmed: body.desktopConfirmed === true,
    audioConfirmed: body.audioConfirmed === true,
    onlineAtSubmit: body.onlineAtSubmit === true,
    userAgent: cutText(typeof body.userAgent === 'string' ? body.userAgent : '', 512),
    failures,
    submittedAt: now,
    passedAt: failures.length === 0 ? now : '',
  };
  return { technicalPassed: failures.length === 0, technicalFailures: failures };
}

function instruction(manifest, rec, body, now) {
  const section = manifest.intake.instruction;
  if (body.instructionVersion !== section.version) throw new Refusal('invalid_instruction_version');
  const playbackCompleted = body.playbackCompleted === true;
  const technicalAcknowledged = body.technicalAcknowledged === true;
  if (manifest.mode === 'main') {
    if (section.media?.requireCompletePlayback && !playbackCompleted) {
      throw new Refusal('instruction_playback_required');
    }
  } else if (!playbackCompleted && !technicalAcknowledged) {
    throw new Refusal('instruction_completion_required');
  }
  rec.instruction = {
    version: section.version,
    playbackCompleted,
    technicalAcknowledged,
    completedAt: now,
  };
  rec.readyAt = now;
}

// Route name → precondition level and the step that changes the record.
export const INTAKE_STEPS = {
  status: { level: 'none', apply: null },
  consent: { level: 'not_excluded', apply: consent },
  eligibility: { level: 'consent', apply: eligibility },
  screening: { level: 'eligibility', apply: screening },
  technical: { level: 'screening', apply: technical },
  instruction: { level: 'technical', apply: instruction },
};

// Runs one step on a copy of the record; returns the new record and the extra answer fields.
export function runIntakeStep(manifest, step, record, body, now) {
  const spec = INTAKE_STEPS[step];
  const rec = structuredClone(record);
  rec.lastSeenAt = now;
  requireLevel(manifest, rec, spec.level);
  const extra = spec.apply ? spec.apply(manifest, rec, body, now) || {} : {};
  return { record: rec, extra };
}
