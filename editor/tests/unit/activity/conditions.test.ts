import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { formatA1, parseA1, parseRange } from '../../../src/activity/validation/a1';
import { equalValue, normalizeFormula } from '../../../src/activity/validation/compare';
import { conditionCells, mutationRelevant, validateCondition, type ConditionBridge } from '../../../src/activity/validation/conditions';
import { styleMatch } from '../../../src/activity/validation/style-match';
import { createActivityBridge } from '../../../src/sheets-app/activity/bridge';
import type { DocumentFlows } from '../../../src/sheets-app/session/document-flows';
import { useSessions } from '../sheets-app/session-support';

const sessions = useSessions();

// The editor's real bridge over a real session; loading files is not part of these checks.
function bridgeOver(cells: [string, number, number, unknown][], sheets = ['Data']): ConditionBridge {
  const session = sessions.newSession({
    sheets: sheets.map((name, i) => ({ id: `s${i + 1}`, name, cells: [] })),
  });
  for (const [sheet, row, col, raw] of cells) {
    const id = session.model.sheetIds().find((s) => session.model.sheetById(s)?.['name'] === sheet) ?? '';
    session.model.setRaw(id, row, col, raw as string | number);
  }
  const flows = {} as DocumentFlows;
  return createActivityBridge(session, flows, 'test');
}

