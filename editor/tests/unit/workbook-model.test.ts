import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { publishService } from '../../src/services/publish';
import { WorkbookModelError, type WorkbookModel } from '../../src/engine/workbook-model';
import { useWorkbookModels } from './support/workbook-models';

const models = useWorkbookModels();
const { newModel } = models;

describe('TavroWorkbookModel service', () => {
  test('publishes frozen with the limits and helpers', () => {
    const scope = {};
    const published = publishService('TavroWorkbookModel', models.service(), scope);
    assert.ok(Object.isFrozen(published));
    assert.equal(published.MAX_ROWS, 1048576);
    assert.equal(published.MAX_COLS, 16384);
    assert.equal(published.MAX_ROW_HEIGHT, 546);
    assert.equal(published.key(3, 7), '3:7');
    assert.deepEqual(published.normalizeRange({ start: { row: 4, col: 2 }, end: { row: 1, col: 5 } }), {
      minRow: 1,
      maxRow: 4,
      minCol: 2,
      maxCol: 5,
    });
    assert.equal(published.defaultPageLayout()['paperSize'], 'A4');
    assert.equal(published.normalizePageLayout({ scale: 1000 })['scale'], 400);
  });

  const rawCases: { raw: string | number | null; expected: unknown }[] = [
    { raw: '50 %', expected: { v: 0.5, inferredNumFormat: 'percent' } },
    { raw: '=A1+1', expected: { f: '=A1+1' } },
    { raw: ' true ', expected: { v: true } },
    { raw: '1.234,5', expected: { v: 1234.5 } },
    { raw: 42, expected: { v: 42 } },
    { raw: '', expected: null },
    { raw: null, expected: null },
  ];
  for (const { raw, expected } of rawCases) {
    test(`parseRawInput(${JSON.stringify(raw)})`, () => {
      assert.deepEqual(models.service().parseRawInput(raw), expected);
    });
  }
});

