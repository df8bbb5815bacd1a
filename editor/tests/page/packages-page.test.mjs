// @ts-check
// Packages in Chromium without a host: WebCrypto Ed25519 browser identity, DecompressionStream
// reading, and signatures that agree with the host and Node.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { crc32, deflateRawSync } from 'node:zlib';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;
// Shared with the host's and Node's tests: seed 0x33 * 32 over this payload.
const INTEROP = {
  payload: '{"createdAt":"2024-03-01T08:00:00.000Z","events":[],"label":"čćž €","version":1}',
  signature: 'FHN2/0n8PYRe27gwLElrrlVyKucT8xM4WGppcsnELGR8PUwrsxbvD8iq7DLFEki9h2pFI7dZd8TFmQvsMtGBAA==',
  publicKey: '-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAF8t5+ytBIPKx7GXkGY1uCLKOgT/rAeSkAIObheGAgM4=\n-----END PUBLIC KEY-----\n',
  pkcs8Base64: 'MC4CAQAwBQYDK2VwBCIEIDMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMzMz',
};

const suite = usePageSuite([]);

async function openPage() {
  const recorded = await openRecordedPage(suite.context());
  await recorded.page.goto(suite.url());
  await recorded.page.waitForFunction(() => 'TavroStudyPackageBrowser' in window, null, { timeout: TIMEOUT });
  return recorded;
}

describe('packages in the browser', () => {
  test('a package written with the browser identity inspects as verified; one changed byte does not', async () => {
    const { page, errors } = await openPage();
    const result = await page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      const browserService = w.TavroStudyPackageBrowser;
      const options = browserService.WORKBOOK_OPTIONS;
      const content = { schema: 'tavro.calculate.workbook', title: 'Test', sheets: [{ name: 'Sheet1', cells: { '0:0': 41 } }] };
      const built = await browserService.build(content, { ...options, studentOwnerMode: 'required', studentOwner: { firstName: 'Ana', lastName: 'Kovač' } });
      const again = await browserService.inspect(built.buffer, options);
      const resaved = await browserService.build({ ...content, title: 'Test 2' }, { ...options, previousBytes: built.buffer, studentOwnerMode: 'required' });

      // One byte of workbook.json: 41 -> 42.
      const bytes = built.buffer.slice();
      const needle = new TextEncoder().encode('"0:0": 41');
      let at = -1;
      for (let i = 0; i + needle.length <= bytes.length && at < 0; i += 1) {
        if (needle.every((b, j) => bytes[i + j] === b)) at = i;
      }
      bytes[at + needle.length - 1] = 0x32;
      const tampered = await browserService.inspect(bytes, options).then(() => 'opened', (/** @type {Error} */ error) => error.message);

      const stored = await new Promise((resolve, reject) => {
        const request = indexedDB.open('tavro-evidence');
        request.onsuccess = () => {
          const get = request.result.transaction('identity').objectStore('identity').get('tavro-study-evidence-web-identity-v1');
          get.onsuccess = () => resolve(get.result);
          get.onerror = () => reject(get.error);
        };
        request.onerror = () => reject(request.error);
      });
      const meta = JSON.parse(localStorage.getItem('tavro-study-evidence-web-identity-v1') ?? '{}');
      return {
        status: built.verification.status,
        again: again.verification.status,
        resaved: resaved.verification.status,
        resavedEvents: resaved.authorship.events.map((/** @type {any} */ e) => e.type),
        signer: built.authorship.integrity.signerId === /** @type {any} */ (stored).signerId,
        extractable: /** @type {any} */ (stored).privateKey.extractable,
        jwkInStorage: 'privateJwk' in meta,
        tampered,
      };
    });
    assert.deepEqual(result, {
      status: 'verified',
      again: 'verified',
      resaved: 'verified',
      resavedEvents: ['student-owner-locked', 'create-and-save', 'content-modified', 'save'],
      signer: true,
      extractable: false,
      jwkInStorage: false,
      // The stored entry's checksum no longer matches: refused before its content is read.
      tampered: 'Damaged ZIP entry (checksum mismatch): workbook.json',
    });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Deflate entries are read with DecompressionStream', async () => {
    const { page } = await openPage();
    const text = 'Deflated text, čćž. '.repeat(200);
    const body = deflateRawSync(Buffer.from(text, 'utf8')).toString('base64');
    const read = await page.evaluate(
      async ({ body64, size, crc }) => {
        const core = /** @type {any} */ (window).TavroPackageCore;
        const compressed = Uint8Array.from(atob(body64), (c) => c.charCodeAt(0));
        const archive = core.buildHybrid([{ name: 'big.txt', compressedData: compressed, method: 8, size, crc32: crc }]);
        const session = await core.open(archive);
        return { text: await session.text('big.txt'), frozen: Object.isFrozen(core) && Object.isFrozen(session) };
      },
      { body64: body, size: Buffer.byteLength(text), crc: crc32(Buffer.from(text, 'utf8')) },
    );
    assert.deepEqual(read, { text, frozen: true });
    await page.close();
  });

  test('the shared signature vector: Chromium signs the same bytes and verifies the host signature strictly', async () => {
    const { page } = await openPage();
    const out = await page.evaluate(async (v) => {
      const service = /** @type {any} */ (window).TavroStudyPackageBrowser;
      const der = Uint8Array.from(atob(v.pkcs8Base64), (c) => c.charCodeAt(0));
      const key = await crypto.subtle.importKey('pkcs8', der, { name: 'Ed25519' }, false, ['sign']);
      const signature = new Uint8Array(await crypto.subtle.sign({ name: 'Ed25519' }, key, new TextEncoder().encode(v.payload)));
      const mine = btoa(String.fromCharCode(...signature));
      // verify() takes a record; build the one whose canonical text is the payload.
      const record = { ...JSON.parse(v.payload), integrity: { algorithm: 'ed25519', signature: v.signature, publicKey: v.publicKey, signerId: 'x' } };
      const forged = { ...record, integrity: { ...record.integrity, publicKey: '-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n-----END PUBLIC KEY-----\n', signature: btoa(String.fromCharCode(1, ...new Array(63).fill(0))) } };
      return { mine, verified: (await service.verify(record)).status, forged: (await service.verify(forged)).status };
    }, INTEROP);
    assert.deepEqual(out, { mine: INTEROP.signature, verified: 'verified', forged: 'modified' });
    await page.close();
  });
});
