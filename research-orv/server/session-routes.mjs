// The routes after intake: assignment, the practice clock, client state, the final solution
// and analytic events.
import { cutText, safeId } from '../lib/safe-id.mjs';
import { drawBlock, takeCondition } from './assignment.mjs';
import { pickClientState } from './client-state.mjs';
import { eventLines } from './event-lines.mjs';
import { intakeStatus } from './intake-steps.mjs';
import {
  readIdentity,
  requireOwner,
  requireSameSession,
  sessionTokenOf,
} from './participant-access.mjs';
import { Refusal } from './refusal.mjs';

function startAnswer(session, now) {
  return {
    condition: session.condition,
    experienceStratum: session.experienceStratum,
    practiceStartedAt: session.practiceStartedAt,
    practiceDeadline: session.practiceDeadline,
    clientState: session.clientState,
    serverNow: now,
  };
}

export async function startSession(ctx, req, body) {
  const { manifest, store } = ctx;
  const identity = readIdentity(manifest, body);
  const token = sessionTokenOf(req);
  return store.startSession(identity.key, ({ intake, session }) => {
    const now = ctx.now();
    requireOwner(intake, identity, token);
    if (intake.record.sessionId !== identity.sessionId) throw new Refusal('intake_required');
    const status = intakeStatus(manifest, intake.record, Boolean(session), now);
    if (!status.readyForRandomization) {
      throw new Refusal(status.excluded ? 'participant_not_eligible' : 'intake_not_complete');
    }
    const stratum = status.experienceStratum;
    if (!manifest.randomization.strata.includes(stratum)) throw new Refusal('invalid_experience_stratum');
    if (session) {
      if (session.experienceStratum !== stratum) throw new Refusal('experience_stratum_mismatch');
      if (session.sessionId !== identity.sessionId) throw new Refusal('participant_already_has_session');
      return { result: startAnswer(session, now) };
    }
    const { conditions, blockSizes } = manifest.randomization;
    return {
      assign: {
        stratum,
        take: takeCondition,
        makeBlock: () => drawBlock(conditions, blockSizes, ctx.randomInt),
        make: (condition) => {
          const created = {
            studyId: manifest.studyId,
            protocolVersion: manifest.protocolVersion,
            participantId: identity.participantId,
            sessionId: identity.sessionId,
            experienceStratum: stratum,
            condition,
            createdAt: now,
            lastSeenAt: now,
            practiceStartedAt: '',
            practiceDeadline: '',
            clientState: null,
            finalSolutionStoredAt: '',
          };
          return { session: created, result: startAnswer(created, now) };
        },
      },
    };
  });
}

// Runs fn on the participant's session once the token and the session id check out.
function withOwnSession(ctx, req, body, fn) {
  const identity = readIdentity(ctx.manifest, body);
  const token = sessionTokenOf(req);
  return ctx.store.updateSession(identity.key, (current) => {
    requireOwner(current.intake, identity, token);
    requireSameSession(current.session, identity);
    const session = structuredClone(current.session);
    const now = ctx.now();
    session.lastSeenAt = now;
    return fn(session, now, current, identity);
  });
}

export function practiceStart(ctx, req, body) {
  return withOwnSession(ctx, req, body, (session, now) => {
    if (!session.practiceStartedAt) {
      const seconds = Number(ctx.manifest.practice?.maxDurationSeconds) > 0
        ? Number(ctx.manifest.practice.maxDurationSeconds)
        : 1800;
      session.practiceStartedAt = now;
      session.practiceDeadline = new Date(Date.parse(now) + seconds * 1000).toISOString();
    }
    return {
      session,
      result: {
        practiceStartedAt: session.practiceStartedAt,
        practiceDeadline: session.practiceDeadline,
        serverNow: now,
      },
    };
  });
}

export function clientState(ctx, req, body) {
  return withOwnSession(ctx, req, body, (session, now) => {
    session.clientState = pickClientState(body.state);
    return { session, result: { ok: true, serverNow: now } };
  });
}

// Every submission is kept: the first as "<participant>.json", later ones beside it as
// "<participant>@2.json" and so on ("@" never occurs in a cleaned id, so names cannot meet).
export function solutionFileName(participantId, count) {
  const base = safeId(participantId);
  return count === 0 ? `${base}.json` : `${base}@${count + 1}.json`;
}

// Resubmissions are kept, up to a bound, so one participant cannot fill the disk.
export const MAX_SOLUTIONS_PER_PARTICIPANT = 10;

export async function finalSolution(ctx, req, body) {
  const wb = body.workbook;
  if (!wb || typeof wb !== 'object' || Array.isArray(wb) || !Array.isArray(wb.sheets)) {
    throw new Refusal('invalid_workbook_solution');
  }
  // The score is computed again here, from the workbook itself, rather than taken from the page.
  let serverGrade = null;
  if (ctx.grade) {
    try {
      serverGrade = { ...ctx.grade(wb), computedAt: ctx.now() };
    } catch (err) {
      ctx.log(`[orv] grading a final solution failed: ${err && err.message ? err.message : err}`);
    }
  }
  return withOwnSession(ctx, req, body, (session, now, current) => {
    if (current.solutionCount >= MAX_SOLUTIONS_PER_PARTICIPANT) throw new Refusal('too_many_final_solutions');
    const record = {
      schema: 'tavro.calculate.orv.blind-solution',
      schemaVersion: 1,
      studyId: session.studyId,
      protocolVersion: session.protocolVersion,
      participantId: session.participantId,
      sessionId: session.sessionId,
      graderVersion: typeof body.graderVersion === 'string' ? cutText(body.graderVersion, 96) : '',
      submittedAt: typeof body.submittedAt === 'string' ? cutText(body.submittedAt, 64) : '',
      storedAt: now,
      workbook: wb,
    };
    if (serverGrade) record.serverGrade = serverGrade;
    if (!session.finalSolutionStoredAt) session.finalSolutionStoredAt = now;
    return {
      session,
      solution: { fileName: solutionFileName(session.participantId, current.solutionCount), record },
      result: { ok: true, storedAt: now, serverNow: now },
    };
  });
}

export async function analyticEvents(ctx, req, body) {
  const { manifest, store } = ctx;
  const identity = readIdentity(manifest, body);
  const { intake, session } = await store.loadParticipant(identity.key);
  requireOwner(intake, identity, sessionTokenOf(req));
  requireSameSession(session, identity);
  const now = ctx.now();
  const { entries, acceptedIds, received } = eventLines(body.events, {
    owner: session,
    condition: session.condition,
    serverTimestamp: now,
  });
  await store.appendEvents('analytic', identity.key, entries);
  return { acceptedIds, received, serverNow: now };
}