describe('WorkbookModel through the engine module', () => {
  test('starts with Sheet1 active; sheets are added and renamed by id', () => {
    const model = newModel();
    const [first] = model.sheetIds();
    assert.ok(first?.startsWith('sheet-'));
    assert.equal(model.activeSheetId, first);
    assert.equal(model.title, 'Book1');

    const second = model.addSheet('sheet1');
    assert.equal(model.sheetById(second)?.['name'], 'sheet1 2');
    assert.equal(model.activeSheetId, second);
    const third = model.addSheet(undefined, { activate: false, index: 0 });
    assert.deepEqual(model.sheetIds(), [third, first, second]);
    assert.equal(model.activeSheetId, second);

    assert.equal(model.renameSheet(second, '  My Data  '), true);
    assert.equal(model.sheetById({ id: second })?.['name'], 'My Data');
    assert.equal(model.sheetById(second)?.['cells'], undefined, 'the summary carries no cells');
  });

  test('renaming rewrites references in other sheets', { todo: 'formula reference rewriting is not built yet' }, () => {
    const model = newModel();
    const [first] = model.sheetIds() as [string];
    const other = model.addSheet('Other');
    model.setRaw(other, 0, 0, '=Sheet1!A1*2');
    assert.equal(model.renameSheet(first, 'My Data'), true);
    assert.equal(model.getCell(other, 0, 0)?.f, "='My Data'!A1*2");
  });

  test('typed input keeps the format it implies', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    assert.equal(model.setRaw(sheet, 0, 0, '50 %'), true);
    assert.deepEqual(model.getCell(sheet, 0, 0), { v: 0.5, s: { numFormat: 'percent' } });

    assert.equal(model.applyStyle(sheet, { minRow: 1, maxRow: 1, minCol: 0, maxCol: 0 }, { numFormat: 'text' }), 1);
    model.setRaw(sheet, 1, 0, '12%');
    assert.deepEqual(model.getCell(sheet, 1, 0), { v: '12%', s: { numFormat: 'text' } });

    model.setRaw(sheet, 2, 3, 'hello');
    assert.deepEqual(model.usedRange(sheet), { minRow: 0, maxRow: 2, minCol: 0, maxCol: 3 });
    model.setRaw(sheet, 2, 3, '');
    assert.equal(model.getCell(sheet, 2, 3), null);
  });

  test('records handed out are copies', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    model.setCellObject(sheet, 0, 0, { v: 1, s: { bold: true } });
    const cell = model.getCell(sheet, 0, 0);
    assert.ok(cell?.s);
    cell.s['bold'] = false;
    assert.deepEqual(model.getCell(sheet, 0, 0), { v: 1, s: { bold: true } });
  });

  test('serialize and load give the same document through the module', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    model.setTitle('Grades');
    model.setRaw(sheet, 0, 0, 'Name');
    model.setRaw(sheet, 1, 1, '0.1');
    model.setRaw(sheet, 2, 1, '=B2*3');
    model.setCellObject(sheet, 3, 2, { v: 1e21, s: { fill: '#ffeeaa' } });
    model.setColumnWidth(sheet, 1, 140);
    model.setRowHeight(sheet, 4, 1000);
    model.mergeRange(sheet, { minRow: 5, maxRow: 6, minCol: 0, maxCol: 2 });
    model.setFreeze(sheet, 1, 0);
    model.addComment(sheet, 1, 1, 'check', 'Ana');
    model.groupRange(sheet, 'row', 7, 9);
    const hidden = model.addSheet('Hidden');
    model.setSheetHidden(hidden, true);
    model.activateSheet(sheet);

    const text = model.serialize(true);
    const copy = newModel(text);
    assert.equal(copy.serialize(true), text);
    assert.equal(copy.rowHeight(sheet, 4), 546);
    assert.deepEqual(copy.getCell(sheet, 3, 2), { v: 1e21, s: { fill: '#ffeeaa' } });
    // toJSON gives the record JSON.stringify writes back byte for byte.
    assert.equal(JSON.stringify(model.toJSON(), null, 2), text);
    const fromRecord = newModel(model.toJSON());
    assert.equal(fromRecord.serialize(), model.serialize());
  });

  test('snapshots restore an earlier state and compare without serialising', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    model.setRaw(sheet, 0, 0, '1');
    const before = model.snapshot();
    model.setRaw(sheet, 0, 0, '2');
    const changed = model.snapshot();
    assert.equal(model.sameContent(before, changed), false);
    assert.equal(model.restore(before), true);
    assert.deepEqual(model.getCell(sheet, 0, 0), { v: 1 });
    const again = model.snapshot();
    assert.equal(model.sameContent(before, again), true);
    for (const s of [before, changed, again]) s.dispose();
    assert.throws(() => model.restore(before), WorkbookModelError);
  });

  describe('refusals leave the model unchanged', () => {
    const cases: { name: string; run: (model: WorkbookModel, sheet: string) => unknown; expected: unknown }[] = [
      { name: 'rename to a taken name in other case', run: (m, s) => (m.addSheet('Data'), m.renameSheet(s, 'DATA')), expected: false },
      { name: 'rename to an empty name', run: (m, s) => m.renameSheet(s, '   '), expected: false },
      ...['a/b', 'a\\b', 'a?b', 'a*b', 'a[b', 'a]b', 'a:b'].map((name) => ({
        name: `rename to ${name}`,
        run: (m: WorkbookModel, s: string) => m.renameSheet(s, name),
        expected: false,
      })),
      { name: 'delete the only sheet', run: (m, s) => m.deleteSheet(s), expected: false },
      { name: 'hide the only visible sheet', run: (m, s) => m.setSheetHidden(s, true), expected: false },
      { name: 'activate an unknown sheet', run: (m) => m.activateSheet('sheet-nope'), expected: false },
      { name: 'setRaw on an unknown sheet', run: (m) => m.setRaw('sheet-nope', 0, 0, '1'), expected: false },
      { name: 'setRaw outside the sheet', run: (m, s) => m.setRaw(s, 1048576, 0, '1'), expected: false },
      { name: 'setRaw on a fractional row', run: (m, s) => m.setRaw(s, 1.5, 0, '1'), expected: false },
      { name: 'setRaw on a negative column', run: (m, s) => m.setRaw(s, 0, -1, '1'), expected: false },
      { name: 'getCell outside the sheet', run: (m, s) => m.getCell(s, 0, 16384), expected: null },
      { name: 'merge a single cell', run: (m, s) => m.mergeRange(s, { minRow: 2, maxRow: 2, minCol: 2, maxCol: 2 }), expected: false },
      { name: 'comment on a fractional row', run: (m, s) => m.addComment(s, 0.5, 0, 'x'), expected: null },
      { name: 'group on an unknown axis', run: (m, s) => m.groupRange(s, 'diagonal' as 'row', 0, 1), expected: null },
    ];
    for (const { name, run, expected } of cases) {
      test(name, () => {
        const model = newModel();
        const sheet = model.activeSheetId;
        model.setRaw(sheet, 0, 0, 'keep');
        const snapshot = model.serialize();
        const result = run(model, sheet);
        assert.deepEqual(result, expected);
        const after = JSON.parse(model.serialize()) as { sheets: { name: string }[] };
        const sheetsBefore = (JSON.parse(snapshot) as { sheets: { name: string }[] }).sheets;
        // Only the setup's own additions may differ.
        assert.equal(after.sheets[0]?.name, sheetsBefore[0]?.name);
        assert.deepEqual(model.getCell(sheet, 0, 0), { v: 'keep' });
      });
    }
  });

  test('styling more than 100,000 cells throws and writes nothing', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    const before = model.serialize();
    assert.throws(
      () => model.applyStyle(sheet, { minRow: 0, maxRow: 1000, minCol: 0, maxCol: 99 }, { bold: true }),
      { message: 'Formatting more than 100,000 cells at once is not supported.' },
    );
    assert.equal(model.serialize(), before);
  });

  const badDocuments: { name: string; data: unknown; message: string }[] = [
    { name: 'text that is not JSON', data: '{"sheets": [', message: 'Invalid JSON text at line 1, column 13.' },
    { name: 'a list', data: [], message: 'Invalid workbook data.' },
    { name: 'a record without sheets', data: { title: 'x' }, message: 'Invalid workbook data.' },
    { name: 'a record whose sheets is not a list', data: { sheets: {} }, message: 'Invalid workbook data.' },
    { name: 'a number', data: 7, message: 'Invalid workbook data.' },
  ];
  for (const { name, data, message } of badDocuments) {
    test(`loading ${name} fails`, () => {
      assert.throws(() => newModel(data), { message });
      const model = newModel();
      const before = model.serialize();
      assert.throws(() => model.load(data), { message });
      assert.equal(model.serialize(), before, 'a failed load keeps the model');
    });
  }

  test('a disposed model refuses every call', () => {
    const model = new (models.service().WorkbookModel)();
    model.dispose();
    model.dispose();
    assert.equal(model.disposed, true);
    assert.throws(() => model.sheetIds(), WorkbookModelError);
    assert.throws(() => model.serialize(), WorkbookModelError);
  });
});

