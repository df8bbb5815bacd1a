// Hashing of sheet and workbook protection passwords: the lower-case hexadecimal SHA-256 of the
// UTF-8 bytes. The platform's digest is used when the page has one; a plain page over http has
// none, and the bundled SHA-256 gives the identical result, so a hash never depends on where it
// was made. A salt, when given, is hashed in front of the password.
import { sha256Bytes, toHex as hex } from '../../packages/sha256';

export interface PasswordHashOptions {
  salt?: string;
  // For tests and hosts without WebCrypto; defaults to the platform's digest when present.
  digest?: ((bytes: Uint8Array) => Promise<ArrayBuffer | Uint8Array>) | null;
}

const utf8 = new TextEncoder();

function platformDigest(): PasswordHashOptions['digest'] {
  const subtle = (globalThis as { crypto?: Crypto }).crypto?.subtle;
  if (!subtle || typeof subtle.digest !== 'function') return null;
  return (bytes) => subtle.digest('SHA-256', bytes as BufferSource);
}

export function passwordBytes(password: string, salt = ''): Uint8Array {
  return utf8.encode(`${salt}${password}`);
}

export async function protectionPasswordHash(password: unknown, options: PasswordHashOptions = {}): Promise<string> {
  const text = typeof password === 'string' ? password : '';
  if (text === '') return '';
  const bytes = passwordBytes(text, options.salt ?? '');
  const digest = options.digest === undefined ? platformDigest() : options.digest;
  if (digest) {
    try {
      return hex(new Uint8Array(await digest(bytes)));
    } catch {
      // A digest that refuses (an insecure context) falls through to the bundled one.
    }
  }
  return hex(sha256Bytes(bytes));
}

// Without a stored hash only the empty password opens. Only SHA-256 hashes are accepted: any
// other stored form (such as a short checksum) never matches.
export async function verifyProtectionPassword(password: unknown, stored: unknown, options: PasswordHashOptions = {}): Promise<boolean> {
  const expected = typeof stored === 'string' ? stored.trim().toLowerCase() : '';
  const text = typeof password === 'string' ? password : '';
  if (expected === '') return text === '';
  if (!/^[0-9a-f]{64}$/.test(expected)) return false;
  const actual = await protectionPasswordHash(text, options);
  let diff = actual.length ^ expected.length;
  for (let i = 0; i < Math.min(actual.length, expected.length); i += 1) diff |= actual.charCodeAt(i) ^ expected.charCodeAt(i);
  return diff === 0;
}
