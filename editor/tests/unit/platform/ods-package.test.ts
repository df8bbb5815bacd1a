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

  test('pictures drawn by the page are stored as binary parts', async () => {
    // A 1 × 1 PNG standing in for an SVG code the page drew as PNG.
    const png = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    const doc = JSON.stringify({
      sheets: [{ name: 'Codes', cells: [], objects: [{ id: 'q1', type: 'qr', src: 'data:image/svg+xml;charset=utf-8,%3Csvg%3E', anchor: { row: 1, col: 1 }, width: 80, height: 80 }] }],
    });
    const ods = exportOds(module, doc, () => undefined, [{ id: 'q1', dataUrl: `data:image/png;base64,${png}` }]);
    const session = await createPackageCore().open(ods.bytes);
    assert.ok(session.list().includes('Pictures/tavro-1.png'));
    const bytes = await session.read('Pictures/tavro-1.png');
    assert.deepEqual([...(bytes ?? []).slice(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
    assert.match(await session.text('META-INF/manifest.xml'), /manifest:full-path="Pictures\/tavro-1.png" manifest:media-type="image\/png"/);
    // Without the drawing the SVG has no form in the file, and the warnings say so.
    const plain = exportOds(module, doc);
    assert.ok(plain.warnings.some((w) => w.includes('1 unsupported drawing object(s)')));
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
