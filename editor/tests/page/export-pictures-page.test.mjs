// @ts-check
// Pictures the page draws for an ODS export, through the export worker: an SVG code (which
// OpenDocument readers would not show) arrives in the package as PNG, and a chart arrives as an
// embedded chart object with its PNG snapshot.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openEditorGrid, usePageSuite } from './support/harness.mjs';

const suite = usePageSuite();

const svg = `data:image/svg+xml;charset=utf-8,${encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40" fill="#123456"/></svg>')}`;

const workbook = {
  sheets: [
    {
      id: 's1',
      name: 'Codes',
      cells: [
        [0, 0, { v: 'k' }],
        [0, 1, { v: 'n' }],
        [1, 0, { v: 'a' }],
        [1, 1, { v: 3 }],
        [2, 0, { v: 'b' }],
        [2, 1, { v: 5 }],
      ],
      objects: [{ id: 'q1', type: 'qr', text: 'x', src: svg, anchor: { row: 4, col: 4, offsetX: 0, offsetY: 0 }, width: 80, height: 80 }],
      charts: [{ id: 'c1', type: 'column', sourceSheetId: 's1', sourceRange: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 }, anchor: { row: 4, col: 0, offsetX: 0, offsetY: 0 } }],
    },
  ],
};

describe('ODS export pictures', { timeout: 120000 }, () => {
  test('an SVG code and a chart snapshot reach the package as PNG through the worker', async () => {
    const { page, errors } = await openEditorGrid(suite.context(), `${suite.url()}?activityBridge=1`, { workbook, width: 1200, height: 800 });
    const parts = await page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      // The SVG is drawn as PNG shortly after the workbook loads.
      for (let tries = 0; tries < 40; tries++) {
        const ods = await w.TavroSheetsExport.ods(w.TavroSheetsApp.workbookDocument());
        const session = await w.TavroPackageCore.open(ods.bytes);
        const names = session.list();
        if (names.filter((/** @type {string} */ n) => n.startsWith('Pictures/')).length >= 2) {
          const manifest = await session.text('META-INF/manifest.xml');
          const first = await session.read(names.find((/** @type {string} */ n) => n.startsWith('Pictures/')));
          return { names, manifest, png: [...first.slice(0, 4)], runner: w.TavroSheetsExport.lastRunner(), warnings: ods.warnings };
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      return null;
    });
    assert.ok(parts, 'the pictures never reached the package');
    assert.ok(parts.names.includes('Object 1/content.xml'));
    assert.equal(parts.names.filter((/** @type {string} */ n) => /^Pictures\/tavro-\d+\.png$/.test(n)).length, 2);
    assert.deepEqual(parts.png, [0x89, 0x50, 0x4e, 0x47]);
    assert.match(parts.manifest, /media-type="image\/png"/);
    assert.equal(parts.runner, 'worker');
    assert.ok(!parts.warnings.some((/** @type {string} */ w) => w.includes('unsupported drawing object')), parts.warnings.join('\n'));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
