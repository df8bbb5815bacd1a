import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { compareVersions, evaluateManifest } from '../../../src/suite/versions';

describe('version order', () => {
  const cases: [string, string, -1 | 0 | 1][] = [
    ['v1.10.0', '1.9.9', 1],
    ['1.0', '1.0.0', 0],
    ['1.0.0-beta', '1.0.0', -1],
    ['1.0.0', '1.0.0-rc.1', 1],
    ['1.0.0-alpha', '1.0.0-beta', -1],
    ['1.0.0-beta', '1.0.0-alpha', 1],
    ['1.0.0-alpha.1', '1.0.0-alpha', 1],
    ['1.0.0-beta.2', '1.0.0-beta.11', -1],
    ['1.0.0-1', '1.0.0-alpha', -1],
    ['1.0.0+build.5', '1.0.0', 0],
    ['2.0.0', '10.0.0', -1],
    ['1.0.0-BETA', '1.0.0-beta', 0],
  ];
  for (const [a, b, want] of cases) {
    test(`${a} against ${b}`, () => {
      assert.equal(compareVersions(a, b), want);
      assert.equal(compareVersions(b, a), want === 0 ? 0 : -want);
    });
  }

  test('an update manifest offers only a greater version', () => {
    const current = { appId: 'tavro-calculate', product: 'calculate', version: '1.0.0' };
    assert.equal(evaluateManifest({ apps: { calculate: '1.0.1' } }, current).updateAvailable, true);
    assert.equal(evaluateManifest({ apps: { 'tavro-calculate': '1.0.0-rc.2' } }, current).updateAvailable, false);
    assert.equal(evaluateManifest({}, current).availableVersion, null);
    assert.equal(evaluateManifest(null, current).channel, 'stable');
  });
});
