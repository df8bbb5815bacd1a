import assert from 'node:assert/strict';
import { createPrivateKey, createPublicKey, sign as nodeSign } from 'node:crypto';
import { describe, test } from 'node:test';
import { encodeBase64 } from '../../../src/packages/base64';
import { jsonBytes } from '../../../src/packages/canonical-json';
import { verifyStrict } from '../../../src/packages/ed25519-strict';
import { signerIdOf, UNSIGNED_NOTICE, type SigningIdentity } from '../../../src/packages/evidence-record';
import { hostSigning, type EvidenceSigning } from '../../../src/packages/evidence-signing';
import { createPackageBrowser, WORKBOOK_OPTIONS } from '../../../src/packages/native-package';
import { createPackageCore } from '../../../src/packages/package-core';
import { sha256 } from '../../../src/packages/sha256';
import { migrate } from '../../../src/packages/study-schema';

const core = createPackageCore();

function keyFrom(seedHex: string): SigningIdentity {
  const key = createPrivateKey({ key: Buffer.from(`302e020100300506032b657004220420${seedHex}`, 'hex'), format: 'der', type: 'pkcs8' });
  const publicSpki = createPublicKey(key).export({ format: 'pem', type: 'spki' }).toString();
  return {
    signerId: signerIdOf(publicSpki),
    publicSpki,
    sign: async (payload) => encodeBase64(nodeSign(null, Buffer.from(payload, 'utf8'), key)),
  };
}

// One computer's identity, like the host's: another signer id is not available here.
function computer(seedHex: string): EvidenceSigning {
  const identity = keyFrom(seedHex);
  return {
    identity: async (signerId) => {
      if (signerId !== null && signerId !== identity.signerId) {
        throw new Error('The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX to continue.');
      }
      return identity;
    },
    check: (pem, sig, payload) => verifyStrict(globalThis.crypto.subtle, pem, sig, payload),
  };
}

const mine = createPackageBrowser(core, computer('11'.repeat(32)));
const theirs = createPackageBrowser(core, computer('22'.repeat(32)));
const workbook = (value: number) => ({ schema: 'tavro.calculate.workbook', title: 'Marks', sheets: [{ name: 'Sheet1', cells: { '0:0': value } }] });
const student = { firstName: '  Ana  Marija ', lastName: 'O’Brien' };
const T0 = '2024-03-01T08:00:00.000Z';
const T1 = '2024-03-02T09:30:00.000Z';

async function first() {
  return mine.build(workbook(1), { ...WORKBOOK_OPTIONS, timestamp: T0, studentOwnerMode: 'required', studentOwner: student, eventType: 'create-and-save' });
}

// A package whose record carries no seal, its manifest hashes made to match (as anyone can).
function unsignedPackage(manifest: Record<string, unknown>, value: number): Uint8Array {
  const record = { version: 1, createdAt: T0, sessions: [], events: [], checkpoints: [], submission: null, integrity: null };
  const content = { ...workbook(value), formatVersion: 1 };
  const hashes = { contentSha256: sha256(jsonBytes(content)), evidenceSha256: sha256(jsonBytes(record)) };
  return core.buildStored([
    { name: 'manifest.json', data: jsonBytes({ ...manifest, ...hashes }) },
    { name: 'workbook.json', data: jsonBytes(content) },
    { name: 'creation-evidence.json', data: jsonBytes(record) },
  ]);
}

async function assertPlainlyUnsigned(bytes: Uint8Array): Promise<void> {
  const { verification } = await mine.inspect(bytes, WORKBOOK_OPTIONS);
  assert.equal(verification.status, 'unsigned');
  assert.equal(verification.signed, false);
  assert.equal(verification.notice, UNSIGNED_NOTICE);
}

