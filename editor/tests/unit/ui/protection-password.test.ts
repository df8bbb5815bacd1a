import assert from 'node:assert/strict';
import { createHash, pbkdf2Sync, webcrypto } from 'node:crypto';
import { describe, test } from 'node:test';
import {
  checkSheetPassword,
  hashSheetPassword,
  legacyXlsxVerifier,
  PBKDF2_ALGORITHM,
  PBKDF2_ITERATIONS,
  pbkdf2Sha256,
} from '../../../src/ui/kit/protection-password';

const SALT = Uint8Array.from({ length: 16 }, (_, i) => i * 7);

describe('sheet protection passwords', () => {
  test('the bundled derivation equals WebCrypto and an independent PBKDF2', async () => {
    for (const [password, iterations] of [['secret', 1], ['pässwörd ✓', 2], ['x'.repeat(100), 1000]] as const) {
      const expected = pbkdf2Sync(Buffer.from(password, 'utf8'), SALT, iterations, 32, 'sha256').toString('hex');
      const bundled = Buffer.from(await pbkdf2Sha256(password, SALT, iterations, { subtle: null })).toString('hex');
      const platform = Buffer.from(await pbkdf2Sha256(password, SALT, iterations, { subtle: webcrypto.subtle as SubtleCrypto })).toString('hex');
      assert.equal(bundled, expected, `bundled ${password.slice(0, 10)} × ${iterations}`);
      assert.equal(platform, expected, `platform ${password.slice(0, 10)} × ${iterations}`);
    }
  });

  test('new hashes are salted, iterated and carry their parameters', async () => {
    const a = await hashSheetPassword('secret');
    const b = await hashSheetPassword('secret');
    assert.equal(a.passwordAlgorithm, PBKDF2_ALGORITHM);
    assert.equal(a.passwordIterations, PBKDF2_ITERATIONS);
    assert.match(a.passwordSalt ?? '', /^[0-9a-f]{32}$/);
    assert.notEqual(a.passwordHash, b.passwordHash, 'two protections of one password differ by their salt');
    assert.deepEqual(await hashSheetPassword(''), {});
    assert.equal(await checkSheetPassword('secret', a), 'match');
    assert.equal(await checkSheetPassword('Secret', a), 'mismatch');
    // Made in a page without WebCrypto, checked in one with it, and back.
    const bundled = await hashSheetPassword('secret', { subtle: null, iterations: 500 });
    assert.equal(await checkSheetPassword('secret', bundled), 'match');
    assert.equal(await checkSheetPassword('secret', { ...bundled, passwordIterations: 501 }), 'mismatch');
  });

  test('older stored forms still verify', async () => {
    const sha = createHash('sha256').update('secret', 'utf8').digest('hex');
    const cases: [string, object, string][] = [
      ['secret', { passwordHash: sha }, 'match'],
      ['secret', { passwordHash: sha.toUpperCase() }, 'match'],
      ['other', { passwordHash: sha }, 'mismatch'],
      // Early files kept the Base64 of the password.
      ['geheim', { passwordHash: Buffer.from('geheim', 'utf8').toString('base64') }, 'match'],
      ['šifra', { passwordHash: Buffer.from('šifra', 'utf8').toString('base64') }, 'match'],
      ['sifra', { passwordHash: Buffer.from('šifra', 'utf8').toString('base64') }, 'mismatch'],
      // The Office Open XML verifier of "password" is 83AF.
      ['password', { xlsxPasswordHash: '83AF' }, 'match'],
      ['password', { xlsxPasswordHash: '83af' }, 'match'],
      ['Password', { xlsxPasswordHash: '83AF' }, 'mismatch'],
      ['x', { xlsxAdvancedPassword: { hashValue: 'abc' } }, 'advanced'],
      ['', {}, 'none'],
      // A file naming absurd parameters is refused, not run for hours.
      ['secret', { passwordAlgorithm: PBKDF2_ALGORITHM, passwordHash: sha, passwordSalt: '00', passwordIterations: 1e12 }, 'mismatch'],
      ['secret', { passwordAlgorithm: PBKDF2_ALGORITHM, passwordHash: sha, passwordSalt: 'zz', passwordIterations: 10 }, 'mismatch'],
    ];
    for (const [password, stored, expected] of cases) {
      assert.equal(await checkSheetPassword(password, stored), expected, `${password} / ${JSON.stringify(stored)}`);
    }
    assert.equal(legacyXlsxVerifier(''), 'CE4B');
  });
});
