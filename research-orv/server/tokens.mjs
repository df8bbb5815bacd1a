// Participant session tokens and the administrator token. Only a hash of a participant's token
// is stored; comparisons take the same time whatever the guess.
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';

export const SESSION_TOKEN_HEADER = 'x-tavro-orv-session-token';
export const ADMIN_TOKEN_HEADER = 'x-tavro-orv-admin-token';

export function newSessionToken() {
  return randomBytes(32).toString('base64url');
}

export function hashToken(token) {
  return createHash('sha256').update(String(token), 'utf8').digest('hex');
}

// Hashing first gives both sides the same length, so timingSafeEqual can compare them.
export function sameSecret(given, expected) {
  if (typeof given !== 'string' || typeof expected !== 'string' || expected === '') return false;
  const a = createHash('sha256').update(given, 'utf8').digest();
  const b = createHash('sha256').update(expected, 'utf8').digest();
  return timingSafeEqual(a, b);
}

export function tokenMatchesHash(given, storedHash) {
  if (typeof given !== 'string' || given === '' || typeof storedHash !== 'string') return false;
  const a = Buffer.from(hashToken(given), 'hex');
  const b = Buffer.from(storedHash, 'hex');
  return a.length === b.length && timingSafeEqual(a, b);
}