// Rewrites one stored JSON entry of a package, keeping the other entries as they are.
async function rewrite(bytes: Uint8Array, name: string, change: (text: string) => string): Promise<Uint8Array> {
  const session = await core.open(bytes);
  return core.buildHybrid(
    session.list().map((n) => (n === name ? { name: n, data: change(new TextDecoder().decode(session.readSync(n))) } : session.compressedEntry(n)!)),
  );
}

describe('building a workbook package', () => {
  test('a new package: entries, manifest, owner lock and a verified record', async () => {
    const built = await first();
    const session = await core.open(built.buffer);
    assert.deepEqual(session.list(), ['manifest.json', 'workbook.json', 'creation-evidence.json']);
    for (const name of session.list()) assert.equal(session.entry(name)?.method, 0);
    assert.deepEqual(Object.keys(built.manifest), [
      'schema', 'version', 'mime', 'app', 'kind', 'projectId', 'title', 'createdAt', 'updatedAt',
      'contentPath', 'contentSha256', 'evidenceSha256', 'evidence',
    ]);
    assert.equal(built.manifest['mime'], 'application/vnd.tavro.calculate+zip');
    assert.equal(built.manifest['title'], 'Marks');
    assert.equal(built.manifest['createdAt'], T0);
    const workbookText = await session.text('workbook.json');
    assert.equal(workbookText, `${JSON.stringify({ ...workbook(1), formatVersion: 1 }, null, 2)}\n`);
    assert.equal(built.manifest['contentSha256'], sha256(workbookText));
    assert.equal(built.verification.status, 'verified');
    assert.equal(built.authorship.studentOwner?.['fullName'], 'Ana Marija O’Brien');
    assert.deepEqual(built.authorship.events.map((e) => e.type), ['student-owner-locked', 'create-and-save']);
    assert.equal(built.authorship.events[0]?.details['legacyDocument'], false);
    assert.deepEqual(built.manifest['evidence'], {
      algorithm: 'Ed25519 + SHA-256 chained events',
      eventCount: 2,
      signerId: built.authorship.integrity?.signerId,
    });
  });

  test('saving again keeps the project id and the media entries, and records the change', async () => {
    const original = await first();
    const media = core.buildHybrid([
      ...(await core.open(original.buffer)).list().map((n) => core.openSync(original.buffer).compressedEntry(n)!),
      { name: 'media/photo.png', data: new Uint8Array([137, 80, 78, 71, 1, 2, 3]) },
    ]);
    const saved = await mine.build(workbook(2), { ...WORKBOOK_OPTIONS, previousBytes: media, timestamp: T1, studentOwnerMode: 'required', eventType: 'save' });
    assert.equal(saved.manifest['projectId'], original.manifest['projectId']);
    assert.equal(saved.manifest['createdAt'], T0);
    assert.equal(saved.manifest['updatedAt'], T1);
    assert.deepEqual(saved.authorship.events.map((e) => e.type), ['student-owner-locked', 'create-and-save', 'content-modified', 'save']);
    assert.equal(saved.authorship.events[2]?.label, 'Workbook content changed');
    const session = await core.open(saved.buffer);
    assert.deepEqual(session.list(), ['manifest.json', 'workbook.json', 'creation-evidence.json', 'media/photo.png']);
    assert.deepEqual(session.compressedEntry('media/photo.png')?.compressedData, new Uint8Array([137, 80, 78, 71, 1, 2, 3]));
    const unchanged = await mine.build(workbook(2), { ...WORKBOOK_OPTIONS, previousBytes: saved.buffer, studentOwnerMode: 'required' });
    assert.deepEqual(unchanged.authorship.events.map((e) => e.type).slice(-1), ['save']);
    assert.equal(unchanged.authorship.events.length, 5);
  });

  const refusals: [string, () => Promise<unknown>, string][] = [
    ['content that is a list', () => mine.build([] as unknown as object, WORKBOOK_OPTIONS), 'Project content is required.'],
    ['a first save without names', () => mine.build(workbook(1), { ...WORKBOOK_OPTIONS, studentOwnerMode: 'required' }), 'First name and family name are required.'],
    ['a one-letter family name', () => mine.build(workbook(1), { ...WORKBOOK_OPTIONS, studentOwnerMode: 'required', studentOwner: { firstName: 'Bo', lastName: 'A' } }), 'Enter a valid first name (1–80 characters) and family name (2–80 characters).'],
    ['a newer format', () => mine.build({ formatVersion: 2 }, WORKBOOK_OPTIONS), 'Tavro Calculate project was created by a newer version of Tavro Study (format 2; supported 1).'],
  ];
  for (const [name, run, message] of refusals) test(`refuses ${name}`, () => assert.rejects(run(), { message }));

  test('names are locked, and another computer cannot re-sign', async () => {
    const built = await first();
    await assert.rejects(
      mine.build(workbook(2), { ...WORKBOOK_OPTIONS, previousBytes: built.buffer, studentOwnerMode: 'required', studentOwner: { firstName: 'Ivo', lastName: 'Ivić' } }),
      { message: 'Student name is permanently locked after first save.' },
    );
    await assert.rejects(theirs.build(workbook(2), { ...WORKBOOK_OPTIONS, previousBytes: built.buffer, studentOwnerMode: 'required' }), {
      message: 'The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX to continue.',
    });
  });

  test('a signed package without an owner is not given one', async () => {
    const unowned = await mine.build(workbook(1), WORKBOOK_OPTIONS);
    assert.equal(unowned.authorship.studentOwner, undefined);
    await assert.rejects(theirs.build(workbook(1), { ...WORKBOOK_OPTIONS, previousBytes: unowned.buffer, studentOwnerMode: 'required', studentOwner: student }), {
      message: 'Student identity is locked to the original signing key; this computer cannot change or re-sign it.',
    });
  });
});

