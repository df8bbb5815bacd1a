// Analysis tables from the data folder: one row per participant, per event and per intake record.
import fs from 'node:fs';
import path from 'node:path';
import { activeTimeSeconds, ACTIVE_TIME_RULE } from './active-time.mjs';
import { writeFileAtomic, writeJsonAtomic, readJsonOr } from './atomic-file.mjs';
import { prepareBlindRating } from './blind-rating.mjs';
import { csvFromRecords } from './csv.mjs';

export function readEventLines(file) {
  let text = '';
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return [];
  }
  const out = [];
  for (const line of text.split('\n')) {
    if (line.trim() === '') continue;
    try {
      const e = JSON.parse(line);
      if (e && typeof e === 'object' && !Array.isArray(e)) out.push(e);
    } catch {
      // an unreadable line is skipped
    }
  }
  return out;
}

function sortTime(e) {
  for (const v of [e.serverTimestamp, e.clientTimestamp]) {
    const t = Date.parse(v);
    if (Number.isFinite(t)) return t;
  }
  return Infinity;
}

export function groupByParticipant(events) {
  const groups = new Map();
  for (const e of events) {
    const id = String(e.participantId ?? '');
    if (!groups.has(id)) groups.set(id, []);
    groups.get(id).push(e);
  }
  // Array sort is stable: events of one batch keep the order the client sent them in.
  for (const list of groups.values()) list.sort((a, b) => sortTime(a) - sortTime(b));
  return groups;
}

const flag = (b) => (b ? 1 : 0);
const dataOf = (e) => (e.data && typeof e.data === 'object' ? e.data : {});
const lastOfType = (events, type) => {
  for (let i = events.length - 1; i >= 0; i -= 1) if (events[i].type === type) return events[i];
  return null;
};

function deliveryKeyOf(e) {
  return dataOf(e).deliveryKey ?? e.deliveryKey;
}

function exposureComplete(events, key) {
  const types = new Set([
    'activity_instructor_audio_completed',
    'activity_instructor_video_completed',
    'activity_instructor_text_displayed',
  ]);
  return events.some((e) => types.has(e.type) && deliveryKeyOf(e) === key);
}

// The latest stored solution of each session that the server graded itself.
function serverGrades(solutionsDir) {
  const out = new Map();
  let names = [];
  try {
    names = fs.readdirSync(solutionsDir).filter((n) => n.endsWith('.json'));
  } catch {
    return out;
  }
  for (const name of names) {
    let rec;
    try {
      rec = JSON.parse(fs.readFileSync(path.join(solutionsDir, name), 'utf8'));
    } catch {
      continue;
    }
    if (!rec || !rec.serverGrade || typeof rec.serverGrade.score !== 'number') continue;
    const key = `${rec.participantId}\n${rec.sessionId}`;
    const seen = out.get(key);
    if (!seen || String(rec.storedAt) > String(seen.storedAt)) out.set(key, { storedAt: rec.storedAt, grade: rec.serverGrade });
  }
  return out;
}

export function participantRow(session, events, manifest, serverGrade = null) {
  const activities = manifest.practice?.activities || [];
  const criteria = manifest.finalTest?.criteria || [];
  const simsItems = manifest.sims14?.items || [];
  const started = new Set();
  const submitted = new Set();
  const completed = new Set();
  for (const e of events) {
    const d = dataOf(e);
    if (e.type === 'practice_activity_started' && d.activityId) started.add(String(d.activityId));
    if (e.type === 'practice_activity_submitted' && d.activityId) {
      submitted.add(String(d.activityId));
      if (d.completed === true) completed.add(String(d.activityId));
    }
  }
  const exit = lastOfType(events, 'final_test_started');
  const final = lastOfType(events, 'final_test_submitted');
  const post = lastOfType(events, 'post_check_submitted');
  const sims = lastOfType(events, 'sims_submitted');
  const postAnswers = post ? dataOf(post).responses || {} : {};
  const simsAnswers = sims ? dataOf(sims).responses || {} : {};
  const criterionResults = new Map();
  // The server's own grade of the stored workbook wins over the score the page reported.
  const graded = serverGrade ? serverGrade.criteria : final ? dataOf(final).criteria : null;
  for (const c of Array.isArray(graded) ? graded : []) {
    if (c && c.criterionId) criterionResults.set(String(c.criterionId), c);
  }
  const count = (type) => events.filter((e) => e.type === type).length;
  const cs = session.clientState || {};
  const row = {
    study_id: session.studyId,
    protocol_version: session.protocolVersion,
    participant_id: session.participantId,
    session_id: session.sessionId,
    condition: session.condition,
    experience_stratum: session.experienceStratum,
    phase: cs.phase ?? '',
    completed_at: cs.completedAt ?? '',
    practice_completed: flag(activities.length > 0 && activities.every((a) => completed.has(a.id))),
    activities_started: started.size,
    activities_submitted: submitted.size,
    activities_completed: completed.size,
    activity_completion_ratio: activities.length > 0 ? completed.size / activities.length : '',
    practice_exit_reason: exit ? dataOf(exit).reason ?? '' : '',
    practice_time_cutoff: flag(exit && dataOf(exit).reason === 'fixed_time_cutoff'),
    active_time_seconds: activeTimeSeconds(events, manifest.practice?.idleThresholdSeconds),
    focus_loss_count: count('window_blur'),
    reentry_count: Math.max(0, count('session_ready') - 1),
    paste_count: count('paste_detected'),
    message1_exposure_complete: flag(exposureComplete(events, 'orv:message:1')),
    message2_exposure_complete: flag(exposureComplete(events, 'orv:message:2')),
    final_score: serverGrade ? serverGrade.score : final ? dataOf(final).score ?? '' : '',
    final_score_source: serverGrade ? 'server' : final ? 'client' : '',
    final_score_client: final ? dataOf(final).score ?? '' : '',
    serious_interruption: postAnswers.serious_interruption ?? '',
    external_help: postAnswers.external_help ?? '',
  };
  for (const a of activities) row[`activity_${a.id}_completed`] = flag(completed.has(a.id));
  for (const item of simsItems) row[item.id] = simsAnswers[item.id] ?? '';
  for (const c of criteria) {
    const r = criterionResults.get(c.id);
    row[`criterion_${c.id}_earned`] = r ? r.earned ?? '' : '';
    row[`criterion_${c.id}_level`] = r ? r.level ?? '' : '';
    row[`criterion_${c.id}_ok`] = r ? flag(r.ok === true) : '';
  }
  return row;
}

