// Sheet protection passwords. New passwords are stored salted and iterated (PBKDF2 with
// HMAC-SHA-256) together with their parameters. The platform's WebCrypto derives them when the
// page has it; a plain page over http has no `crypto.subtle`, and the bundled implementation
// gives the identical result there, so protection never silently weakens.
//
// Older stored forms still open a sheet: an unsalted SHA-256 (64 hexadecimal digits), the
// Base64 of the password that early files carried (no better than the password itself), and
// the 16-bit verifier of Office Open XML files. Protecting again always stores the new form.
import { sha256Bytes, toHex } from '../../packages/sha256';

export const PBKDF2_ALGORITHM = 'PBKDF2-SHA-256';
export const PBKDF2_ITERATIONS = 100000;
const SALT_BYTES = 16;
const KEY_BYTES = 32;
// Bounds on stored parameters: a file cannot make verifying hang.
const MAX_ITERATIONS = 2000000;

export interface StoredPassword {
  passwordHash?: string;
  passwordAlgorithm?: string;
  passwordSalt?: string;
  passwordIterations?: number;
  xlsxPasswordHash?: string;
  xlsxAdvancedPassword?: unknown;
}

export interface DeriveOptions {
  // For tests; defaults to the platform's WebCrypto when present, null forces the bundled one.
  subtle?: SubtleCrypto | null;
  salt?: Uint8Array;
  iterations?: number;
}

const utf8 = new TextEncoder();

function platformSubtle(): SubtleCrypto | null {
  const subtle = (globalThis as { crypto?: Crypto }).crypto?.subtle;
  return subtle && typeof subtle.deriveBits === 'function' ? subtle : null;
}

function fromHex(text: string): Uint8Array | null {
  if (!/^(?:[0-9a-f]{2})+$/i.test(text)) return null;
  const out = new Uint8Array(text.length / 2);
  for (let i = 0; i < out.length; i += 1) out[i] = parseInt(text.slice(i * 2, i * 2 + 2), 16);
  return out;
}

function concat(a: Uint8Array, b: Uint8Array): Uint8Array {
  const out = new Uint8Array(a.length + b.length);
  out.set(a);
  out.set(b, a.length);
  return out;
}

// HMAC-SHA-256 with the key's pads prepared once per derivation.
function hmacPads(key: Uint8Array): { inner: Uint8Array; outer: Uint8Array } {
  const block = new Uint8Array(64);
  block.set(key.length > 64 ? sha256Bytes(key) : key);
  const inner = new Uint8Array(64);
  const outer = new Uint8Array(64);
  for (let i = 0; i < 64; i += 1) {
    inner[i] = (block[i] ?? 0) ^ 0x36;
    outer[i] = (block[i] ?? 0) ^ 0x5c;
  }
  return { inner, outer };
}

function hmac(pads: { inner: Uint8Array; outer: Uint8Array }, message: Uint8Array): Uint8Array {
  return sha256Bytes(concat(pads.outer, sha256Bytes(concat(pads.inner, message))));
}

// PBKDF2-HMAC-SHA-256 for one 32-byte block, as RFC 8018 defines it.
export function pbkdf2Bundled(password: Uint8Array, salt: Uint8Array, iterations: number): Uint8Array {
  const pads = hmacPads(password);
  let u = hmac(pads, concat(salt, new Uint8Array([0, 0, 0, 1])));
  const out = Uint8Array.from(u);
  for (let i = 1; i < iterations; i += 1) {
    u = hmac(pads, u);
    for (let j = 0; j < KEY_BYTES; j += 1) out[j] = (out[j] ?? 0) ^ (u[j] ?? 0);
  }
  return out;
}

export async function pbkdf2Sha256(password: string, salt: Uint8Array, iterations: number, options: DeriveOptions = {}): Promise<Uint8Array> {
  const bytes = utf8.encode(password);
  const subtle = options.subtle === undefined ? platformSubtle() : options.subtle;
  if (subtle) {
    try {
      const key = await subtle.importKey('raw', bytes as BufferSource, 'PBKDF2', false, ['deriveBits']);
      const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations }, key, KEY_BYTES * 8);
      return new Uint8Array(bits);
    } catch {
      // A platform that refuses (an insecure context) falls through to the bundled one.
    }
  }
  return pbkdf2Bundled(bytes, salt, iterations);
}

