import assert from 'node:assert/strict';
import { createHash, createPrivateKey, createPublicKey, sign as nodeSign, verify as nodeVerify } from 'node:crypto';
import { describe, test } from 'node:test';
import { decodeBase64, encodeBase64 } from '../../../src/packages/base64';
import type { StoredWebIdentity, WebKeyStore } from '../../../src/packages/browser-identity';
import { WEB_IDENTITY_KEY } from '../../../src/packages/browser-identity';
import { canonicalText } from '../../../src/packages/canonical-json';
import { isStrictPublicKey, isStrictSignature, spkiToPem, verifyStrict } from '../../../src/packages/ed25519-strict';
import {
  appendEvent,
  chainHash,
  createRecord,
  seal,
  signerIdOf,
  verify,
  type EvidenceRecord,
  type SigningIdentity,
} from '../../../src/packages/evidence-record';
import { browserSigning } from '../../../src/packages/evidence-signing';
import { sha256 } from '../../../src/packages/sha256';

const subtle = globalThis.crypto.subtle;
const hex = (text: string) => Uint8Array.from(text.match(/../g) ?? [], (h) => parseInt(h, 16));
const SPKI_PREFIX = '302a300506032b6570032100';
const pemOf = (rawHex: string) => spkiToPem(hex(SPKI_PREFIX + rawHex));
const check = (pem: string, sig: string, payload: string) => verifyStrict(subtle, pem, sig, payload);

// RFC 8032 section 7.1, tests 1 to 3.
const RFC8032 = [
  {
    secret: '9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60',
    public: 'd75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a',
    message: '',
    signature:
      'e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b',
  },
  {
    secret: '4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb',
    public: '3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c',
    message: '72',
    signature:
      '92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00',
  },
  {
    secret: 'c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7',
    public: 'fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025',
    message: 'af82',
    signature:
      '6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a',
  },
];

function privateKeyOf(secretHex: string) {
  return createPrivateKey({ key: Buffer.from(`302e020100300506032b657004220420${secretHex}`, 'hex'), format: 'der', type: 'pkcs8' });
}

// A deterministic identity backed by Node's crypto: stands in for the host in these tests.
function nodeIdentity(secretHex = RFC8032[0]!.secret): SigningIdentity {
  const key = privateKeyOf(secretHex);
  const publicSpki = createPublicKey(key).export({ format: 'pem', type: 'spki' }).toString();
  return {
    signerId: signerIdOf(publicSpki),
    publicSpki,
    sign: async (payload) => encodeBase64(nodeSign(null, Buffer.from(payload, 'utf8'), key)),
  };
}

