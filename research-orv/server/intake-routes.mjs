// The intake routes: status, the five steps and intake events. Only "status" and "consent"
// create an intake record (and issue its session token); every other call needs the record and
// its token.
import { eventLines } from './event-lines.mjs';
import { INTAKE_STEPS, intakeStatus, newIntakeRecord, runIntakeStep } from './intake-steps.mjs';
import { readIdentity, requireOwner, sessionTokenOf } from './participant-access.mjs';
import { Refusal } from './refusal.mjs';
import { hashToken, newSessionToken } from './tokens.mjs';

const CREATING_STEPS = new Set(['status', 'consent']);

function rosterAllows(manifest, participantId) {
  const roster = manifest.intake?.participantRoster;
  if (!Array.isArray(roster) || roster.length === 0) return true;
  return roster.includes(participantId);
}

export async function intakeStep(ctx, req, step, body) {
  const { manifest, store } = ctx;
  const identity = readIdentity(manifest, body);
  const token = sessionTokenOf(req);
  return store.updateIntake(identity.key, ({ intake, session }) => {
    const now = ctx.now();
    let record;
    let tokenHash;
    let issued;
    if (!intake) {
      if (!CREATING_STEPS.has(step)) throw new Refusal('invalid_session_token', 401);
      if (!rosterAllows(manifest, identity.participantId)) throw new Refusal('participant_not_listed');
      record = newIntakeRecord(identity, now);
      issued = newSessionToken();
      tokenHash = hashToken(issued);
    } else {
      requireOwner(intake, identity, token);
      if (intake.record.sessionId !== identity.sessionId) {
        throw new Refusal('participant_already_has_intake_session');
      }
      // The stratum and the answers behind an assignment stay as they were at assignment.
      if (session && step !== 'status') throw new Refusal('participant_already_randomized');
      record = intake.record;
      tokenHash = intake.tokenHash;
    }
    const next = runIntakeStep(manifest, step, record, body, now);
    const result = { ...intakeStatus(manifest, next.record, Boolean(session), now), ...next.extra };
    if (issued) result.sessionToken = issued;
    return { intake: { record: next.record, tokenHash }, result };
  });
}

export async function intakeEvents(ctx, req, body) {
  const { manifest, store } = ctx;
  const identity = readIdentity(manifest, body);
  const { intake } = await store.loadParticipant(identity.key);
  requireOwner(intake, identity, sessionTokenOf(req));
  if (intake.record.sessionId !== identity.sessionId) {
    throw new Refusal('participant_already_has_intake_session');
  }
  const now = ctx.now();
  const { entries, acceptedIds, received } = eventLines(body.events, {
    owner: intake.record,
    condition: undefined,
    serverTimestamp: now,
  });
  await store.appendEvents('intake', identity.key, entries);
  return { acceptedIds, received, serverNow: now };
}

export const INTAKE_STEP_NAMES = Object.keys(INTAKE_STEPS);