function randomSalt(): Uint8Array {
  const salt = new Uint8Array(SALT_BYTES);
  const crypto = (globalThis as { crypto?: Crypto }).crypto;
  if (!crypto || typeof crypto.getRandomValues !== 'function') throw new Error('No random source for a password salt.');
  crypto.getRandomValues(salt);
  return salt;
}

// The fields a protection record stores for a password; no fields for the empty password.
export async function hashSheetPassword(password: string, options: DeriveOptions = {}): Promise<StoredPassword> {
  if (password === '') return {};
  const salt = options.salt ?? randomSalt();
  const iterations = options.iterations ?? PBKDF2_ITERATIONS;
  const derived = await pbkdf2Sha256(password, salt, iterations, options);
  return { passwordAlgorithm: PBKDF2_ALGORITHM, passwordSalt: toHex(salt), passwordIterations: iterations, passwordHash: toHex(derived) };
}

// The legacy 16-bit verifier of Office Open XML sheet protection, in upper-case hexadecimal.
export function legacyXlsxVerifier(password: string): string {
  // The verifier reads the low byte of at most 15 characters.
  const chars = [...password.slice(0, 15)].map((c) => (c.codePointAt(0) ?? 0) & 0xff);
  let hash = 0;
  for (let i = chars.length - 1; i >= 0; i -= 1) {
    hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7fff);
    hash ^= chars[i] ?? 0;
  }
  hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7fff);
  hash ^= chars.length;
  hash ^= 0xce4b;
  return hash.toString(16).toUpperCase().padStart(4, '0');
}

function base64Utf8(text: string): string {
  let binary = '';
  for (const byte of utf8.encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function sameText(a: string, b: string): boolean {
  let diff = a.length ^ b.length;
  for (let i = 0; i < Math.min(a.length, b.length); i += 1) diff |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return diff === 0;
}

export type PasswordCheck = 'none' | 'match' | 'mismatch' | 'advanced';

// Whether a sheet's protection needs a password, and whether `password` opens it. "advanced"
// is an imported protection whose hash this program cannot check.
export async function checkSheetPassword(password: string, stored: StoredPassword | null, options: DeriveOptions = {}): Promise<PasswordCheck> {
  const hash = typeof stored?.passwordHash === 'string' ? stored.passwordHash.trim() : '';
  if (stored?.passwordAlgorithm === PBKDF2_ALGORITHM && hash !== '') {
    const salt = fromHex(String(stored.passwordSalt ?? ''));
    const iterations = Number(stored.passwordIterations);
    if (!salt || !Number.isInteger(iterations) || iterations < 1 || iterations > MAX_ITERATIONS) return 'mismatch';
    const derived = toHex(await pbkdf2Sha256(password, salt, iterations, options));
    return sameText(derived, hash.toLowerCase()) ? 'match' : 'mismatch';
  }
  if (hash !== '') {
    if (/^[0-9a-f]{64}$/i.test(hash)) return sameText(toHex(sha256Bytes(password)), hash.toLowerCase()) ? 'match' : 'mismatch';
    return sameText(base64Utf8(password), hash) ? 'match' : 'mismatch';
  }
  const legacy = typeof stored?.xlsxPasswordHash === 'string' ? stored.xlsxPasswordHash.trim().toUpperCase() : '';
  if (legacy !== '') return sameText(legacyXlsxVerifier(password), legacy.padStart(4, '0')) ? 'match' : 'mismatch';
  if (stored?.xlsxAdvancedPassword) return 'advanced';
  return 'none';
}

export function needsPassword(stored: StoredPassword | null): boolean {
  return Boolean(stored?.passwordHash || stored?.xlsxPasswordHash || stored?.xlsxAdvancedPassword);
}
