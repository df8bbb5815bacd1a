// Turns a request's events into stored lines: the client's event with its id made safe, the
// identity from the server's own record, the server's time and, for analytic events only, the
// condition of the session.
import { safeId } from '../lib/safe-id.mjs';

export const MAX_EVENTS_PER_REQUEST = 250;

export function eventLines(events, { owner, condition, serverTimestamp }) {
  const list = Array.isArray(events) ? events.slice(0, MAX_EVENTS_PER_REQUEST) : [];
  const entries = [];
  const acceptedIds = [];
  const seen = new Set();
  for (const event of list) {
    if (!event || typeof event !== 'object' || Array.isArray(event)) continue;
    if (event.id === undefined || event.id === null || typeof event.id === 'object') continue;
    const id = safeId(event.id);
    if (id === '') continue;
    const rawId = String(event.id);
    if (seen.has(id)) continue;
    seen.add(id);
    const line = { ...event, id };
    delete line.condition;
    line.studyId = owner.studyId;
    line.protocolVersion = owner.protocolVersion;
    line.participantId = owner.participantId;
    line.sessionId = owner.sessionId;
    if (condition !== undefined) line.condition = condition;
    line.serverTimestamp = serverTimestamp;
    entries.push({ id, line: JSON.stringify(line) });
    acceptedIds.push(rawId);
  }
  return { entries, acceptedIds, received: Array.isArray(events) ? events.length : 0 };
}
