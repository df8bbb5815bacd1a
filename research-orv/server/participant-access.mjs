// Who may act on a participant's records: the identity every request carries, and the session
// token the server issued when the intake record was created.
import { safeId, sessionKey } from '../lib/safe-id.mjs';
import { Refusal } from './refusal.mjs';
import { SESSION_TOKEN_HEADER, tokenMatchesHash } from './tokens.mjs';

export function readIdentity(manifest, body) {
  if (body.studyId !== manifest.studyId) throw new Refusal('invalid_study');
  if (body.protocolVersion !== manifest.protocolVersion) throw new Refusal('invalid_protocol');
  const { participantId, sessionId } = body;
  if (typeof participantId !== 'string' || typeof sessionId !== 'string') {
    throw new Refusal('invalid_identity');
  }
  if (safeId(participantId) === '' || safeId(sessionId) === '') throw new Refusal('invalid_identity');
  return {
    studyId: manifest.studyId,
    protocolVersion: manifest.protocolVersion,
    participantId,
    sessionId,
    key: sessionKey(manifest.studyId, participantId),
  };
}

export function sessionTokenOf(req) {
  const v = req.headers[SESSION_TOKEN_HEADER];
  return typeof v === 'string' ? v : '';
}

// The stored intake row must exist and the token must match its hash; the stored participant id
// must be the same text, not merely the same after cleaning.
export function requireOwner(intakeRow, identity, token) {
  if (!intakeRow || !tokenMatchesHash(token, intakeRow.tokenHash)) {
    throw new Refusal('invalid_session_token', 401);
  }
  if (intakeRow.record.participantId !== identity.participantId) {
    throw new Refusal('participant_id_conflict');
  }
}

export function requireSameSession(session, identity) {
  if (!session || session.sessionId !== identity.sessionId) throw new Refusal('unknown_session');
}