describe('strict Ed25519', () => {
  for (const [i, v] of RFC8032.entries()) {
    test(`RFC 8032 test ${i + 1} verifies, and a changed message does not`, async () => {
      const message = Buffer.from(v.message, 'hex').toString('latin1');
      // The vectors' messages are bytes; only the text ones can go through the text payload path.
      const sig = encodeBase64(hex(v.signature));
      if (/^[\x00-\x7f]*$/.test(message)) {
        assert.equal(await check(pemOf(v.public), sig, message), true);
        assert.equal(await check(pemOf(v.public), sig, `${message}x`), false);
      }
      const key = createPublicKey({ key: Buffer.from(SPKI_PREFIX + v.public, 'hex'), format: 'der', type: 'spki' });
      assert.equal(nodeVerify(null, Buffer.from(v.message, 'hex'), key, Buffer.from(v.signature, 'hex')), true);
      assert.equal(nodeSign(null, Buffer.from(v.message, 'hex'), privateKeyOf(v.secret)).toString('hex'), v.signature);
      assert.equal(isStrictSignature(hex(v.signature)), true);
    });
  }

  test('the vector shared with the host and Chromium signs and verifies identically in Node', async () => {
    const payload = '{"createdAt":"2024-03-01T08:00:00.000Z","events":[],"label":"čćž €","version":1}';
    const expected = 'FHN2/0n8PYRe27gwLElrrlVyKucT8xM4WGppcsnELGR8PUwrsxbvD8iq7DLFEki9h2pFI7dZd8TFmQvsMtGBAA==';
    const key = privateKeyOf('33'.repeat(32));
    assert.equal(nodeSign(null, Buffer.from(payload, 'utf8'), key).toString('base64'), expected);
    const pem = createPublicKey(key).export({ format: 'pem', type: 'spki' }).toString();
    assert.equal(await check(pem, expected, payload), true);
  });

  test('a signature with S + L (non-canonical) is refused', async () => {
    const v = RFC8032[0]!;
    const sig = hex(v.signature);
    const order = hex('edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010');
    let carry = 0;
    for (let i = 0; i < 32; i += 1) {
      const sum = (sig[32 + i] as number) + (order[i] as number) + carry;
      sig[32 + i] = sum & 255;
      carry = sum >> 8;
    }
    assert.equal(isStrictSignature(sig), false);
    assert.equal(await check(pemOf(v.public), encodeBase64(sig), ''), false);
  });

  test('the identity point as key with R = identity and S = 0 (valid for every message when not strict) is refused', async () => {
    const identity = `01${'00'.repeat(31)}`;
    const sig = encodeBase64(hex(identity + '00'.repeat(32)));
    assert.equal(isStrictPublicKey(hex(identity)), false);
    assert.equal(await check(pemOf(identity), sig, 'any message'), false);
  });

  const badKeys: [string, string][] = [
    ['order 8', 'c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a'],
    ['order 8 with the sign bit', '26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85'],
    ['order 2 (p - 1)', `ec${'ff'.repeat(30)}7f`],
    ['non-canonical y = p + 1', `ee${'ff'.repeat(30)}7f`],
    ['non-canonical y = p + 3', `f0${'ff'.repeat(30)}7f`],
  ];
  for (const [name, key] of badKeys) {
    test(`a public key of ${name} is refused`, () => assert.equal(isStrictPublicKey(hex(key)), false));
  }

  const malformed: [string, () => [string, string]][] = [
    ['a 63-byte signature', () => [pemOf(RFC8032[0]!.public), encodeBase64(hex(RFC8032[0]!.signature).subarray(0, 63))]],
    ['a signature that is not Base64', () => [pemOf(RFC8032[0]!.public), '!!!']],
    ['an unreadable key', () => ['-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n', encodeBase64(hex(RFC8032[0]!.signature))]],
  ];
  for (const [name, make] of malformed) {
    test(`${name} verifies as false without throwing`, async () => {
      const [pem, sig] = make();
      assert.equal(await check(pem, sig, ''), false);
    });
  }

  test('Base64 round trip and strict decoding', () => {
    for (const n of [0, 1, 2, 3, 64]) {
      const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 37) & 255);
      assert.deepEqual(decodeBase64(encodeBase64(bytes)), bytes);
      assert.equal(encodeBase64(bytes), Buffer.from(bytes).toString('base64'));
    }
    assert.equal(decodeBase64('QUI'), null);
    assert.equal(decodeBase64('QU I='), null);
  });

  test('SHA-256 matches the platform digest', () => {
    for (const text of ['', 'abc', 'x'.repeat(55), 'y'.repeat(56), 'z'.repeat(1000), 'čć€😀']) {
      const expected = createHash('sha256').update(text, 'utf8').digest('hex');
      assert.equal(sha256(text), expected);
    }
  });
});

