import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { xlsxWouldLose } from '../../../src/platform/xlsx-limits';

const sheet = (extra: Record<string, unknown> = {}, cells: unknown[] = []) => ({ name: 'S', cells, ...extra });

describe('XLSX limitation test', () => {
  test('what an XLSX copy would lose', () => {
    const cases: Array<[string, unknown, boolean]> = [
      ['plain values', { sheets: [sheet({}, [[0, 0, { v: 1 }]])] }, false],
      ['bold and a fill colour', { sheets: [sheet({}, [[0, 0, { v: 1, s: { bold: true, fillColor: '#ff0000' } }]])] }, false],
      ['a style key with a null value', { sheets: [sheet({}, [[0, 0, { v: 1, s: { underline: null } }]])] }, false],
      // The export keeps fonts, borders, alignment, currency, merges, sizes, panes, hidden sheets and names.
      ['underline and a border', { sheets: [sheet({}, [[0, 0, { v: 1, s: { underline: true, borderTop: '#000000' } }]])] }, false],
      ['currency format', { sheets: [sheet({}, [[0, 0, { v: 1, s: { numFormat: 'currency' } }]])] }, false],
      ['a fraction format', { sheets: [sheet({}, [[0, 0, { v: 1, s: { numFormat: 'fraction' } }]])] }, true],
      ['a gradient fill', { sheets: [sheet({}, [[0, 0, { v: 1, s: { fillGradient: { stops: [] } } }]])] }, true],
      ['date format', { sheets: [sheet({}, [[0, 0, { v: 1, s: { numFormat: 'date' } }]])] }, false],
      ['one frozen row', { sheets: [sheet({ freeze: { rows: 1, cols: 0 } })] }, false],
      ['no frozen panes', { sheets: [sheet({ freeze: { rows: 0, cols: 0 } })] }, false],
      ['a merge', { sheets: [sheet({ merges: [{ minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }] })] }, false],
      ['a comment', { sheets: [sheet({ comments: [{ id: 'c' }] })] }, true],
      ['empty lists', { sheets: [sheet({ merges: [], comments: [], colWidths: [] })] }, false],
      ['a column width', { sheets: [sheet({ colWidths: [[1, 150]] })] }, false],
      ['a hidden sheet', { sheets: [sheet({ hidden: true })] }, false],
      ['a protected sheet', { sheets: [sheet({ protected: true })] }, true],
      ['an auto filter', { sheets: [sheet({ autoFilter: { range: 'A1:B2' } })] }, true],
      ['a named range', { namedRanges: [{ name: 'x' }], sheets: [sheet()] }, false],
      ['not a workbook', null, false],
    ];
    for (const [name, workbook, wanted] of cases) assert.equal(xlsxWouldLose(workbook), wanted, name);
  });
});
