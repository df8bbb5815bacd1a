// @ts-check
// Insert ▸ Picture as a person uses it in headless Chromium: a file chosen in the file chooser
// becomes a picture object at the active cell, fitted to 260 × 180; a file that is not a raster
// picture is refused whatever its name says; undo removes the picture.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { gridSession, TIMEOUT } from './support/grid-session.mjs';
import { clickRibbonAction } from './support/harness.mjs';

const { openGrid } = gridSession();

/** A real PNG of the given size, one colour. */
function png(/** @type {number} */ width, /** @type {number} */ height) {
  const image = new PNG({ width, height });
  for (let i = 0; i < image.data.length; i += 4) image.data.set([30, 120, 200, 255], i);
  return PNG.sync.write(image);
}

/** @param {import('playwright-core').Page} page */
function objects(page) {
  return page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].objects ?? []);
}

/** @param {import('playwright-core').Page} page @param {{ name: string, mimeType: string, buffer: Buffer }} file */
async function choose(page, file) {
  const chooser = page.waitForEvent('filechooser', { timeout: TIMEOUT });
  await clickRibbonAction(page, 'insert-picture');
  await (await chooser).setFiles(file);
}

describe('pictures', { timeout: 120000 }, () => {
  test('a chosen picture is inserted at the active cell, fitted and undoable', async () => {
    const { page, errors, box: grid } = await openGrid();
    await page.locator('.name-box').fill('B2');
    await page.locator('.name-box').press('Enter');
    await choose(page, { name: 'wide.png', mimeType: 'image/png', buffer: png(400, 100) });
    await page.locator('img.sheet-object').waitFor({ timeout: TIMEOUT });
    const [object] = await objects(page);
    assert.deepEqual(
      [object.type, object.anchor.row, object.anchor.col, object.anchor.offsetX, object.width, object.height, object.lockAspectRatio, object.name],
      ['image', 1, 1, 6, 260, 65, true, 'wide.png'],
    );
    assert.match(object.src, /^data:image\/png;base64,iVBORw0KGgo/);
    const box = await page.locator('img.sheet-object').boundingBox();
    assert.ok(box && Math.abs(box.width - 260) < 1 && Math.abs(box.height - 65) < 1, 'drawn at its box');
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo), 1);
    await page.mouse.click(grid.x + 40, grid.y + 300);
    await page.keyboard.press('Control+z');
    assert.equal((await objects(page)).length, 0);
    await page.locator('img.sheet-object').waitFor({ state: 'detached', timeout: TIMEOUT });
    assert.deepEqual(errors, []);
  });

  test('a file that is not a raster picture is refused, whatever its name and type say', async () => {
    const { page, errors } = await openGrid();
    const svg = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"><rect width="9" height="9"/></svg>');
    for (const file of [
      { name: 'drawing.png', mimeType: 'image/png', buffer: svg },
      { name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('<img src=x onerror=alert(1)>') },
    ]) {
      await choose(page, file);
      await page.locator('.toast, [role="status"]', { hasText: 'Choose a PNG, JPEG, GIF, WEBP or BMP picture.' }).first().waitFor({ timeout: TIMEOUT });
    }
    assert.equal((await objects(page)).length, 0);
    assert.deepEqual(errors, []);
  });
});
