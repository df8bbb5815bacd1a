// @ts-check
// One headless Chromium and static server for a file of grid page tests, and opening the editor
// page on a fresh grid (optionally with a workbook loaded).
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from './harness.mjs';

export const TIMEOUT = 15000;
export const COL = 96;
export const ROW = 22;

export function gridSession() {
  /** @type {Awaited<ReturnType<typeof launchBrowser>> | undefined} */
  let browser;
  /** @type {Awaited<ReturnType<typeof startServer>> | undefined} */
  let server;

  before(async () => {
    requireBuiltSite(siteDir());
    server = await startServer(siteDir());
    browser = await launchBrowser(['--force-device-scale-factor=1', '--font-render-hinting=none']);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  /**
   * The page at 1000 × 640 with links caught in `window.__opened` instead of opened.
   * @param {unknown} [workbook]
   * @param {string} [query] the page parameters
   */
  async function openGrid(workbook, query = 'activityBridge=1') {
    assert.ok(browser && server);
    const recorded = await openRecordedPage(browser.context);
    const { page } = recorded;
    await page.setViewportSize({ width: 1000, height: 640 });
    await page.addInitScript(() => {
      const w = /** @type {any} */ (window);
      w.__opened = [];
      w.open = (/** @type {string} */ url) => {
        w.__opened.push(url);
        return null;
      };
    });
    await page.goto(`${server.url}?${query}`);
    await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
    if (workbook) {
      await page.evaluate((data) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(data), workbook);
    }
    await frame(page);
    const box = await page.locator('.grid-cells').boundingBox();
    assert.ok(box);
    return { ...recorded, box };
  }

  return { openGrid };
}

/** Two animation frames: whatever was scheduled has been painted. */
export function frame(/** @type {import('playwright-core').Page} */ page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(null)))));
}

/** The stored cell and the value at a position of the active sheet. */
export function cell(/** @type {import('playwright-core').Page} */ page, /** @type {number} */ row, /** @type {number} */ col) {
  return page.evaluate(([r, c]) => {
    const bridge = /** @type {any} */ (window).TavroCalculateActivityBridge;
    return { cell: bridge.cell(null, r, c), value: bridge.value(null, r, c) };
  }, [row, col]);
}
