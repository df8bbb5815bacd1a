// The signing identity used when no desktop host is present: an Ed25519 key made by WebCrypto.
// The private key is created non-extractable and kept as a CryptoKey in IndexedDB; it is never
// written out as key material.
import { encodeBase64 } from './base64';
import { spkiToPem } from './ed25519-strict';
import { signerIdOf, type SigningIdentity } from './evidence-record';

export const WEB_IDENTITY_KEY = 'tavro-study-evidence-web-identity-v1';

export interface StoredWebIdentity {
  format: 1;
  createdAt: string;
  signerId: string;
  publicSpki: string;
  privateKey: CryptoKey;
}

export interface WebKeyStore {
  get(): Promise<StoredWebIdentity | null>;
  put(identity: StoredWebIdentity): Promise<void>;
}

interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

const NO_WEBCRYPTO = 'WebCrypto is unavailable; Creation Evidence cannot be signed.';
const NO_ED25519 = 'This browser does not support Ed25519 Creation Evidence signing.';
const utf8 = new TextEncoder();

function usable(entry: StoredWebIdentity | null): entry is StoredWebIdentity {
  return (
    entry !== null &&
    typeof entry.publicSpki === 'string' &&
    entry.signerId === signerIdOf(entry.publicSpki) &&
    typeof CryptoKey !== 'undefined' &&
    entry.privateKey instanceof CryptoKey &&
    entry.privateKey.type === 'private' &&
    entry.privateKey.algorithm.name === 'Ed25519'
  );
}

function asIdentity(subtle: SubtleCrypto, entry: StoredWebIdentity): SigningIdentity {
  return Object.freeze({
    signerId: entry.signerId,
    publicSpki: entry.publicSpki,
    sign: async (payload: string) =>
      encodeBase64(new Uint8Array(await subtle.sign({ name: 'Ed25519' }, entry.privateKey, utf8.encode(payload)))),
  });
}

// An identity stored by an earlier build as a JSON Web Key in local storage: imported once as a
// non-extractable key, after which the key material is removed from local storage.
async function adoptStoredJwk(subtle: SubtleCrypto, storage: KeyValueStorage | null): Promise<StoredWebIdentity | null> {
  try {
    const raw = storage?.getItem(WEB_IDENTITY_KEY);
    if (!raw) return null;
    const saved = JSON.parse(raw) as Record<string, unknown>;
    const jwk = saved['privateJwk'] as JsonWebKey | undefined;
    const publicSpki = saved['publicSpki'];
    if (!jwk || typeof publicSpki !== 'string') return null;
    const privateKey = await subtle.importKey('jwk', jwk, { name: 'Ed25519' }, false, ['sign']);
    const { d: _d, ...publicJwk } = jwk;
    const publicKey = await subtle.importKey('jwk', { ...publicJwk, key_ops: ['verify'] }, { name: 'Ed25519' }, true, ['verify']);
    if (spkiToPem(new Uint8Array(await subtle.exportKey('spki', publicKey))) !== publicSpki) return null;
    return {
      format: 1,
      createdAt: typeof saved['createdAt'] === 'string' ? saved['createdAt'] : new Date().toISOString(),
      signerId: signerIdOf(publicSpki),
      publicSpki,
      privateKey,
    };
  } catch {
    return null;
  }
}

export async function loadBrowserIdentity(options: {
  subtle: SubtleCrypto | undefined;
  store: WebKeyStore;
  storage: KeyValueStorage | null;
}): Promise<SigningIdentity> {
  const { subtle, store, storage } = options;
  if (!subtle) throw new Error(NO_WEBCRYPTO);
  const existing = await store.get().catch(() => null);
  if (usable(existing)) return asIdentity(subtle, existing);

  let entry = await adoptStoredJwk(subtle, storage);
  if (!entry) {
    let pair: CryptoKeyPair;
    try {
      pair = (await subtle.generateKey({ name: 'Ed25519' }, false, ['sign', 'verify'])) as CryptoKeyPair;
    } catch {
      throw new Error(NO_ED25519);
    }
    const publicSpki = spkiToPem(new Uint8Array(await subtle.exportKey('spki', pair.publicKey)));
    entry = { format: 1, createdAt: new Date().toISOString(), signerId: signerIdOf(publicSpki), publicSpki, privateKey: pair.privateKey };
  }
  await store.put(entry);
  const { privateKey: _key, ...meta } = entry;
  try {
    storage?.setItem(WEB_IDENTITY_KEY, JSON.stringify(meta));
  } catch {
    // Local storage full or blocked: the key store still holds the identity.
  }
  return asIdentity(subtle, entry);
}

export function indexedDbKeyStore(factory: IDBFactory): WebKeyStore {
  const open = (): Promise<IDBDatabase> =>
    new Promise((resolve, reject) => {
      const request = factory.open('tavro-evidence', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('identity');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error ?? new Error('IndexedDB failed'));
    });
  const run = async <T>(mode: IDBTransactionMode, act: (store: IDBObjectStore) => IDBRequest): Promise<T> => {
    const db = await open();
    try {
      return await new Promise<T>((resolve, reject) => {
        const tx = db.transaction('identity', mode);
        const request = act(tx.objectStore('identity'));
        tx.oncomplete = () => resolve(request.result as T);
        tx.onerror = () => reject(tx.error ?? new Error('IndexedDB failed'));
      });
    } finally {
      db.close();
    }
  };
  return {
    get: async () => (await run<StoredWebIdentity | undefined>('readonly', (s) => s.get(WEB_IDENTITY_KEY))) ?? null,
    put: async (identity) => {
      await run('readwrite', (s) => s.put(identity, WEB_IDENTITY_KEY));
    },
  };
}
