// @ts-check
// Shapes and their stacking in headless Chromium: a rectangle and an oval drawn by dragging on
// the grid (and a click placing one at its usual size), Bring to Front and Send to Back as undoable entries reflected in the page's
// stacking, and an object's link refused in its dialog and checked again when followed.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { frame, gridSession, TIMEOUT } from './support/grid-session.mjs';
import { clickRibbonAction } from './support/harness.mjs';

const { openGrid } = gridSession();

/** Drags out a box with the armed drawing tool, from (x, y) over the grid by w × h. */
async function drawBox(/** @type {import('playwright-core').Page} */ page, /** @type {{x: number, y: number}} */ box, /** @type {number} */ x, /** @type {number} */ y, /** @type {number} */ w, /** @type {number} */ h) {
  await page.mouse.move(box.x + x, box.y + y);
  await page.mouse.down();
  await page.mouse.move(box.x + x + w / 2, box.y + y + h / 2);
  await page.mouse.move(box.x + x + w, box.y + y + h);
  await page.mouse.up();
}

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
    await clickRibbonAction(page, 'insert-rectangle');
    await drawBox(page, box, 96 + 6, 22 + 6, 180, 100);
    await clickRibbonAction(page, 'insert-oval');
    await drawBox(page, box, 2 * 96 + 6, 2 * 22 + 6, 180, 100);
    await page.locator('img.sheet-object').nth(1).waitFor({ timeout: TIMEOUT });
    const list = await objects(page);
    assert.deepEqual(list.map((/** @type {any} */ o) => [o.type, o.shape, o.zIndex]), [['shape', 'rectangle', 1], ['shape', 'oval', 2]]);
    // Drawn where the drag went: B2 + 6, 6, 180 × 100.
    assert.deepEqual([list[0].anchor, list[0].width, list[0].height], [{ row: 1, col: 1, offsetX: 6, offsetY: 6 }, 180, 100]);
    const [rect, oval] = list.map((/** @type {any} */ o) => o.id);
    assert.deepEqual(await pageOrder(page), [rect, oval]);
    // Select the rectangle where the oval does not cover it, then bring it to the front.
    await page.mouse.click(box.x + 96 + 10, box.y + 22 + 10);
    await clickRibbonAction(page, 'arrange-front');
    await frame(page);
    await frame(page);
    assert.deepEqual(await pageOrder(page), [oval, rect]);
    assert.deepEqual((await objects(page)).map((/** @type {any} */ o) => o.zIndex), [2, 1]);
    // Already at the front: nothing recorded.
    const undo = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
    const entries = await undo();
    await clickRibbonAction(page, 'arrange-front');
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
    await clickRibbonAction(page, 'insert-rectangle');
    // A click places the shape at its usual size with its corner there.
    await page.mouse.click(box.x + 6, box.y + 6);
    await page.locator('img.sheet-object').waitFor({ timeout: TIMEOUT });
    assert.deepEqual((await objects(page)).map((/** @type {any} */ o) => [o.width, o.height]), [[180, 100]]);
    await page.mouse.click(box.x + 40, box.y + 30);
    await clickRibbonAction(page, 'object-link');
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

  test('rich text of a text frame from a file is rebuilt through the allow-list', async () => {
    const html =
      '<b style="color:#c00000;background-image:url(https://evil.example/x)">Bold</b> <img src=x onerror="window.__pwned=1">' +
      '<script>window.__pwned=2</script><a href="javascript:alert(1)" onclick="window.__pwned=3">link text</a>' +
      '<span style="font-size:18px;position:fixed">big</span><svg onload="window.__pwned=4"></svg><iframe srcdoc="x"></iframe>';
    const workbook = {
      schema: 'tavro.calculate.workbook',
      formatVersion: 1,
      sheets: [{ id: 's1', name: 'Sheet1', cells: {}, objects: [{ id: 'o1', type: 'text', html, anchor: { row: 1, col: 1 }, width: 300, height: 80 }] }],
    };
    const { page, errors } = await openGrid(workbook);
    const frameEl = page.locator('.text-frame');
    await frameEl.waitFor({ timeout: TIMEOUT });
    await page.waitForTimeout(200);
    const found = await page.evaluate(() => {
      const el = /** @type {HTMLElement} */ (document.querySelector('.text-frame'));
      return {
        tags: [...el.querySelectorAll('*')].map((e) => e.localName),
        attributes: [...el.querySelectorAll('*')].flatMap((e) => e.getAttributeNames()),
        styles: [...el.querySelectorAll('*')].map((e) => e.getAttribute('style') ?? ''),
        text: el.textContent,
        pwned: /** @type {any} */ (window).__pwned,
      };
    });
    assert.deepEqual(found.tags, ['b', 'span']);
    assert.deepEqual(found.attributes, ['style', 'style']);
    assert.deepEqual(found.styles, ['color: rgb(192, 0, 0);', 'font-size: 18px;']);
    assert.equal(found.text, 'Bold link textbig');
    assert.equal(found.pwned, undefined);
    // Parsing the file's text in an inert document makes the browser report each inline handler
    // as blocked by the page's policy; none ever runs, and nothing else may be reported.
    assert.deepEqual(errors.filter((e) => !/^Executing inline event handler violates/.test(e)), []);
  });
});