describe('canonical text and chain', () => {
  test('keys sorted by code unit, integrity and signature left out at every depth', () => {
    const value = { b: 1, a: [{ signature: 'x', z: true, y: null }], integrity: { k: 1 }, É: 1, Z: 2 };
    assert.equal(canonicalText(value), '{"Z":2,"a":[{"y":null,"z":true}],"b":1,"É":1}');
  });

  test('reordering keys of an event keeps its chain hash; changing a value does not', () => {
    const event = { id: '1', time: 't', type: 'save', details: { a: 1, b: 2 }, previousHash: 'x', chainHash: 'y' };
    const reordered = { details: { b: 2, a: 1 }, type: 'save', time: 't', id: '1' };
    assert.equal(chainHash('', event), chainHash('', reordered));
    assert.notEqual(chainHash('', event), chainHash('', { ...reordered, type: 'save-as' }));
    assert.equal(chainHash('', event), sha256(`\n${canonicalText({ details: { a: 1, b: 2 }, id: '1', time: 't', type: 'save' })}`));
  });

  test('appendEvent fills defaults, copies and unseals', () => {
    const sealedLike = { ...createRecord('2024-01-01T00:00:00.000Z'), integrity: { algorithm: 'ed25519' } } as unknown as EvidenceRecord;
    const next = appendEvent(sealedLike, { details: 'not a record' });
    assert.equal(sealedLike.events.length, 0);
    assert.equal(next.integrity, null);
    const event = next.events[0]!;
    assert.equal(event.type, 'edit');
    assert.equal(event.label, 'edit');
    assert.equal(event.sessionId, '');
    assert.deepEqual(event.details, {});
    assert.match(event.id, /^[0-9a-f-]{36}$/);
    assert.deepEqual(Object.keys(createRecord()), ['version', 'createdAt', 'sessions', 'events', 'checkpoints', 'submission', 'integrity']);
    assert.equal(appendEvent(null, { type: 'save' }).events.length, 1);
  });

  test('trimming to 4000 events keeps the student-owner lock event', () => {
    let record = appendEvent(createRecord(), { type: 'create-and-save' });
    record = appendEvent(record, { type: 'student-owner-locked', id: 'lock' });
    for (let i = 0; i < 4005; i += 1) record = appendEvent(record, { type: 'save', id: `s${i}` });
    assert.equal(record.events.length, 4000);
    assert.equal(record.events[0]?.id, 'lock');
    assert.equal(record.events.at(-1)?.id, 's4004');
    assert.equal(record.events[1]?.id, 's6');
  });
});

describe('seal and verify', () => {
  const nodeCheck = (pem: string, sig: string, payload: string) => check(pem, sig, payload);

  async function sealedSample(): Promise<EvidenceRecord> {
    let record = appendEvent(createRecord('2024-05-01T10:00:00.000Z'), {
      type: 'create-and-save',
      details: { contentSha256: 'abc', signature: 'ignored' },
    });
    record = appendEvent(record, { type: 'save', details: { n: 1.5 } });
    return seal(record, nodeIdentity());
  }

  test('a sealed record verifies; the seal carries the identity', async () => {
    const record = await sealedSample();
    const identity = nodeIdentity();
    assert.deepEqual(await verify(record, nodeCheck), { status: 'verified', signerId: identity.signerId, signed: true });
    assert.equal(record.integrity?.publicKey, identity.publicSpki);
    assert.equal(record.integrity?.format, 2);
    assert.equal(record.events[1]?.previousHash, record.events[0]?.chainHash);
    // A key named signature inside details does not take part.
    const stripped = structuredClone(record);
    delete (stripped.events[0]!.details as Record<string, unknown>)['signature'];
    assert.equal((await verify(stripped, nodeCheck)).status, 'verified');
  });

  test('the signature also verifies with Node crypto over the canonical text', async () => {
    const record = await sealedSample();
    const ok = nodeVerify(
      null,
      Buffer.from(canonicalText(record), 'utf8'),
      createPublicKey(record.integrity!.publicKey),
      Buffer.from(record.integrity!.signature, 'base64'),
    );
    assert.equal(ok, true);
  });

  const tampers: [string, (r: EvidenceRecord) => void, string][] = [
    ['a changed detail', (r) => ((r.events[1]!.details as Record<string, unknown>)['n'] = 2), 'modified'],
    ['a changed createdAt', (r) => (r.createdAt = 'x'), 'modified'],
    ['a dropped event', (r) => r.events.shift(), 'modified'],
    ['algorithm rsa', (r) => (r.integrity!.algorithm = 'rsa'), 'modified'],
    ['another public key', (r) => (r.integrity!.publicKey = nodeIdentity(RFC8032[1]!.secret).publicSpki), 'modified'],
    ['no integrity', (r) => (r.integrity = null), 'unsigned'],
    ['no signature', (r) => (r.integrity!.signature = ''), 'unsigned'],
  ];
  for (const [name, tamper, status] of tampers) {
    test(`${name} gives ${status}`, async () => {
      const record = await sealedSample();
      tamper(record);
      assert.equal((await verify(record, nodeCheck)).status, status);
    });
  }

  test('a record with a lock event is modified when unsigned or without its owner', async () => {
    const owner = { version: 1, firstName: 'Ana', lastName: 'Horvat' };
    let record = appendEvent(createRecord(), { type: 'student-owner-locked' });
    record.studentOwner = owner;
    assert.equal((await verify(record, nodeCheck)).status, 'modified');
    const sealed = await seal(record, nodeIdentity());
    assert.equal((await verify(sealed, nodeCheck)).status, 'verified');
    delete sealed.studentOwner;
    assert.equal((await verify(sealed, nodeCheck)).status, 'modified');
  });
});

