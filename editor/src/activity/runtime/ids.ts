// Identifiers of a run: the participant and the session, made safe for storage keys and file
// names, and the path of the definition the page asks for.
export const ENGINE_VERSION = '0.11.0-WIP';
export const DEFAULT_CONFIG = '../activity-content/example-basic.json';
const LOCAL_PARTICIPANT = 'tavro.activity.localParticipant';
const LOCAL_SESSION = 'tavro.activity.localSession';
const LAST_PARTICIPANT = 'tavro.activity.lastParticipant';

export function safeId(text: unknown): string {
  const out = String(text ?? '')
    .replace(/[^A-Za-z0-9._-]/g, '-')
    .slice(0, 96);
  return out === '' ? 'default' : out;
}

export function stateKey(activityId: string, participantId: string, sessionId: string): string {
  return `tavro.activity.v1.${safeId(activityId)}.${safeId(participantId)}.${safeId(sessionId)}`;
}

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function read(storage: KeyValueStore | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(storage: KeyValueStore | null, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Without local storage the identifiers simply last for this page.
  }
}

function parseKept(text: string | null): { participant?: unknown; session?: unknown } | null {
  try {
    const value = JSON.parse(text ?? 'null') as unknown;
    return value && typeof value === 'object' ? (value as { participant?: unknown; session?: unknown }) : null;
  } catch {
    return null;
  }
}

export interface Identity {
  participantId: string;
  sessionId: string;
  // The participant who used this browser before, when it was someone else.
  previousParticipant: string | null;
}

// The participant comes from the page or from this browser. The session comes from the page or
// is made once per participant and kept: a reload after midnight must not start a new state.
export function identity(query: URLSearchParams, storage: KeyValueStore | null, uuid: () => string, now: Date): Identity {
  let participant = query.get('participant')?.trim() || '';
  if (!participant) {
    participant = read(storage, LOCAL_PARTICIPANT) ?? '';
    if (!participant) {
      participant = `P-${uuid().slice(0, 12)}`;
      write(storage, LOCAL_PARTICIPANT, participant);
    }
  }
  const participantId = safeId(participant);
  const last = read(storage, LAST_PARTICIPANT);
  const previousParticipant = last !== null && last !== participantId ? last : null;
  write(storage, LAST_PARTICIPANT, participantId);
  let sessionId = query.get('session')?.trim() ? safeId(query.get('session')) : '';
  if (!sessionId) {
    const kept = parseKept(read(storage, LOCAL_SESSION));
    if (kept && kept.participant === participantId && typeof kept.session === 'string' && kept.session) sessionId = safeId(kept.session);
    else {
      sessionId = `S-${now.toISOString().slice(0, 10)}`;
      write(storage, LOCAL_SESSION, JSON.stringify({ participant: participantId, session: sessionId }));
    }
  }
  return { participantId, sessionId, previousParticipant };
}

// The definition is fetched only from this site: a relative path without a scheme, host or
// leading slash that, once resolved, stays under the site root (the editor's parent folder).
export function activityConfigUrl(raw: string | null, page: URL): URL | null {
  const text = raw === null || raw.trim() === '' ? DEFAULT_CONFIG : raw.trim();
  if (text.length > 2048) return null;
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\\]/.test(text)) return null;
  if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(text) || text.startsWith('/')) return null;
  let url: URL;
  try {
    url = new URL(text, page);
  } catch {
    return null;
  }
  if (url.origin !== page.origin || url.username !== '' || url.password !== '') return null;
  const root = new URL('../', page).pathname;
  if (!url.pathname.startsWith(root)) return null;
  return url;
}

// A random UUID also where randomUUID is missing (pages that are not a secure context).
export function randomUuid(crypto: Crypto): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = ((b[6] ?? 0) & 0x0f) | 0x40;
  b[8] = ((b[8] ?? 0) & 0x3f) | 0x80;
  const hex = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
