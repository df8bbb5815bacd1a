// @ts-check
// Page layout and printing as a person uses them in headless Chromium: the Layout tab's
// orientation, File ▸ Print's preview in a sandboxed frame, Print and PDF through the platform
// adapter, and the printed document turned into a PDF by Chromium and read back as pictures
// (pdftoppm) — three A4 pages with the cells, the repeated title row and "n of 3" footers.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { clickRibbonAction, openEditorGrid, twoFrames, usePageSuite } from './support/harness.mjs';

const suite = usePageSuite();

function workbook() {
  /** @type {unknown[]} */
  const cells = [
    [0, 0, { v: 'Name' }],
    [0, 1, { v: 'Score' }],
    [0, 2, { v: '<img src=x onerror=alert(1)>' }],
  ];
  for (let r = 1; r < 100; r++) cells.push([r, 0, { v: `Student ${r}` }], [r, 1, { v: r * 3 }]);
  return {
    schema: 'tavro.calculate.workbook',
    formatVersion: 1,
    title: 'Marks',
    sheets: [
      {
        id: 's1',
        name: 'Marks',
        cells,
        pageLayout: { footer: { left: '', center: '&P of &N', right: '' }, repeatRows: { start: 0, end: 0 }, printGridlines: true },
      },
    ],
  };
}

/** @param {import('playwright-core').Page} page */
async function openPage(page) {
  await page.addInitScript(() => {
    const w = /** @type {any} */ (window);
    // A platform adapter that keeps what it is asked to print.
    w.tavroSheets = {
      printHtml: (/** @type {any} */ p) => ((w.__printed = p), { canceled: false, printDialog: true }),
      exportPdf: (/** @type {any} */ p) => ((w.__pdf = p), { canceled: false }),
    };
  });
}

/** The preview's frame; its locators wait for the document to load. @param {import('playwright-core').Page} page */
function previewFrame(page) {
  return page.frameLocator('.tavro-print-frame');
}

/** Dark pixels in a box of a PNG given as fractions of its size. */
function darkShare(/** @type {PNG} */ png, /** @type {[number, number, number, number]} */ [x0, y0, x1, y1]) {
  let dark = 0;
  let all = 0;
  for (let y = Math.floor(y0 * png.height); y < y1 * png.height; y++) {
    for (let x = Math.floor(x0 * png.width); x < x1 * png.width; x++) {
      const i = (y * png.width + x) * 4;
      all++;
      if ((png.data[i] ?? 255) < 200 && (png.data[i + 1] ?? 255) < 200 && (png.data[i + 2] ?? 255) < 200) dark++;
    }
  }
  return dark / Math.max(1, all);
}

