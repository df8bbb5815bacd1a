// When help is offered, and what a save, an open or the evidence dialog tells the signed-file guide.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fileInfoOf, helpEnabled } from '../../../src/sheets-app/features/help/help-inputs';

describe('help is offered', () => {
  const cases: [query: string, enabled: boolean][] = [
    ['', true],
    ['orvResearch=1', false],
    ['activity=1', false],
    ['activityConfig=a.json', false],
    ['activityDraft=1', false],
    ['activity=1&activityAdmin=1', true],
    ['activityAuthor=1', true],
  ];
  for (const [query, enabled] of cases) test(`?${query}`, () => assert.equal(helpEnabled(new URLSearchParams(query)), enabled));
});

describe('signed-file facts', () => {
  const verified = { status: 'verified', signed: true };
  test('a save result: the manifest names the file, a verified record with its owner makes it signed', () => {
    const result = { path: '/x.tcalc', manifest: { projectId: 'p1', contentSha256: 'aa' }, verification: verified, authorship: { studentOwner: { firstName: 'Ana', lastName: 'Horvat' } } };
    assert.deepEqual(fileInfoOf(result), { projectId: 'p1', contentSha256: 'aa', signed: true });
  });
  test('without an owner, or unverified, the file is not signed', () => {
    assert.equal(fileInfoOf({ manifest: { projectId: 'p1' }, verification: verified, authorship: {} }).signed, false);
    assert.equal(fileInfoOf({ manifest: { projectId: 'p1' }, verification: { status: 'modified' }, authorship: { studentOwner: { fullName: 'Ana Horvat' } } }).signed, false);
  });
  test('the evidence dialog event passes its own facts through, dirty included', () => {
    assert.deepEqual(fileInfoOf({ projectId: 'p1', contentSha256: 'aa', signed: true, dirty: true }), { projectId: 'p1', contentSha256: 'aa', signed: true, dirty: true });
  });
  test('anything else reads as no file', () => {
    assert.deepEqual(fileInfoOf(null), { projectId: '', contentSha256: '', signed: false });
  });
});
