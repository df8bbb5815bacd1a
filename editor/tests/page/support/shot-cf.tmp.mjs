import { launchBrowser, openRecordedPage, siteDir, startServer } from './harness.mjs';
const server = await startServer(siteDir());
const browser = await launchBrowser(['--force-device-scale-factor=1']);
const { page } = await openRecordedPage(browser.context);
await page.setViewportSize({ width: 1100, height: 640 });
page.on('console', (m) => console.log('console:', m.text()));
await page.goto(`${server.url}?activity=1`);
await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 20000 });
const cells = [];
const vals = [-5, -2, 0, 1, 3, 5, 8, 10, 2, 7];
for (let r = 0; r < 10; r++) for (let c = 0; c < 8; c++) cells.push([r, c, { v: c === 7 ? ['apple', 'pear', 'apple', 'fig', 'kiwi', 'pear', 'plum', 'fig', 'lime', 'date'][r] : vals[(r + c) % 10] * (c + 1) }]);
const range = (c) => ({ minRow: 0, maxRow: 9, minCol: c, maxCol: c });
const rules = [
  { type: 'dataBar', range: range(0) },
  { type: 'colorScale', range: range(1) },
  { type: 'iconSet', range: range(2), visual: { iconSet: 'arrows' } },
  { type: 'iconSet', range: range(3), visual: { iconSet: 'symbols' } },
  { type: 'iconSet', range: range(4), visual: { iconSet: 'ratings5' } },
  { type: 'top', value: '3', range: range(5), style: { fillColor: '#ffc7ce', bold: true } },
  { type: 'formula', value: '=G1>20', range: range(6), style: { fillColor: '#c6efce', textColor: '#006100', italic: true } },
  { type: 'duplicate', range: range(7), style: { fillColor: '#ffeb9c' } },
];
await page.evaluate((data) => window.TavroSheetsApp.loadWorkbookData(data), { sheets: [{ id: 's1', name: 'Sheet1', cells, conditionalFormats: rules }] });
await page.waitForTimeout(500);
await page.screenshot({ path: '/tmp/cf/visuals.png' });
await browser.close();
await server.stop();
