import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { hasCoreCommands } from '../../../src/engine/core-commands';
import { exportCsv, exportOds, type ExportModule } from '../../../src/export/ods-package';
import { createPackageCore } from '../../../src/packages/package-core';
import { loadBuiltEngine } from '../support/engine-files';

let module: ExportModule;
before(async () => {
  const loaded = await loadBuiltEngine();
  if (!hasCoreCommands(loaded)) throw new Error('no core commands');
  module = loaded as ExportModule;
});

const book = JSON.stringify({
  title: 'Marks',
  sheets: [{ name: 'Marks', cells: [[0, 0, { v: 'Name' }], [1, 0, { v: '=cmd()' }], [1, 1, { f: '=2*3' }], [2, 1, { f: '=SUM(Other!A1:A2)' }]] }],
});

describe('the core writers in the page', () => {
  test('an ODS package: mimetype first and stored, every part readable, formulas with results', async () => {
    const stages: string[] = [];
    const ods = exportOds(module, book, (stage) => stages.push(stage));
    assert.deepEqual(stages, ['read', 'write', 'pack']);
    const view = new DataView(ods.bytes.buffer, ods.bytes.byteOffset);
    assert.equal(view.getUint16(8, true), 0, 'mimetype stored');
    assert.equal(new TextDecoder().decode(ods.bytes.subarray(30, 38)), 'mimetype');
    const session = await createPackageCore().open(ods.bytes);
    assert.deepEqual(session.list(), ['mimetype', 'content.xml', 'styles.xml', 'meta.xml', 'settings.xml', 'META-INF/manifest.xml']);
    const content = await session.text('content.xml');
    assert.match(content, /table:formula="of:=2\*3" office:value-type="float" office:value="6"/);
    assert.equal(ods.sheetCount, 1);
    assert.ok(Array.isArray(ods.warnings));
  });

  test('CSV of a sheet: the text guard is on unless turned off; an unknown sheet is refused', () => {
    const doc = JSON.parse(book) as { sheets: Array<{ id?: string }> };
    doc.sheets[0]!.id = 'marks';
    const text = JSON.stringify(doc);
    const cases: Array<[Parameters<typeof exportCsv>[2], string]> = [
      [{ sheet: 'marks' }, "Name,\r\n'=cmd(),6\r\n,#REF!"],
      [{ sheet: 'marks', guardFormulaText: false, delimiter: 'semicolon' }, 'Name;\r\n=cmd();6\r\n;#REF!'],
    ];
    for (const [request, wanted] of cases) assert.equal(exportCsv(module, text, request), wanted);
    assert.throws(() => exportCsv(module, text, { sheet: 'nope' }), /The sheet does not exist\./);
  });
});
