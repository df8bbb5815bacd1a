import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useWorkbookModels } from './support/workbook-models';

const models = useWorkbookModels();
const { newModel } = models;

describe('formula rewriting through the module', () => {
  test('copy, structure, move and rename operations', () => {
    const cases: [string, string][] = [
      [models.service().shiftFormulaForCopy("=A1+$B$2+C$3+'My Sheet'!$D4", 1, 1), "=B2+$B$2+D$3+'My Sheet'!$D5"],
      [models.service().shiftFormulaForCopy('=SUM(A1:B2)', -1, 0), '=SUM(#REF!:B1)'],
      [models.service().shiftFormulaForCopy('plain A1', 1, 1), 'plain A1'],
      [
        models.service().adjustFormulaForStructure('=SUM(A3:A10)+A5+A4', 'row', 4, 2, false, {
          targetSheetName: 'S',
          formulaSheetName: 'S',
        }),
        '=SUM(A3:A12)+A7+A4',
      ],
      [
        models.service().adjustFormulaForStructure('=SUM(A3:A5)', 'row', 2, 3, true, { targetSheetName: 'S', formulaSheetName: 'S' }),
        '=SUM(#REF!)',
      ],
      [
        models.service().adjustFormulaForMove('=A1+C3', { minRow: 0, maxRow: 1, minCol: 0, maxCol: 1 }, 2, 0, {
          sourceSheetName: 'S',
          formulaSheetName: 'S',
        }),
        '=A3+C3',
      ],
      [
        models.service().adjustMovedFormulaAcrossSheets('=A1+C3', { minRow: 0, maxRow: 1, minCol: 0, maxCol: 1 }, 5, 0, 'S', 'T'),
        '=A6+S!C3',
      ],
      [models.service().renameSheetReferences('=data!A1:B2', 'Data', 'Q1 Data'), "='Q1 Data'!A1:B2"],
      [models.service().renameSheetReferences('=data!A1:B2', 'Data', null), '=#REF!'],
      [models.service().renameSheetReferences('=SUM(data:Other!A1)', 'Data', 'Q1 Data'), "=SUM('Q1 Data:Other'!A1)"],
      [models.service().renameSheetReferences('=SUM(First:Data!B2:C4)', 'Data', null), '=SUM(#REF!)'],
      [models.service().renameTableReferences('=SUM(Sales[Amount])', 'sales', 'Revenue'), '=SUM(Revenue[Amount])'],
      [models.service().renameStructuredColumnReferences('=Sales[Amount]+[@Amount]', 'Sales', 'Amount', 'Net', false), '=Sales[Net]+[@Amount]'],
    ];
    for (const [actual, expected] of cases) assert.equal(actual, expected);
    assert.deepEqual(
      models.service().transposeRangeForMove(
        { minRow: 2, maxRow: 4, minCol: 1, maxCol: 1 },
        { minRow: 2, maxRow: 4, minCol: 1, maxCol: 2 },
        { row: 10, col: 0 },
      ),
      { minRow: 10, maxRow: 10, minCol: 0, maxCol: 2 },
    );
  });
});

describe('structural edits and tables through the model', () => {
  test('inserting and deleting rows rewrites formulas of every sheet', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    const other = model.addSheet('Other');
    model.setRaw(sheet, 9, 1, '=SUM(A1:A9)');
    model.setRaw(other, 0, 0, '=Sheet1!B10');
    assert.equal(model.insertRows(sheet, 2, 3), true);
    assert.equal(model.getCell(sheet, 12, 1)?.f, '=SUM(A1:A12)');
    assert.equal(model.getCell(other, 0, 0)?.f, '=Sheet1!B13');
    assert.equal(model.deleteRows(sheet, 12, 1), true);
    assert.equal(model.getCell(other, 0, 0)?.f, '=#REF!');
    assert.equal(model.insertCols(sheet, 0, 0), false);
  });

  test('tables: headers, totals, calculated columns and renames', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    model.setRaw(sheet, 0, 0, 'Item');
    model.setRaw(sheet, 0, 1, 'Amount');
    model.setRaw(sheet, 1, 1, 5);
    model.setRaw(sheet, 2, 1, 7);
    assert.equal(model.addTable(sheet, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 2 }), null);
    const table = model.addTable(sheet, { minRow: 0, maxRow: 2, minCol: 0, maxCol: 2 }, { name: 'Sales' });
    assert.ok(table);
    assert.deepEqual(model.tableHeaderNames(sheet, table), ['Item', 'Amount', 'Column3']);
    assert.equal(model.setTableTotals(sheet, table, true), true);
    assert.equal(model.getCell(sheet, 3, 0)?.v, 'Total');
    assert.equal(model.getCell(sheet, 3, 1)?.f, '=SUBTOTAL(109,Sales[Amount])');
    model.setRaw(sheet, 6, 0, '=SUM(Sales[Amount])');
    assert.equal(model.renameTableColumn(sheet, table, 1, 'Net'), 'Net');
    assert.equal(model.getCell(sheet, 6, 0)?.f, '=SUM(Sales[Net])');
    assert.equal(model.renameTable(sheet, table, 'Revenue'), true);
    assert.equal(model.getCell(sheet, 6, 0)?.f, '=SUM(Revenue[Net])');
    assert.equal(model.getCell(sheet, 3, 1)?.f, '=SUBTOTAL(109,Revenue[Net])');
    assert.equal(model.setCalculatedColumnFormula(sheet, table, 2, '=B2*2', 1), true);
    assert.equal(model.getCell(sheet, 2, 2)?.f, '=B3*2');
    assert.equal(model.tableReferencedByFormula(sheet, table), true);
  });
});