describe('WorkbookModel named operations for sheet records', () => {
  const rowSource = { minRow: 0, maxRow: 0, minCol: 0, maxCol: 4 };

  test('sparkline groups are made, found by cell and removed by range', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    const group = model.addSparklineGroup(sheet, { items: [{ location: { row: 0, col: 5 }, sourceRange: rowSource }] });
    assert.ok(group);
    assert.equal(model.addSparklineGroup(sheet, { items: [{ location: { row: 0, col: 5 }, sourceRange: rowSource }] }), null);
    assert.ok(model.updateSparklineGroup(sheet, String(group['id']), { type: 'column', lineWeight: 20 }));
    const found = model.sparklineAt(sheet, 0, 5);
    assert.equal(found?.group['type'], 'column');
    assert.equal(found?.group['lineWeight'], 6);
    assert.equal(model.removeSparklinesInRange(sheet, { minRow: 0, maxRow: 9, minCol: 0, maxCol: 9 }), 1);
    assert.equal(model.sparklineGroupById(sheet, String(group['id'])), null);
  });

  test('pivots, their controls and charts stay linked', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    const pivot = model.addPivot(sheet, { minRow: 0, maxRow: 9, minCol: 0, maxCol: 2 }, { values: [{ field: 2 }] });
    assert.ok(pivot);
    const id = String(pivot['id']);
    assert.equal(model.addPivot(sheet, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 2 }, { values: [{ field: 0 }] }), null);
    assert.ok(model.setPivotOutputRange(sheet, id, { minRow: 11, maxRow: 14, minCol: 0, maxCol: 1 }));
    const control = model.addPivotControl(sheet, { pivotIds: [id], field: 0 });
    assert.deepEqual(control?.['anchor'], { row: 11, col: 4, offsetX: 0, offsetY: 0 });
    assert.equal(model.updatePivot(sheet, id, { values: [] }), false);
    assert.ok(model.removePivot(sheet, id));
    assert.equal(model.pivotControlById(sheet, String(control?.['id'])), null);
  });

  test('defined names are validated and report why they are refused', () => {
    const model = newModel();
    assert.equal(models.service().isValidDefinedName('R1C1'), false);
    assert.equal(models.service().isValidDefinedName('Tax_rate'), true);
    const added = model.addDefinedName({ name: 'Rate', formula: '=0.2' });
    assert.ok(added.ok);
    assert.deepEqual(model.addDefinedName({ name: 'rate', formula: '=1' }), {
      ok: false,
      failure: 'Enter a valid, unique name.',
    });
    const edited = model.updateDefinedName(String(added.name['id']), { description: 'VAT' });
    assert.ok(edited.ok && edited.name['description'] === 'VAT');
    assert.equal(model.namedRanges.length, 1);
    assert.ok(model.removeDefinedName(String(added.name['id'])));
    assert.equal(model.namedRanges.length, 0);
  });

  test('rule lists, the filter and object fields change through the model', () => {
    const model = newModel();
    const sheet = model.activeSheetId;
    const rule = model.addConditionalFormat(sheet, { type: 'greater', value: '1', range: { minRow: 0, maxRow: 3, minCol: 0, maxCol: 0 } });
    assert.ok(rule && typeof rule['id'] === 'string');
    assert.ok(model.setAutoFilter(sheet, { minRow: 0, maxRow: 9, minCol: 0, maxCol: 2 }));
    assert.ok(model.setFilterCriteria(sheet, 1, { values: ['x'] }));
    assert.equal(model.setFilterCriteria(sheet, 7, { values: ['x'] }), false);
    assert.ok(model.setFilteredRows(sheet, new Set([2, 3])));
    const record = model.sheetById(sheet) as Record<string, unknown>;
    assert.deepEqual((record['autoFilter'] as Record<string, unknown>)['criteria'], { 1: { values: ['x'] } });
    assert.deepEqual(record['filteredRows'], [2, 3]);
    const object = model.addObject(sheet, { type: 'shape' });
    assert.ok(model.updateObject(sheet, String(object?.['id']), { width: 5 }));
    assert.equal((model.sheetById(sheet) as unknown as { objects: { width: number }[] }).objects[0]?.width, 20);
  });

  test('a duplicated sheet is placed after its source and made active', () => {
    const model = newModel();
    const source = model.activeSheetId;
    model.setRaw(source, 0, 0, '5');
    const copy = model.duplicateSheet(source);
    assert.ok(copy);
    assert.deepEqual(model.sheetIds(), [source, copy]);
    assert.equal(model.activeSheetId, copy);
    assert.deepEqual(model.getCell(copy, 0, 0), model.getCell(source, 0, 0));
    assert.equal(model.duplicateSheet('sheet-none'), null);
  });
});
