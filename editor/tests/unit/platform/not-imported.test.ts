import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { notImportedSentence } from '../../../src/platform/not-imported';

describe('not imported sentence', () => {
  test('counts by kind in each language', () => {
    const cases: Array<[unknown, string, string | null]> = [
      [{ charts: 3, pivotTables: 1 }, 'en', '3 charts and 1 pivot table were not imported.'],
      [{ comments: 1 }, 'en', '1 comment was not imported.'],
      [{ pictures: 2, charts: 1, comments: 5 }, 'en', '1 chart, 2 pictures and 5 comments were not imported.'],
      [{ charts: 2, tables: 5 }, 'hr', '2 grafikona i 5 tablica nisu uvezeni.'],
      [{ charts: 2 }, 'sl', '2 grafikona niso bili uvoženi.'],
      // Unknown kinds, odd counts and no record say nothing.
      [{ rockets: 2, charts: -1, tables: 1.5, pictures: '3' }, 'en', null],
      [null, 'en', null],
      [{ charts: 1 }, 'de', '1 chart was not imported.'],
    ];
    for (const [counts, language, expected] of cases) {
      assert.equal(notImportedSentence(counts, language), expected, JSON.stringify(counts) + language);
    }
  });
});