describe('browser identity', () => {
  function memoryStore(): WebKeyStore & { value: StoredWebIdentity | null } {
    const store = {
      value: null as StoredWebIdentity | null,
      get: async () => store.value,
      put: async (v: StoredWebIdentity) => {
        store.value = v;
      },
    };
    return store;
  }
  function memoryStorage() {
    const map = new Map<string, string>();
    return { map, getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v) };
  }

  test('creates a non-extractable key once, signs, and refuses another signer id', async () => {
    const store = memoryStore();
    const storage = memoryStorage();
    const signing = browserSigning({ subtle, store, storage });
    const identity = await signing.identity(null);
    assert.equal(store.value?.privateKey.extractable, false);
    assert.equal(identity.signerId, signerIdOf(identity.publicSpki));
    assert.equal(JSON.parse(storage.map.get(WEB_IDENTITY_KEY) ?? '{}').privateJwk, undefined);
    const sig = await identity.sign('hello');
    assert.equal(await signing.check(identity.publicSpki, sig, 'hello'), true);
    const again = await browserSigning({ subtle, store, storage }).identity(identity.signerId);
    assert.equal(again.signerId, identity.signerId);
    await assert.rejects(signing.identity('000000000000000000000000'), {
      message: 'The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX to continue.',
    });
  });

  test('an identity kept as a JSON Web Key by an earlier build is adopted and its key material removed', async () => {
    const pair = (await subtle.generateKey({ name: 'Ed25519' }, true, ['sign', 'verify'])) as CryptoKeyPair;
    const publicSpki = spkiToPem(new Uint8Array(await subtle.exportKey('spki', pair.publicKey)));
    const storage = memoryStorage();
    const privateJwk = await subtle.exportKey('jwk', pair.privateKey);
    storage.setItem(WEB_IDENTITY_KEY, JSON.stringify({ format: 1, createdAt: 'c', signerId: signerIdOf(publicSpki), publicSpki, privateJwk }));
    const store = memoryStore();
    const identity = await browserSigning({ subtle, store, storage }).identity(signerIdOf(publicSpki));
    assert.equal(identity.publicSpki, publicSpki);
    assert.equal(store.value?.privateKey.extractable, false);
    assert.equal(JSON.parse(storage.map.get(WEB_IDENTITY_KEY) ?? '{}').privateJwk, undefined);
  });

  test('without WebCrypto signing is refused with its message', async () => {
    await assert.rejects(browserSigning({ subtle: undefined, store: memoryStore(), storage: null }).identity(null), {
      message: 'WebCrypto is unavailable; Creation Evidence cannot be signed.',
    });
  });
});
