// The administrator's routes. No token configured means the routes are closed.
import { sessionKey } from '../lib/safe-id.mjs';
import { intakeStatus } from './intake-steps.mjs';
import { Refusal } from './refusal.mjs';
import { ADMIN_TOKEN_HEADER, hashToken, newSessionToken, sameSecret } from './tokens.mjs';

export function requireAdmin(ctx, req) {
  const given = req.headers[ADMIN_TOKEN_HEADER];
  if (!ctx.adminToken || !sameSecret(typeof given === 'string' ? given : '', ctx.adminToken)) {
    throw new Refusal('forbidden', 403);
  }
}

export async function adminSummary(ctx, req) {
  requireAdmin(ctx, req);
  const { manifest } = ctx;
  const { intake, sessions } = await ctx.store.records();
  const now = ctx.now();
  const randomizedIds = new Set(sessions.map((s) => s.participantId));
  const counts = { total: intake.length, ready: 0, excluded: 0, pending: 0 };
  for (const rec of intake) {
    const st = intakeStatus(manifest, rec, randomizedIds.has(rec.participantId), now);
    if (st.excluded) counts.excluded += 1;
    else if (st.readyForRandomization) counts.ready += 1;
    else counts.pending += 1;
  }
  return {
    studyId: manifest.studyId,
    protocolVersion: manifest.protocolVersion,
    n: sessions.length,
    intakeCounts: counts,
    participants: sessions.map((s) => ({
      participantId: s.participantId,
      sessionId: s.sessionId,
      experienceStratum: s.experienceStratum,
      condition: s.condition,
      createdAt: s.createdAt,
      practiceStartedAt: s.practiceStartedAt,
      practiceDeadline: s.practiceDeadline,
      phase: s.clientState?.phase ?? '',
      completedAt: s.clientState?.completedAt ?? '',
    })),
    serverNow: now,
  };
}

// A participant who lost their token (another browser, a lost answer) gets a new one from the
// researcher; the old one stops working.
export async function reissueToken(ctx, req, body) {
  requireAdmin(ctx, req);
  const participantId = typeof body.participantId === 'string' ? body.participantId : '';
  const key = sessionKey(ctx.manifest.studyId, participantId);
  return ctx.store.updateIntake(key, ({ intake }) => {
    if (!intake || intake.record.participantId !== participantId) throw new Refusal('intake_required');
    const token = newSessionToken();
    return {
      intake: { record: intake.record, tokenHash: hashToken(token) },
      result: {
        participantId,
        sessionId: intake.record.sessionId,
        sessionToken: token,
        serverNow: ctx.now(),
      },
    };
  });
}