export function eventRow(e) {
  return {
    id: e.id,
    studyId: e.studyId,
    protocolVersion: e.protocolVersion,
    participantId: e.participantId,
    sessionId: e.sessionId,
    condition: e.condition,
    phase: e.phase,
    clientTimestamp: e.clientTimestamp,
    serverTimestamp: e.serverTimestamp,
    type: e.type,
    data: e.data === undefined ? '' : JSON.stringify(e.data),
  };
}

export function intakeRow(rec, randomized) {
  return {
    study_id: rec.studyId,
    protocol_version: rec.protocolVersion,
    participant_id: rec.participantId,
    session_id: rec.sessionId,
    consent_complete: flag(rec.consent?.acceptedAt),
    eligibility_passed: flag(rec.eligibility?.passed === true),
    screening_complete: flag(rec.screening?.submittedAt),
    experience_stratum: rec.screening?.experienceStratum ?? '',
    technical_passed: flag(rec.technical?.passedAt),
    instruction_complete: flag(rec.instruction?.completedAt),
    excluded: flag(rec.excludedAt || rec.exclusionReason),
    exclusion_reason: rec.exclusionReason ?? '',
    ready_at: rec.readyAt ?? '',
    randomized: flag(randomized),
  };
}

const asMap = (v) => (v && typeof v === 'object' && !Array.isArray(v) ? v : {});

export function deriveDataset({ dataDir, outDir, manifest, now = new Date().toISOString() }) {
  const sessions = Object.entries(asMap(readJsonOr(path.join(dataDir, 'sessions.json'), {})));
  const intake = Object.entries(asMap(readJsonOr(path.join(dataDir, 'intake.json'), {})));
  const events = readEventLines(path.join(dataDir, 'events.jsonl'));
  const groups = groupByParticipant(events);
  fs.mkdirSync(outDir, { recursive: true });

  const grades = serverGrades(path.join(dataDir, 'solutions'));
  const participants = sessions.map(([, s]) =>
    participantRow(s, groups.get(String(s.participantId)) || [], manifest, grades.get(`${s.participantId}\n${s.sessionId}`)?.grade ?? null),
  );
  // The columns stand even when no participant has a session yet.
  const columns = Object.keys(participantRow({}, [], manifest));
  writeFileAtomic(path.join(outDir, 'participants.csv'), csvFromRecords(participants, columns));
  const eventRows = [...groups.values()].flat().map(eventRow);
  writeFileAtomic(
    path.join(outDir, 'events.csv'),
    csvFromRecords(eventRows, ['id', 'studyId', 'protocolVersion', 'participantId', 'sessionId', 'condition', 'phase', 'clientTimestamp', 'serverTimestamp', 'type', 'data']),
  );
  const sessionKeys = new Set(sessions.map(([k]) => k));
  writeFileAtomic(
    path.join(outDir, 'intake-flow.csv'),
    csvFromRecords(intake.map(([k, rec]) => intakeRow(rec, sessionKeys.has(k))), Object.keys(intakeRow({}, false))),
  );
  const blind = prepareBlindRating({
    solutionsDir: path.join(dataDir, 'solutions'),
    outDir: path.join(outDir, 'rating-validation'),
    criteria: manifest.finalTest?.criteria || [],
  });
  const metadata = {
    generatedAt: now,
    studyId: manifest.studyId,
    protocolVersion: manifest.protocolVersion,
    idleThresholdSeconds: Math.max(1, Number(manifest.practice?.idleThresholdSeconds) || 90),
    activeTimeRule: ACTIVE_TIME_RULE,
    participants: participants.length,
    intakeRecords: intake.length,
    events: events.length,
    blindSolutions: blind.solutions,
  };
  writeJsonAtomic(path.join(outDir, 'DERIVATION-METADATA.json'), metadata);
  return metadata;
}
