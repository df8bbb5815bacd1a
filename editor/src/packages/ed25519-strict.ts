// Ed25519 keys and signatures in the forms the evidence uses, and the strict checks applied before
// any verification: canonical S, canonical public key, and neither key nor R of small order.
import { decodeBase64, encodeBase64 } from './base64';

const SPKI_PREFIX = Uint8Array.from([0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00]);

// The y encodings of the points of order 1, 2, 4 and 8, including non-canonical ones below 2^255.
const SMALL_ORDER = [
  '0000000000000000000000000000000000000000000000000000000000000000',
  '0100000000000000000000000000000000000000000000000000000000000000',
  '26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05',
  'c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a',
  'ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f',
  'edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f',
  'eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f',
].map((hex) => Uint8Array.from(hex.match(/../g) ?? [], (h) => parseInt(h, 16)));

// The group order L, little-endian.
const ORDER = Uint8Array.from([
  0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0, 0x10,
]);

function lessThanLittleEndian(a: Uint8Array, b: Uint8Array): boolean {
  for (let i = a.length - 1; i >= 0; i -= 1) {
    if ((a[i] as number) !== (b[i] as number)) return (a[i] as number) < (b[i] as number);
  }
  return false;
}

export function hasSmallOrder(point: Uint8Array): boolean {
  return SMALL_ORDER.some((bad) => {
    for (let i = 0; i < 31; i += 1) if (point[i] !== bad[i]) return false;
    return ((point[31] as number) & 0x7f) === bad[31];
  });
}

// y must be below p = 2^255 - 19 (the sign bit is not part of y).
export function isCanonicalPoint(point: Uint8Array): boolean {
  if (((point[31] as number) & 0x7f) !== 0x7f) return true;
  for (let i = 30; i > 0; i -= 1) if (point[i] !== 0xff) return true;
  return (point[0] as number) < 0xed;
}

export function isStrictPublicKey(raw: Uint8Array): boolean {
  return raw.length === 32 && isCanonicalPoint(raw) && !hasSmallOrder(raw);
}

export function isStrictSignature(signature: Uint8Array): boolean {
  if (signature.length !== 64) return false;
  return !hasSmallOrder(signature.subarray(0, 32)) && lessThanLittleEndian(signature.subarray(32), ORDER);
}

export function spkiToPem(der: Uint8Array): string {
  const body = encodeBase64(der).match(/.{1,64}/g) ?? [];
  return `-----BEGIN PUBLIC KEY-----\n${body.join('\n')}\n-----END PUBLIC KEY-----\n`;
}

// The DER of an Ed25519 SubjectPublicKeyInfo in PEM, or null for anything else.
export function pemToSpki(pem: string): Uint8Array | null {
  if (typeof pem !== 'string') return null;
  const match = /^-----BEGIN PUBLIC KEY-----\r?\n([A-Za-z0-9+/=\r\n]+?)\r?\n?-----END PUBLIC KEY-----\r?\n?$/.exec(pem.trim() + '\n');
  if (!match) return null;
  const der = decodeBase64((match[1] ?? '').replace(/\s+/g, ''));
  if (!der || der.length !== 44) return null;
  for (let i = 0; i < SPKI_PREFIX.length; i += 1) if (der[i] !== SPKI_PREFIX[i]) return null;
  return der;
}

const utf8 = new TextEncoder();

// Never throws: every failure is simply "not valid".
export async function verifyStrict(
  subtle: SubtleCrypto | undefined,
  publicKeyPem: string,
  signatureBase64: string,
  payload: string,
): Promise<boolean> {
  try {
    if (!subtle) return false;
    const der = pemToSpki(publicKeyPem);
    const signature = decodeBase64(signatureBase64);
    if (!der || !signature) return false;
    if (!isStrictPublicKey(der.subarray(12)) || !isStrictSignature(signature)) return false;
    const key = await subtle.importKey('spki', der as Uint8Array<ArrayBuffer>, { name: 'Ed25519' }, false, ['verify']);
    return await subtle.verify({ name: 'Ed25519' }, key, signature as Uint8Array<ArrayBuffer>, utf8.encode(payload));
  } catch {
    return false;
  }
}
