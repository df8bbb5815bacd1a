import { launchBrowser, openEditorGrid, siteDir, startServer } from './harness.mjs';
const server = await startServer(siteDir());
const browser = await launchBrowser(['--force-device-scale-factor=1']);
const cells = [];
for (let r = 0; r < 10; r++) cells.push([r, 0, { v: r - 3 }], [r, 1, { v: r * 3 }]);
const range = (c) => ({ minRow: 0, maxRow: 9, minCol: c, maxCol: c });
const rules = [
  { id: 'cf-1', type: 'dataBar', range: range(0), visual: { barColor: '#5b9bd5', border: true } },
  { id: 'cf-2', type: 'colorScale', range: range(1) },
  { id: 'cf-3', type: 'iconSet', range: range(1), visual: { iconSet: 'circles4' } },
  { id: 'cf-4', type: 'between', value: '1', value2: '5', range: range(1), style: { fillColor: '#ffc7ce', bold: true }, stopIfTrue: true },
  { id: 'cf-5', type: 'contains', value: '<b>x</b>', range: range(2) },
];
const { page } = await openEditorGrid(browser.context, `${server.url}?activity=1`, { workbook: { sheets: [{ id: 's1', name: 'Sheet1', cells, conditionalFormats: rules }] }, width: 1100, height: 700 });
page.on('pageerror', (e) => console.log('pageerror', e.message));
await page.locator('[data-tavro-action="conditional-formatting"]').click();
await page.waitForTimeout(150);
await page.screenshot({ path: '/tmp/cf/menu2.png' });
await page.locator('[data-cf-menu="dataBar"]').click();
await page.waitForTimeout(150);
await page.screenshot({ path: '/tmp/cf/dialog-bar.png' });
await page.keyboard.press('Escape');
await page.locator('[data-tavro-action="conditional-formatting"]').click();
await page.locator('[data-cf-menu="manage"]').click();
await page.waitForTimeout(150);
await page.screenshot({ path: '/tmp/cf/manager2.png' });
await browser.close();
await server.stop();
