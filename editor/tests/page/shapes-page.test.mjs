// @ts-check
// Shapes and their stacking in headless Chromium: a rectangle and an oval inserted at the
// active cell, Bring to Front and Send to Back as undoable entries reflected in the page's
// stacking, and an object's link refused in its dialog and checked again when followed.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { frame, gridSession, TIMEOUT } from './support/grid-session.mjs';

const { openGrid } = gridSession();

/** @param {import('playwright-core').Page} page */
function objects(page) {
  return page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].objects ?? []);
}

/** The objects' ids from bottom to top as the page stacks them. @param {import('playwright-core').Page} page */
function pageOrder(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('img.sheet-object')]
      .map((el) => ({ id: /** @type {HTMLElement} */ (el).dataset['objectId'] ?? '', z: Number(/** @type {HTMLElement} */ (el).style.zIndex) }))
      .sort((a, b) => a.z - b.z)
      .map((e) => e.id),
  );
}

describe('shapes', { timeout: 120000 }, () => {
  test('insert, arrange and undo; the page stacks what the workbook says', async () => {
    const { page, errors, box } = await openGrid();
    await page.locator('.name-box').fill('B2');
    await page.locator('.name-box').press('Enter');
    await page.locator('[data-tavro-action="insert-rectangle"]').click();
    await page.locator('.name-box').fill('C3');
    await page.locator('.name-box').press('Enter');
    await page.locator('[data-tavro-action="insert-oval"]').click();
    await page.locator('img.sheet-object').nth(1).waitFor({ timeout: TIMEOUT });
    const list = await objects(page);
    assert.deepEqual(list.map((/** @type {any} */ o) => [o.type, o.shape, o.zIndex]), [['shape', 'rectangle', 1], ['shape', 'oval', 2]]);
    const [rect, oval] = list.map((/** @type {any} */ o) => o.id);
    assert.deepEqual(await pageOrder(page), [rect, oval]);
    // Select the rectangle where the oval does not cover it, then bring it to the front.
    await page.mouse.click(box.x + 96 + 10, box.y + 22 + 10);
    await page.locator('[data-tavro-action="arrange-front"]').click();
    await frame(page);
    await frame(page);
    assert.deepEqual(await pageOrder(page), [oval, rect]);
    assert.deepEqual((await objects(page)).map((/** @type {any} */ o) => o.zIndex), [2, 1]);
    // Already at the front: nothing recorded.
    const undo = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
    const entries = await undo();
    await page.locator('[data-tavro-action="arrange-front"]').click();
    assert.equal(await undo(), entries);
    await page.screenshot({ path: '/tmp/shapes.png' });
    await page.mouse.click(box.x + 40, box.y + 400);
    await page.keyboard.press('Control+z');
    await frame(page);
    await frame(page);
    assert.deepEqual(await pageOrder(page), [rect, oval]);
    assert.deepEqual(errors, []);
  });

  test("an object's link is refused in the dialog unless web or mail with a host", async () => {
    const { page, errors, box } = await openGrid();
    await page.locator('[data-tavro-action="insert-rectangle"]').click();
    await page.locator('img.sheet-object').waitFor({ timeout: TIMEOUT });
    await page.mouse.click(box.x + 40, box.y + 30);
    await page.locator('[data-tavro-action="object-link"]').click();
    const input = page.locator('.object-link-dialog input');
    await input.fill('javascript:alert(1)');
    await page.locator('.object-link-dialog .tavro-ui-button-primary').click();
    await page.locator('.object-link-dialog .what-if-status', { hasText: 'Enter a valid HTTP, HTTPS or email address.' }).waitFor({ timeout: TIMEOUT });
    await input.fill('https://example.org/plan');
    await page.locator('.object-link-dialog .tavro-ui-button-primary').click();
    await page.locator('.object-link-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    assert.equal((await objects(page))[0].link, 'https://example.org/plan');
    await page.keyboard.down('Control');
    await page.mouse.click(box.x + 40, box.y + 30);
    await page.keyboard.up('Control');
    await page.waitForFunction(() => /** @type {any} */ (window).__opened.length === 1, null, { timeout: TIMEOUT });
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__opened), ['https://example.org/plan']);
    assert.deepEqual(errors, []);
  });
});
