import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { describe, test } from 'node:test';
import { protectionPasswordHash, verifyProtectionPassword } from '../../../src/ui/kit/password-hash';

const reference = (text: string) => createHash('sha256').update(Buffer.from(text, 'utf8')).digest('hex');
const PASSWORDS = ['abc', 'secret', 'pässwörd', 'лозинка', '😀 emoji', 'x'.repeat(1000), ' leading space', 'a\u0000b'];

describe('protection password hash', () => {
  test('platform digest and bundled SHA-256 agree with a reference', async () => {
    assert.equal(await protectionPasswordHash('abc'), 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
    for (const password of PASSWORDS) {
      const expected = reference(password);
      assert.equal(await protectionPasswordHash(password), expected, `platform: ${password.slice(0, 20)}`);
      assert.equal(await protectionPasswordHash(password, { digest: null }), expected, `bundled: ${password.slice(0, 20)}`);
      const refusing = async () => {
        throw new DOMException('insecure', 'NotSupportedError');
      };
      assert.equal(await protectionPasswordHash(password, { digest: refusing }), expected, `refused digest: ${password.slice(0, 20)}`);
    }
  });

  test('never a short checksum: every hash is 64 hexadecimal digits', async () => {
    for (const password of PASSWORDS) assert.match(await protectionPasswordHash(password, { digest: null }), /^[0-9a-f]{64}$/);
  });

  test('empty password, non-text input and salting', async () => {
    assert.equal(await protectionPasswordHash(''), '');
    assert.equal(await protectionPasswordHash(undefined), '');
    assert.equal(await protectionPasswordHash('pw', { salt: 'NaCl' }), reference('NaClpw'));
    assert.equal(await protectionPasswordHash('pw', { salt: 'NaCl', digest: null }), reference('NaClpw'));
    assert.notEqual(await protectionPasswordHash('pw', { salt: 'NaCl' }), await protectionPasswordHash('pw'));
  });

  test('verification', async () => {
    const stored = reference('secret');
    const cases: [string, string, boolean][] = [
      ['', '', true],
      ['x', '', false],
      ['secret', stored, true],
      ['secret', stored.toUpperCase(), true],
      ['Secret', stored, false],
      ['', stored, false],
      ['secret', 'fallback-1a2b3c4d', false],
      ['secret', stored.slice(0, 63), false],
    ];
    for (const [password, hash, expected] of cases) assert.equal(await verifyProtectionPassword(password, hash), expected, `${password} / ${hash}`);
    assert.equal(await verifyProtectionPassword('secret', stored, { digest: null }), true);
  });
});
