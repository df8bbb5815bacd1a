// @ts-check
// Opens the editor with a small sales table, builds a Pivot Table through the builder, adds a
// slicer and a timeline and a pivot chart, and takes pictures for looking at by hand:
// node tests/page/support/pivot-screenshots.mjs OUTDIR
import { launchBrowser, openRecordedPage, siteDir, startServer, clickRibbonAction } from './harness.mjs';
import { salesCells } from './pivot-sales.mjs';

const out = process.argv[2] ?? '/tmp';
const server = await startServer(siteDir());
const browser = await launchBrowser(['--force-device-scale-factor=1']);
const cells = salesCells();
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 760 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 15000 });
  await page.evaluate((data) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(data), { sheets: [{ id: 's1', name: 'Sales', cells }] });
  await page.waitForTimeout(300);
  const box = await page.locator('.grid-cells').boundingBox();
  if (!box) throw new Error('no grid');
  await page.mouse.click(box.x + 40, box.y + 30);
  await clickRibbonAction(page, 'insert-pivot');
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/pivot-builder.png` });
  await page.locator('.pivot-field[data-field="1"] select').selectOption('columns');
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/pivot-builder-columns.png` });
  await page.locator('.pivot-apply').click();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/pivot-applied.png` });
  await clickRibbonAction(page, 'insert-slicer');
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/slicer-dialog.png` });
  await page.locator('.tavro-ui-dialog .tavro-ui-button-primary').click();
  await page.waitForTimeout(300);
  await page.locator('.pivot-slicer-item', { hasText: 'South' }).click();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/slicer-filtered.png` });
  await clickRibbonAction(page, 'insert-timeline');
  await page.waitForTimeout(200);
  await page.locator('.tavro-ui-dialog .tavro-ui-button-primary').click();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/timeline.png` });
  await page.locator('.tavro-ui-side-panel-close').click();
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/ribbon-insert.png`, clip: { x: 0, y: 0, width: 1280, height: 170 } });
  await page.mouse.click(box.x + 40, box.y + 30);
  await clickRibbonAction(page, 'insert-pivot-chart');
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${out}/pivot-chart-dialog.png` });
  await page.keyboard.press('Escape');
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${out}/pivot-chart.png` });
  await clickRibbonAction(page, 'pivot-fields');
  await page.waitForTimeout(200);
  await page.locator('.pivot-field[data-field="2"] select').selectOption('filters');
  await page.waitForTimeout(200);
  await page.screenshot({ path: `${out}/builder-filter.png` });
  console.log(JSON.stringify(errors));
} finally {
  await browser.close();
  await server.stop();
}