describe('printing', { timeout: 120000 }, () => {
  test('preview, print and PDF of a sheet with titles and footers', async () => {
    const { page, errors, violations } = await openEditorGrid(suite.context(), `${suite.url()}?activityBridge=1`, { workbook: workbook(), width: 1280, height: 860, prepare: openPage });
    await clickRibbonAction(page, 'print-preview');
    const summary = page.locator('.tavro-print-summary');
    await summary.waitFor();
    assert.equal(await summary.textContent(), '3 pages · 1 sheet · 100 %');
    // The pages are inert: no scripts, no same origin.
    assert.equal(await page.locator('.tavro-print-frame').getAttribute('sandbox'), '');
    const frame = previewFrame(page);
    await frame.locator('section.page').nth(2).waitFor();
    assert.equal(await frame.locator('section.page').count(), 3);
    assert.equal(await frame.locator('img').count(), 0, 'cell text never becomes markup');
    assert.match((await frame.locator('section.page').nth(0).textContent()) ?? '', /<img src=x onerror=alert\(1\)>/);
    // The title row repeats on the second page, which ends with its own footer.
    const second = (await frame.locator('section.page').nth(1).textContent()) ?? '';
    assert.match(second, /^Name\s*Score/);
    assert.match(second, /2 of 3$/);

    await page.locator('.tavro-print-print').click();
    const printed = /** @type {{ html: string, title: string }} */ (await page.waitForFunction(() => /** @type {any} */ (window).__printed).then((h) => h.jsonValue()));
    assert.equal(printed.title, 'Marks');
    await page.locator('.tavro-print-pdf').click();
    await page.locator('.toast, [role="status"]', { hasText: 'PDF exported.' }).first().waitFor();

    // Chromium prints the document to PDF at its own page sizes; the PDF is read back as pictures.
    const dir = mkdtempSync(path.join(os.tmpdir(), 'tavro-print-'));
    try {
      const printPage = await suite.context().newPage();
      await printPage.setContent(printed.html);
      await printPage.pdf({ path: path.join(dir, 'marks.pdf'), preferCSSPageSize: true, printBackground: true });
      await printPage.close();
      execFileSync('pdftoppm', ['-r', '40', '-png', path.join(dir, 'marks.pdf'), path.join(dir, 'page')]);
      const pngs = readdirSync(dir)
        .filter((f) => f.endsWith('.png'))
        .sort()
        .map((f) => PNG.sync.read(readFileSync(path.join(dir, f))));
      assert.equal(pngs.length, 3);
      for (const png of pngs) {
        // A4 portrait: 8.27 × 11.69 in at 40 dpi.
        assert.ok(Math.abs(png.width - 331) <= 2 && Math.abs(png.height - 468) <= 2, `${png.width}×${png.height}`);
        // Cells inside the left and top margins, nothing right of the three 96 px columns.
        assert.ok(darkShare(png, [0.08, 0.07, 0.4, 0.5]) > 0.01, 'cells are printed');
        assert.ok(darkShare(png, [0.6, 0.07, 0.95, 0.9]) < 0.002, 'the right of the page is empty');
        // The footer's page number sits centred at the bottom margin.
        assert.ok(darkShare(png, [0.4, 0.955, 0.6, 0.985]) > 0.003, 'the footer is printed');
      }
      // The last page holds the rows left over: its lower half is empty.
      const last = pngs[2];
      assert.ok(last && darkShare(last, [0.08, 0.5, 0.5, 0.9]) < 0.002);
    } finally {
      if (!process.env['TAVRO_KEEP_PRINT']) rmSync(dir, { recursive: true, force: true });
      else console.log('print pictures kept in', dir);
    }
    assert.deepEqual(errors, []);
    assert.deepEqual(await violations(), []);
    await page.close();
  });

  test('a print area and a manual break from the Layout tab decide the pages', async () => {
    const { page, errors } = await openEditorGrid(suite.context(), `${suite.url()}?activityBridge=1`, { workbook: workbook(), width: 1280, height: 860, prepare: openPage });
    await page.locator('.name-box').fill('A1:B10');
    await page.locator('.name-box').press('Enter');
    await clickRibbonAction(page, 'print-area');
    await page.locator('[data-command="print-area-set"]').click();
    await page.locator('.toast, [role="status"]', { hasText: 'Print area: A1:B10' }).first().waitFor();
    await page.locator('.name-box').fill('A6');
    await page.locator('.name-box').press('Enter');
    await clickRibbonAction(page, 'print-breaks');
    await page.locator('[data-command="print-break-row"]').click();
    const layout = await page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].pageLayout);
    assert.deepEqual(layout.printAreas, [{ minRow: 0, maxRow: 9, minCol: 0, maxCol: 1 }]);
    assert.deepEqual(layout.rowBreaks, [5]);
    await page.keyboard.press('Control+p');
    await page.locator('.tavro-print-summary', { hasText: '2 pages' }).waitFor();
    const frame = previewFrame(page);
    // Page 2 starts at the break under the repeated title row: Name, then Student 5.
    assert.match((await frame.locator('section.page').nth(1).textContent()) ?? '', /^Name\s*Score.*Student 5\s*15/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the entire workbook prints every sheet, with a chart of a sheet not shown as a picture', async () => {
    const book = workbook();
    book.sheets.push({
      id: 's2',
      name: 'Chart <2>',
      cells: [
        [0, 0, { v: 'k' }],
        [0, 1, { v: 'n' }],
        [1, 0, { v: 'a' }],
        [1, 1, { v: 3 }],
        [2, 0, { v: 'b' }],
        [2, 1, { v: 5 }],
      ],
      // @ts-ignore a sheet record of its own shape
      charts: [{ id: 'c1', type: 'column', title: 'N', sourceSheetId: 's2', sourceRange: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 }, anchor: { row: 4, col: 0, offsetX: 0, offsetY: 0 } }],
    });
    const { page, errors } = await openEditorGrid(suite.context(), `${suite.url()}?activityBridge=1`, { workbook: book, width: 1280, height: 860, prepare: openPage });
    await page.keyboard.press('Control+p');
    await page.locator('.tavro-print-summary', { hasText: '3 pages · 1 sheet · 100 %' }).waitFor();
    await page.locator('.tavro-print-scope').selectOption('workbook');
    await page.locator('.tavro-print-summary', { hasText: '4 pages · 2 sheets' }).waitFor();
    const frame = previewFrame(page);
    await frame.locator('section.page').nth(3).waitFor();
    // Several sheets: each page is labelled with its sheet's name, shown as text.
    assert.equal(await frame.locator('p.label').nth(3).textContent(), 'Chart <2>');
    const picture = frame.locator('section.page').nth(3).locator('img');
    assert.equal(await picture.count(), 1);
    assert.match((await picture.getAttribute('src')) ?? '', /^data:image\/png;base64,/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the Layout tab turns the page and the preview follows; undo turns it back', async () => {
    const { page, errors } = await openEditorGrid(suite.context(), `${suite.url()}?activityBridge=1`, { workbook: workbook(), width: 1280, height: 860, prepare: openPage });
    await clickRibbonAction(page, 'print-orientation');
    await page.locator('[data-command="print-orientation-landscape"]').click();
    const layout = () => page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].pageLayout);
    assert.equal((await layout()).orientation, 'landscape');
    await page.keyboard.press('Control+p');
    // 649.7 px of landscape content hold 29 rows, then 28 under the title row.
    await page.locator('.tavro-print-summary', { hasText: '4 pages' }).waitFor();
    await page.keyboard.press('Escape');
    await twoFrames(page);
    await page.keyboard.press('Control+z');
    assert.equal((await layout()).orientation, 'portrait');
    // Margins wider than the paper are refused with the reason, and nothing is recorded.
    await clickRibbonAction(page, 'print-page-setup');
    await page.locator('.tavro-page-setup [data-tab="margins"]').click();
    await page.locator('[data-field="margin-left"]').fill('5');
    await page.locator('[data-field="margin-right"]').fill('5');
    await page.locator('.tavro-page-setup .tavro-ui-button-primary').click();
    await page.locator('.tavro-page-setup .tavro-tool-error', { hasText: 'Margins must leave room for content on the selected paper.' }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-field')), 'margin-left');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
