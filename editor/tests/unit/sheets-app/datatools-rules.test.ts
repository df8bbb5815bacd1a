import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { borderPatches, edgesForAction, readBorder, DEFAULT_BORDER } from '../../../src/sheets-app/features/lines/borders';
import { clickTab, dropIndex, settleGroup, sheetNameProblem, singleGroup } from '../../../src/sheets-app/features/sheets/sheet-group';
import { choiceOf, criterionFor } from '../../../src/sheets-app/features/sort-filter/criteria';
import { tableProblem, type TableSurroundings } from '../../../src/sheets-app/features/tables/table-checks';

const R = (minRow: number, maxRow: number, minCol: number, maxCol: number) => ({ minRow, maxRow, minCol, maxCol });

describe('border patches', () => {
  test('each action touches exactly the edges it names, one rectangle per side', () => {
    const range = R(1, 3, 1, 2);
    const cases: [Parameters<typeof edgesForAction>[0], string[]][] = [
      ['top', ['borderTop 1:1 1:2']],
      ['outside', ['borderTop 1:1 1:2', 'borderBottom 3:3 1:2', 'borderLeft 1:3 1:1', 'borderRight 1:3 2:2']],
      ['inside', ['borderTop 2:3 1:2', 'borderBottom 1:2 1:2', 'borderLeft 1:3 2:2', 'borderRight 1:3 1:1']],
    ];
    for (const [action, expected] of cases) {
      const got = borderPatches(range, edgesForAction(action)).map(
        (p) => `${Object.keys(p.patch)[0]} ${p.range.minRow}:${p.range.maxRow} ${p.range.minCol}:${p.range.maxCol}`,
      );
      assert.deepEqual(got, expected, action);
    }
    assert.equal(borderPatches(range, edgesForAction('all')).length, 8);
    for (const patch of borderPatches(range, edgesForAction('none'))) assert.equal(Object.values(patch.patch)[0], null);
  });

  test('a single cell has no inside edges and an old colour text reads as a solid line', () => {
    assert.deepEqual(borderPatches(R(4, 4, 4, 4), edgesForAction('inside')), []);
    assert.deepEqual(readBorder('#AA0000'), { color: '#aa0000', width: 1, style: 'solid' });
    assert.deepEqual(readBorder({ width: 9, style: 'wavy' }), { color: DEFAULT_BORDER.color, width: 4, style: 'solid' });
    assert.equal(readBorder('red'), null);
  });
});

describe('sheet tabs', () => {
  const visible = ['a', 'b', 'c', 'd'];
  test('Ctrl+click on two tabs groups three sheets; a plain click ungroups', () => {
    let state = { group: singleGroup('a'), active: 'a' };
    state = clickTab(state.group, visible, state.active, 'b', { shift: false, ctrl: true });
    state = clickTab(state.group, visible, state.active, 'd', { shift: false, ctrl: true });
    assert.deepEqual(state.group.members, ['a', 'b', 'd']);
    assert.equal(state.active, 'd');
    const toggled = clickTab(state.group, visible, state.active, 'b', { shift: false, ctrl: true });
    assert.deepEqual(toggled.group.members, ['a', 'd']);
    state = clickTab(state.group, visible, state.active, 'c', { shift: false, ctrl: false });
    assert.deepEqual(state.group.members, ['c']);
  });

  test('Shift+click takes the visible sheets from the anchor; hidden sheets never join', () => {
    const shifted = clickTab(singleGroup('b'), visible, 'b', 'd', { shift: true, ctrl: false });
    assert.deepEqual(shifted.group.members, ['b', 'c', 'd']);
    assert.deepEqual(settleGroup(shifted.group, ['b', 'd'], 'd').members, ['b', 'd']);
  });

  test('a dropped tab lands where the mark was, counted before it was taken out', () => {
    const order = ['s1', 's2', 's3', 's4'];
    assert.equal(dropIndex(order, 's1', 3), 2); // before s4
    assert.equal(dropIndex(order, 's4', 0), 0);
    assert.equal(dropIndex(order, 's2', 4), 3); // to the end
  });

  test('sheet names: empty, forbidden characters and another sheet in other letter case', () => {
    assert.equal(sheetNameProblem('  ', []), 'empty');
    assert.equal(sheetNameProblem('Q1:Q2', []), 'characters');
    assert.equal(sheetNameProblem('x'.repeat(32), []), 'characters');
    assert.equal(sheetNameProblem('DATA', ['Data']), 'duplicate');
    assert.equal(sheetNameProblem('Šuma', ['Suma']), null);
  });
});

describe('filter panel criteria', () => {
  test('each choice makes its criterion and shows again as the same choice', () => {
    const input = { value: '12.5', color: '#FF0000', allowed: ['string:a'], total: 3 };
    const cases: [Parameters<typeof criterionFor>[0], unknown][] = [
      ['values', { type: 'values', allowed: ['string:a'] }],
      ['greater', { type: 'condition', operator: 'greater', value: 12.5 }],
      ['topPercent', { type: 'top10', top: true, percent: true, value: 12.5 }],
      ['bottom', { type: 'top10', top: false, percent: false, value: 12 }],
      ['aboveAverage', { type: 'dynamic', dynamicType: 'aboveAverage' }],
      ['date:Q1', { type: 'dynamic', dynamicType: 'Q1' }],
      ['fill', { type: 'color', colorType: 'fill', color: '#ff0000' }],
    ];
    for (const [choice, expected] of cases) {
      const criterion = criterionFor(choice, input);
      assert.deepEqual(criterion, expected, choice);
      assert.equal(choiceOf(criterion).choice, choice);
    }
  });

  test('all values checked removes the criterion; percent is capped and items floored', () => {
    assert.equal(criterionFor('values', { value: '', color: '', allowed: ['a', 'b'], total: 2 }), null);
    assert.deepEqual(criterionFor('topPercent', { value: '250', color: '', allowed: [], total: 0 }), { type: 'top10', top: true, percent: true, value: 100 });
    assert.deepEqual(criterionFor('contains', { value: '007', color: '', allowed: [], total: 0 }), { type: 'condition', operator: 'contains', value: 7 });
  });
});

describe('table checks', () => {
  const around: TableSurroundings = { otherNames: ['Sales'], otherTables: [R(20, 25, 0, 3)], structured: [R(40, 40, 0, 1)], lastUsedRow: 50, headerHasFormula: false };
  const request = { range: R(0, 5, 0, 2), name: 'Marks', hasHeaders: true, showTotals: false, editing: false };
  test('the checks answer in their order', () => {
    const cases: [Partial<typeof request>, Partial<TableSurroundings>, string | null][] = [
      [{}, {}, null],
      [{ range: R(0, 0, 0, 2) }, {}, 'rows'],
      [{ range: R(0, 0, 0, 2), hasHeaders: false }, {}, null],
      [{ range: R(0, 99999, 0, 1) }, {}, 'size'],
      [{ name: '2024 Sales' }, {}, 'name'],
      [{ name: 'sales' }, {}, 'duplicate'],
      [{ range: R(1048570, 1048575, 0, 1), showTotals: true }, {}, 'room'],
      [{ range: R(10, 19, 0, 2), showTotals: true }, {}, 'overlap'],
      [{ range: R(38, 44, 1, 2) }, {}, 'structured'],
      [{}, { headerHasFormula: true }, 'headerFormula'],
      [{ hasHeaders: false }, { headerHasFormula: true }, null],
    ];
    for (const [change, surround, expected] of cases) {
      assert.equal(tableProblem({ ...request, ...change }, { ...around, ...surround }), expected, JSON.stringify(change));
    }
  });
});