describe('condition language', () => {
  test('A1 addresses and ranges', () => {
    assert.deepEqual(parseA1(' $b$2 '), { row: 1, col: 1 });
    assert.deepEqual(parseA1('AA10'), { row: 9, col: 26 });
    assert.equal(parseA1('A0'), null);
    assert.equal(parseA1('1A'), null);
    assert.equal(formatA1(9, 26), 'AA10');
    assert.deepEqual(parseRange('C3:A1'), { minRow: 0, maxRow: 2, minCol: 0, maxCol: 2 });
    assert.deepEqual(parseRange('B2'), { minRow: 1, maxRow: 1, minCol: 1, maxCol: 1 });
  });

  test('formula normalisation keeps string literals', () => {
    const cases: [string, string, boolean, object?][] = [
      ['=sum( d2 : d5 )', '=SUM(D2:D5)', true],
      ['=SUM(D5:D2)', '=SUM(D2:D5)', false],
      ['=IF(A1;1;2)', '=IF(A1,1,2)', true],
      ['=IF(A1;1;2)', '=IF(A1,1,2)', false, { separatorInsensitive: false }],
      ['=D2*$H$2', '=D2*H2', false],
      ['=D2*$H$2', '=D2*H2', true, { ignoreAbsoluteMarkers: true }],
      ['="Ab c"', '="ab c"', false],
      ['="say ""Hi"""', '="say ""Hi"""', true],
    ];
    for (const [a, b, same, options] of cases) assert.equal(normalizeFormula(a, options) === normalizeFormula(b, options), same, `${a} ~ ${b}`);
  });

  test('values: decimal numerals, a small relative tolerance by default, texts without case', () => {
    const cases: [unknown, unknown, boolean, object?][] = [
      [0.1 + 0.2, 0.3, true],
      ['16', 16, true],
      ['0x10', 16, false],
      ['1,234', 1.234, false],
      ['3,5', 3.5, true, { decimalComma: true }],
      [3.005, 3, true, { tolerance: 0.01 }],
      [3.1, 3, false, { tolerance: 0.01 }],
      ['  Zagreb ', 'ZAGREB', true],
      ['Zagreb', 'ZAGREB', false, { caseSensitive: true }],
      [true, 'TRUE', true],
      [null, '', true],
      ['abc', 1, false],
    ];
    for (const [a, b, same, options] of cases) assert.equal(equalValue(a, b, options), same, `${String(a)} = ${String(b)}`);
  });

  test('styles after canonical names and forms', () => {
    assert.equal(styleMatch({ fillColor: '#ffcc00' }, { fill: '#FFCC00' }), true);
    assert.equal(styleMatch(undefined, { bold: false }), true);
    assert.equal(styleMatch({}, { fontSize: '11' }), true);
    assert.equal(styleMatch({ bold: true }, { bold: 'false' }), false);
    assert.equal(styleMatch({ numFormat: 'Percent' }, { numberFormat: 'percent' }), true);
  });

  test('each condition type against a real workbook', () => {
    const bridge = bridgeOver(
      [
        ['Data', 0, 0, 2],
        ['Data', 0, 1, 3],
        ['Data', 0, 2, '=A1*B1'],
        ['Data', 1, 0, 'Pula'],
        ['Data', 2, 0, '=sum(a1:b1)'],
      ],
      ['Data', 'Notes'],
    );
    const cases: [object, boolean, string][] = [
      [{ type: 'value', sheet: 'data', cell: 'A1', equals: 2 }, true, ''],
      [{ type: 'value', sheet: 'Data', cell: 'C1', equals: 6 }, false, 'value_mismatch'],
      [{ type: 'value', sheet: 'Data', cell: 'C1', equals: 6, evaluated: true }, true, ''],
      [{ type: 'value', sheet: 'Data', cell: 'A1' }, false, 'missing_expected_value'],
      [{ type: 'formulaResult', sheet: 'Data', cell: 'C1', expected: '6' }, true, ''],
      [{ type: 'result', sheet: 'Data', cell: 'Z9', equals: 0 }, true, ''],
      [{ type: 'formula', sheet: 'Data', cell: 'A3', accept: ['=SUM(A1:B1)'] }, true, ''],
      [{ type: 'formula', sheet: 'Data', cell: 'A3', accept: ['=SUM(B1:A1)'] }, false, 'formula_mismatch'],
      [{ type: 'rangeValues', sheet: 'Data', range: 'A1:B1', expected: [2, 3] }, true, ''],
      [{ type: 'rangeValues', sheet: 'Data', range: 'A5:A5', expected: [''] }, false, 'range_mismatch'],
      [{ type: 'rangeValues', sheet: 'Data', range: 'A1:XFD1048576', expected: [1] }, false, 'invalid_range'],
      [{ type: 'sheetExists', name: 'NOTES' }, true, ''],
      [{ type: 'sheetExists', sheet: 'Missing', exists: false }, true, ''],
      [{ type: 'sheetCount', equals: '2' }, true, ''],
      [{ type: 'sheetCount', equals: 1.5 }, false, 'invalid_sheet_count'],
      [{ type: 'tableExists', sheet: 'Data' }, false, 'table_not_found'],
      [{ type: 'namedRangeExists', name: 'rate' }, false, 'named_range_not_found'],
      [{ type: 'selection', cell: 'A1' }, true, ''],
      [{ type: 'selection', range: 'A1:B2' }, false, 'selection_mismatch'],
      [{ type: 'selection' }, false, 'empty_selection_condition'],
      [{ type: 'all', conditions: [] }, false, 'empty_all_condition'],
      [{ type: 'all', conditions: [{ type: 'value', sheet: 'Data', cell: 'A1', equals: 2 }, { type: 'sheetCount', equals: 3 }] }, false, 'all_failed'],
      [{ type: 'any', conditions: [{ type: 'value', sheet: 'Data', cell: 'A1', equals: 9 }, { type: 'sheetCount', equals: 2 }] }, true, ''],
      [{ type: 'not', condition: { type: 'value', sheet: 'Data', cell: 'A2', equals: 'Rijeka' } }, true, ''],
      [{ type: 'not', condition: {} }, false, 'missing_not_condition'],
      [{}, false, 'missing_condition_type'],
      [{ type: 'pivotExists' }, false, 'unsupported_condition_type'],
    ];
    for (const [condition, ok, reason] of cases) {
      const result = validateCondition(condition, bridge);
      assert.equal(result.ok, ok, JSON.stringify(condition));
      assert.equal(result.reason, reason, JSON.stringify(condition));
    }
  });

  test('the cells a condition looks at, and which changes matter to it', () => {
    const onB2 = { type: 'value', sheet: 'Data', cell: 'B2', equals: 1 };
    assert.deepEqual(conditionCells({ type: 'all', conditions: [onB2, { type: 'rangeValues', range: 'A1:A2' }] }), [
      { sheet: 'Data', row: 1, col: 1 },
      { sheet: '', row: 0, col: 0 },
      { sheet: '', row: 1, col: 0 },
    ]);
    const change = (sheetName: string, range: object | null) => ({ sheetName, activeCell: { row: 0, col: 0 }, range });
    assert.equal(mutationRelevant(onB2, change('Other', { minRow: 0, maxRow: 5, minCol: 0, maxCol: 5 })), false);
    assert.equal(mutationRelevant(onB2, change('data', { minRow: 0, maxRow: 5, minCol: 0, maxCol: 5 })), true);
    assert.equal(mutationRelevant(onB2, change('Data', null)), false);
    assert.equal(mutationRelevant({ type: 'sheetCount', equals: 1 }, change('Other', null)), true);
    // A huge range is tested by containment, never enumerated.
    assert.equal(mutationRelevant({ type: 'rangeValues', sheet: 'Data', range: 'A1:XFD1048576' }, change('Data', { minRow: 900000, maxRow: 900000, minCol: 3, maxCol: 3 })), true);
  });
});
