import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openResultDocumentText } from '../../src/platform/open-result';

describe('open result document', () => {
  test('text is passed on untouched; a record becomes text; a package has none', () => {
    const text = '{"sheets":[{"name":"A","cells":[]}]}';
    const cases: [object, string | null][] = [
      [{ dataText: text, data: { ignored: true } }, text],
      [{ data: { sheets: [] } }, '{"sheets":[]}'],
      [{ packageBase64: 'UEs=' }, null],
      [{ dataText: 7 }, null],
      [{ data: null }, null],
    ];
    for (const [result, expected] of cases) assert.equal(openResultDocumentText(result), expected);
  });
});
