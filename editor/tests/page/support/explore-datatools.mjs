// @ts-check
// Opens the editor with a small workbook and takes pictures of the sheet tabs, the filter panel
// and a table, for looking at by hand: node tests/page/support/explore-datatools.mjs OUTDIR
import { launchBrowser, openRecordedPage, siteDir, startServer } from './harness.mjs';

const out = process.argv[2] ?? '/tmp';
const server = await startServer(siteDir());
const browser = await launchBrowser(['--force-device-scale-factor=1']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1100, height: 700 });
  await page.goto(`${server.url}?activity=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 15000 });
  const cells = [
    [0, 0, { v: 'Name' }], [0, 1, { v: 'Class' }], [0, 2, { v: 'Score' }],
    [1, 0, { v: 'Šime' }], [1, 1, { v: 'B' }], [1, 2, { v: 7 }],
    [2, 0, { v: 'Ana' }], [2, 1, { v: 'A' }], [2, 2, { v: 9 }],
    [3, 0, { v: 'Čedo' }], [3, 1, { v: 'B' }], [3, 2, { v: 4 }],
    [4, 0, { v: 'Ivo' }], [4, 1, { v: 'A' }], [4, 2, { v: 8 }],
    [5, 0, { v: 'Zora' }], [5, 1, { v: 'C' }], [5, 2, { v: 6 }],
  ];
  await page.evaluate((data) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(data), {
    sheets: [
      { id: 's1', name: 'Scores', cells, tabColor: '#d04d8a' },
      { id: 's2', name: 'Notes <b>x</b>', cells: [] },
      { id: 's3', name: 'Summary', cells: [] },
    ],
  });
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/tabs.png` });
  await page.locator('.sheet-tab', { hasText: 'Summary' }).click({ modifiers: ['Control'] });
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/tabs-grouped.png`, clip: { x: 0, y: 600, width: 1100, height: 100 } });
  await page.locator('.sheet-tab', { hasText: 'Scores' }).click();
  await page.click('button[data-tavro-action="filter"]');
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/filter-panel.png` });
  console.log(JSON.stringify({ errors, actions: await page.locator('[data-tavro-action]').count() }));
} finally {
  await browser.close();
  await server.stop();
}
