import assert from 'node:assert/strict';
import { createPrivateKey, createPublicKey, sign as nodeSign } from 'node:crypto';
import { describe, test } from 'node:test';
import { buildPackage, workbookText } from '../../../src/export/save-jobs';
import { remoteSigning, signingResponder, type SigningQuestion } from '../../../src/export/signing-bridge';
import { encodeBase64 } from '../../../src/packages/base64';
import { verifyStrict } from '../../../src/packages/ed25519-strict';
import { signerIdOf } from '../../../src/packages/evidence-record';
import type { EvidenceSigning } from '../../../src/packages/evidence-signing';
import { createPackageBrowser, WORKBOOK_OPTIONS } from '../../../src/packages/native-package';
import { createPackageCore } from '../../../src/packages/package-core';
import { base64Bytes } from '../../../src/platform/base64-chunks';

function computer(seedHex: string): EvidenceSigning {
  const key = createPrivateKey({ key: Buffer.from(`302e020100300506032b657004220420${seedHex}`, 'hex'), format: 'der', type: 'pkcs8' });
  const publicSpki = createPublicKey(key).export({ format: 'pem', type: 'spki' }).toString();
  const identity = {
    signerId: signerIdOf(publicSpki),
    publicSpki,
    sign: async (payload: string) => encodeBase64(nodeSign(null, Buffer.from(payload, 'utf8'), key)),
  };
  return {
    identity: async (signerId) => {
      if (signerId !== null && signerId !== identity.signerId) throw new Error('The original signing key is required.');
      return identity;
    },
    check: (pem, sig, payload) => verifyStrict(globalThis.crypto.subtle, pem, sig, payload),
  };
}

// The worker's signing wired to the page's answers through asynchronous messages, as between
// the two threads; `refuse` makes the page refuse one kind of question.
function wired(page: EvidenceSigning, refuse?: SigningQuestion['op']) {
  const respond = signingResponder(page);
  const asked: string[] = [];
  const bridge = remoteSigning(7, (question) => {
    asked.push(question.op);
    setTimeout(() => {
      const answer = refuse === question.op ? Promise.reject(new Error('The host refused to sign.')) : respond(question.op, question.args);
      answer.then(
        (value) => bridge.answer({ id: 7, kind: 'sign-reply', seq: question.seq, ok: true, value }),
        (error: Error) => bridge.answer({ id: 7, kind: 'sign-reply', seq: question.seq, ok: false, error: error.message }),
      );
    }, 0);
  });
  return { signing: bridge.signing, asked };
}

const book = (value: number) => ({ schema: 'tavro.calculate.workbook', title: 'Marks', sheets: [{ name: 'Sheet1', cells: [[0, 0, { v: value }]] }] });
const student = { firstName: 'Ana', lastName: 'Horvat' };

describe('the heavy steps of a save, away from the page', () => {
  test('a package signed through the bridge verifies on the page and chains onto its previous version', async () => {
    const page = computer('11'.repeat(32));
    const reader = createPackageBrowser(createPackageCore(), page);
    const first = wired(page);
    const built = await buildPackage(book(1), { ...WORKBOOK_OPTIONS, previousBytes: null, title: 'Marks', studentOwnerMode: 'required', studentOwner: student, eventType: 'create-and-save' }, first.signing);
    assert.deepEqual(base64Bytes(built.base64), built.buffer);
    assert.ok(first.asked.includes('identity') && first.asked.includes('sign') && first.asked.includes('check'));
    const opened = await reader.inspect(built.buffer, WORKBOOK_OPTIONS);
    assert.equal(opened.verification.status, 'verified');
    assert.equal((opened.content['sheets'] as Array<{ cells: unknown[] }>)[0]?.cells.length, 1);

    // The previous package may come as a Blob (as the page hands it on).
    const again = await buildPackage(
      book(2),
      { ...WORKBOOK_OPTIONS, previousBytes: null, previousBlob: new Blob([built.buffer as BlobPart]), title: 'Marks', studentOwnerMode: 'required', studentOwner: null, eventType: 'save' },
      wired(page).signing,
    );
    const reopened = await reader.inspect(again.buffer, WORKBOOK_OPTIONS);
    assert.equal(reopened.verification.status, 'verified');
    const types = (reopened.authorship.events as Array<{ type: string }>).map((e) => e.type);
    assert.deepEqual(types, ['student-owner-locked', 'create-and-save', 'content-modified', 'save']);
  });

  test("the page's refusals reach the save as its errors", async () => {
    const page = computer('11'.repeat(32));
    const request = { ...WORKBOOK_OPTIONS, previousBytes: null, title: 'Marks', studentOwnerMode: 'required' as const, studentOwner: student, eventType: 'create-and-save' };
    await assert.rejects(buildPackage(book(1), request, wired(page, 'sign').signing), /The host refused to sign\./);
    // Another computer's package cannot be signed again here.
    const theirs = await buildPackage(book(1), request, wired(computer('22'.repeat(32))).signing);
    await assert.rejects(
      buildPackage(book(2), { ...request, previousBytes: theirs.buffer, studentOwner: null, eventType: 'save' }, wired(page).signing),
      /original signing key|locked/,
    );
  });

  test('the XLSX text carries the document and says what the copy would lose', () => {
    const plain = workbookText(book(1));
    assert.deepEqual(JSON.parse(plain.text), book(1));
    assert.equal(plain.xlsxLoses, false);
    const commented = { ...book(1), sheets: [{ ...book(1).sheets[0], comments: [{ row: 0, col: 0, text: 'Check' }] }] };
    assert.equal(workbookText(commented).xlsxLoses, true);
  });
});