describe('inspecting', () => {
  test('re-indenting workbook.json keeps the content check; a changed value fails it', async () => {
    const built = await first();
    const reindented = await rewrite(built.buffer, 'workbook.json', (t) => JSON.stringify(JSON.parse(t), null, 4));
    assert.equal((await mine.inspect(reindented, WORKBOOK_OPTIONS)).verification.status, 'verified');
    const changed = await rewrite(built.buffer, 'workbook.json', (t) => t.replace('"0:0": 1', '"0:0": 7'));
    await assert.rejects(mine.inspect(changed, WORKBOOK_OPTIONS), { message: 'Tavro Calculate content integrity check failed.' });
  });

  // Each tamper changes one thing and, where needed, fixes up the unsigned hashes so that only
  // the signature or the binding can catch it.
  const tampers: [string, (bytes: Uint8Array) => Promise<Uint8Array>, string][] = [
    ['an evidence byte', (b) => rewrite(b, 'creation-evidence.json', (t) => t.replace('"version": 1', '"version": 2')), 'Tavro Calculate Creation Evidence hash does not match the package.'],
    [
      'an evidence value with the manifest hash fixed up',
      async (b) => {
        let evidence = '';
        const out = await rewrite(b, 'creation-evidence.json', (t) => (evidence = t.replace(/"lastName": "O’Brien"/g, '"lastName": "Other"')));
        return rewrite(out, 'manifest.json', (t) => JSON.stringify({ ...JSON.parse(t), evidenceSha256: sha256(evidence) }, null, 2) + '\n');
      },
      'Tavro Calculate student signature or document ownership is invalid.',
    ],
    ['the manifest project id', (b) => rewrite(b, 'manifest.json', (t) => t.replace(/"projectId": "[^"]+"/, '"projectId": "other"')), 'Tavro Calculate student signature or document ownership is invalid.'],
    ['the manifest content hash', (b) => rewrite(b, 'manifest.json', (t) => t.replace(/"contentSha256": "./, '"contentSha256": "x')), 'Tavro Calculate content integrity check failed.'],
    ['the manifest schema', (b) => rewrite(b, 'manifest.json', (t) => t.replace('"tavro.calculate"', '"tavro.calculatf"')), 'Unsupported Tavro Calculate project version.'],
    ['the manifest title', (b) => rewrite(b, 'manifest.json', (t) => t.replace('"title": "Marks"', '"title": "Mine"')), 'Tavro Calculate manifest does not match its Creation Evidence.'],
    ['the manifest creation date', (b) => rewrite(b, 'manifest.json', (t) => t.replace(/"createdAt": "2024/, '"createdAt": "2023')), 'Tavro Calculate manifest does not match its Creation Evidence.'],
    ['an added manifest key', (b) => rewrite(b, 'manifest.json', (t) => t.replace('{', '{\n  "grade": "A",')), 'Tavro Calculate manifest does not match its Creation Evidence.'],
    ['the manifest event count', (b) => rewrite(b, 'manifest.json', (t) => t.replace(/"eventCount": \d+/, '"eventCount": 9')), 'Tavro Calculate manifest does not match its Creation Evidence.'],
    ['a broken JSON entry', (b) => rewrite(b, 'manifest.json', (t) => t.slice(1)), 'Invalid Tavro Calculate project package.'],
    [
      'a missing workbook entry',
      async (b) => {
        const s = await core.open(b);
        return core.buildHybrid(s.list().filter((n) => n !== 'workbook.json').map((n) => s.compressedEntry(n)!));
      },
      'Tavro Calculate project is missing workbook.json.',
    ],
  ];
  for (const [name, tamper, message] of tampers) {
    test(`detects ${name}`, async () => {
      const built = await first();
      await assert.rejects(mine.inspect(await tamper(built.buffer), WORKBOOK_OPTIONS), { message });
    });
  }

  test('an unsigned package without an owner opens; a text version "1" passes', async () => {
    const bytes = unsignedPackage({ schema: 'tavro.calculate', version: '1' }, 1);
    await assertPlainlyUnsigned(bytes);
    const saved = await mine.build(workbook(5), { ...WORKBOOK_OPTIONS, previousBytes: bytes, studentOwnerMode: 'required', studentOwner: student });
    assert.equal(saved.authorship.events[0]?.details['legacyDocument'], true);
    assert.equal(saved.verification.status, 'verified');
  });
});

describe('damaged packages', () => {
  // What an attacker can do without the key: replace the content, swap the sealed record for an
  // unsigned one and recompute the manifest's hashes. It opens, but says plainly it is unsigned.
  test('a signed package stripped of its signature reads as unsigned, never as verified', async () => {
    const built = await theirs.build(workbook(1), { ...WORKBOOK_OPTIONS, timestamp: T0, eventType: 'create-and-save' });
    assert.equal(built.verification.status, 'verified');
    assert.equal(built.verification.signed, true);
    assert.equal(built.verification.notice, undefined);
    const session = await core.open(built.buffer);
    const { evidence: _sealSummary, ...manifest } = JSON.parse(session.textSync('manifest.json')) as Record<string, unknown>;
    await assertPlainlyUnsigned(unsignedPackage(manifest, 7));
  });

  // Zeroed CRC fields in every directory record: the content no longer proves itself, so it must not open.
  test('a package whose CRC fields are zeroed does not open as verified', async () => {
    const built = await first();
    const copy = built.buffer.slice();
    const v = new DataView(copy.buffer, copy.byteOffset, copy.byteLength);
    const count = v.getUint16(copy.length - 22 + 10, true);
    let at = v.getUint32(copy.length - 22 + 16, true);
    for (let i = 0; i < count; i += 1) {
      v.setUint32(at + 16, 0, true);
      at += 46 + v.getUint16(at + 28, true) + v.getUint16(at + 30, true) + v.getUint16(at + 32, true);
    }
    await assert.rejects(mine.inspect(copy, WORKBOOK_OPTIONS), { message: /^Damaged ZIP entry \(checksum mismatch\): / });
  });
});

describe('content normalisation', () => {
  const cases: [unknown, string | Record<string, unknown>][] = [
    [{ a: 1 }, { a: 1, schema: 'tavro.calculate.workbook', formatVersion: 1 }],
    [{ formatVersion: null, a: 1 }, { formatVersion: 1, a: 1, schema: 'tavro.calculate.workbook' }],
    [{ formatVersion: '' }, { formatVersion: 1, schema: 'tavro.calculate.workbook' }],
    [[], 'Tavro Calculate project content is invalid.'],
    [{ schema: 'other' }, 'Unsupported Tavro Calculate content schema.'],
    [{ formatVersion: 1.5 }, 'Invalid Tavro Calculate project version.'],
    [{ formatVersion: 0 }, 'Invalid Tavro Calculate project version.'],
  ];
  for (const [input, expected] of cases) {
    test(`migrate ${JSON.stringify(input)}`, () => {
      if (typeof expected === 'string') assert.throws(() => migrate('calculate', input), { message: expected });
      else {
        const result = migrate('calculate', input);
        assert.deepEqual(result.content, expected);
        assert.deepEqual(Object.keys(result.content), Object.keys(expected));
        assert.equal(result.migrated, false);
      }
    });
  }
});

describe('through the desktop host bridge', () => {
  // Answers the three evidence commands the way the host does, recording what was asked.
  function fakeHost() {
    const identity = keyFrom('44'.repeat(32));
    const calls: { command: string; args: Record<string, unknown> }[] = [];
    const handler = {
      postMessage: async (message: unknown) => {
        const { command, args } = message as { command: string; args: Record<string, unknown> };
        calls.push({ command, args });
        if (command === 'evidence_identity') {
          if (args['signerId'] !== null && args['signerId'] !== identity.signerId) throw new Error('The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX to continue.');
          return { signerId: identity.signerId, publicSpki: identity.publicSpki };
        }
        if (command === 'evidence_sign') return identity.sign(String(args['payload']));
        if (command === 'evidence_verify') return verifyStrict(globalThis.crypto.subtle, String(args['publicKey']), String(args['signature']), String(args['payload']));
        throw new Error(`unknown command ${command}`);
      },
    };
    return { handler, calls, identity };
  }

  test('a package sealed by the host verifies in the editor without the host, and one changed byte is refused', async () => {
    const host = fakeHost();
    const viaHost = createPackageBrowser(core, hostSigning(host.handler));
    const built = await viaHost.build(workbook(3), { ...WORKBOOK_OPTIONS, studentOwnerMode: 'required', studentOwner: student });
    assert.equal(built.verification.status, 'verified');
    assert.deepEqual([...new Set(host.calls.map((c) => c.command))], ['evidence_identity', 'evidence_sign', 'evidence_verify']);
    assert.deepEqual(host.calls[0]?.args, { signerId: null });
    assert.deepEqual(Object.keys(host.calls[1]?.args ?? {}), ['signerId', 'payload']);
    // The browser-side verifier (WebCrypto, strict) agrees with the host's seal.
    assert.equal((await mine.inspect(built.buffer, WORKBOOK_OPTIONS)).verification.status, 'verified');
    const changed = await rewrite(built.buffer, 'creation-evidence.json', (t) => t.replace('"Ana Marija"', '"Ana Marijb"'));
    await assert.rejects(viaHost.inspect(changed, WORKBOOK_OPTIONS), { message: 'Tavro Calculate Creation Evidence hash does not match the package.' });
    // The owner's signer id is asked for on the next save.
    await viaHost.build(workbook(4), { ...WORKBOOK_OPTIONS, previousBytes: built.buffer, studentOwnerMode: 'required' });
    assert.deepEqual(host.calls.filter((c) => c.command === 'evidence_identity').at(-1)?.args, { signerId: host.identity.signerId });
  });
});
