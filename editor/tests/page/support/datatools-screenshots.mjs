// @ts-check
// Opens the editor with a small workbook and takes pictures of the sheet tabs, the filter panel
// and a table, for looking at by hand: node tests/page/support/datatools-screenshots.mjs OUTDIR
import { launchBrowser, openRecordedPage, siteDir, startServer } from './harness.mjs';

const out = process.argv[2] ?? '/tmp';
const server = await startServer(siteDir());
const browser = await launchBrowser(['--force-device-scale-factor=1']);
/** @param {import('playwright-core').Page} page @param {string} id */
const act = (page, id) => page.evaluate((name) => /** @type {HTMLButtonElement} */ (document.querySelector(`[data-tavro-action="${name}"]`))?.click(), id);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1100, height: 700 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 15000 });
  const rows = [['Name', 'Class', 'Score'], ['Šime', 'B', 7], ['Ana', 'A', 9], ['Čedo', 'B', 4], ['Ivo', 'A', 8], ['Zora', 'C', 6], ['Cvita', 'C', 5]];
  const cells = rows.flatMap((r, i) => r.map((v, j) => [i, j, { v }]));
  await page.evaluate((data) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(data), {
    sheets: [
      { id: 's1', name: 'Scores', cells, tabColor: '#d04d8a' },
      { id: 's2', name: 'Notes <b>x</b>', cells: [] },
      { id: 's3', name: 'Summary', cells: [] },
    ],
  });
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/tabs.png`, clip: { x: 0, y: 600, width: 1100, height: 100 } });
  await page.locator('.sheet-tab', { hasText: 'Summary' }).click({ modifiers: ['Control'] });
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/tabs-grouped.png`, clip: { x: 0, y: 600, width: 1100, height: 100 } });
  await page.locator('.sheet-tab', { hasText: 'Scores' }).click();
  await act(page, 'filter');
  await page.waitForTimeout(300);
  await page.locator('.filter-panel input[type=search]').fill('o');
  await page.waitForTimeout(100);
  await page.screenshot({ path: `${out}/filter-panel.png` });
  await page.keyboard.press('Escape');
  const box = await page.locator('.grid-cells').boundingBox();
  if (!box) throw new Error('no grid');
  await page.mouse.click(box.x + 140, box.y + 40);
  await act(page, 'insert-table');
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/table-dialog.png` });
  await page.locator('.tavro-ui-dialog .tavro-ui-button-primary').click();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/table.png`, clip: { x: 0, y: 120, width: 600, height: 260 } });
  // A totals row, then a filter on the table's Score column.
  await act(page, 'table-totals');
  await page.waitForTimeout(200);
  await page.locator('.filter-button').nth(2).click();
  await page.locator('.filter-panel select').selectOption('greater');
  await page.locator('.filter-panel input:not([type])').first().fill('5');
  await page.screenshot({ path: `${out}/table-filter-panel.png` });
  await page.locator('.filter-panel button', { hasText: 'Apply' }).click();
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/table-filtered.png`, clip: { x: 0, y: 120, width: 600, height: 260 } });
  console.log(JSON.stringify({ errors, doc: await page.evaluate(() => JSON.stringify(/** @type {any} */ (window).TavroSheetsApp.currentSheet()?.tables ?? null)) }));
} finally {
  await browser.close();
  await server.stop();
}
