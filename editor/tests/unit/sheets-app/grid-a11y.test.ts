import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { cellLabel, selectionLabel } from '../../../src/sheets-app/grid/grid-a11y';

describe('what the grid announces', () => {
  const cells: [string, string, string | null, string][] = [
    ['B2', '42', null, 'Cell B2. Value 42'],
    ['A1', '', null, 'Cell A1. Value empty'],
    ['C3', '3', '=A1+2', 'Cell C3. Formula =A1+2. Result 3'],
    ['C4', '', '=""', 'Cell C4. Formula ="". Result empty'],
    ['D1', '<b>x</b>', null, 'Cell D1. Value <b>x</b>'],
  ];
  for (const [ref, shown, formula, label] of cells) test(label, () => assert.equal(cellLabel(ref, shown, formula), label));

  test('labels are cut to 320 characters', () => {
    const label = cellLabel('A1', 'x'.repeat(1000), null);
    assert.equal(label.length, 320);
    assert.ok(label.startsWith('Cell A1. Value xxx'));
  });

  test('a selection names up to four ranges and counts the rest', () => {
    assert.equal(selectionLabel(['A1:B2', 'D4'], 'A1'), 'Selection A1:B2, D4. Active cell A1');
    assert.equal(
      selectionLabel(['A1', 'B2', 'C3', 'D4', 'E5', 'F6'], 'F6'),
      'Selection A1, B2, C3, D4. Active cell F6. 6 ranges total',
    );
  });
});
