// QR Codes and bar codes as a person inserts them, and every QR error-correction level read
// back from the page's own drawing by an independent decoder.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { openRecordedPage, clickRibbonAction, usePageSuite } from './support/harness.mjs';

const load = createRequire(import.meta.url);
/** @type {any} */
const jsqrModule = load('jsqr');
/** @type {(data: Uint8ClampedArray, width: number, height: number) => { data: string } | null} */
const jsQR = jsqrModule.default ?? jsqrModule;
const TIMEOUT = 15000;

const suite = usePageSuite(['--force-device-scale-factor=1']);

async function openEditor() {
  const recorded = await openRecordedPage(suite.context());
  await recorded.page.setViewportSize({ width: 1200, height: 800 });
  await recorded.page.goto(`${suite.url()}?activityBridge=1`);
  await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  return recorded;
}

describe('codes', { timeout: 120000 }, () => {
  test('every QR error-correction level decodes back to its text', async () => {
    const { page, errors } = await openEditor();
    for (const level of ['L', 'M', 'Q', 'H']) {
      const text = `Razred 7.b · ${level} · https://example.org/škola?id=42`;
      // The page draws its own SVG into a canvas; the pixels go to the decoder here.
      const { width, height, pixels } = await page.evaluate(async ([t, l]) => {
        const result = await /** @type {any} */ (window).TavroCodeGenerator.generateQrCode(t, { level: l, module: 4 });
        const img = new Image();
        img.src = result.dataUrl;
        await img.decode();
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
        ctx.drawImage(img, 0, 0);
        const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        return { width: canvas.width, height: canvas.height, pixels: Array.from(data) };
      }, [text, level]);
      const found = jsQR(new Uint8ClampedArray(pixels), width, height);
      assert.ok(found, `decoded at level ${level}`);
      assert.equal(found.data, text);
    }
    assert.deepEqual(errors, []);
  });

  test('Insert ▸ QR Code places the code at the active cell; dragging moves it and Delete removes it, each undoable', async () => {
    const { page, errors } = await openEditor();
    await page.locator('.name-box').fill('C3');
    await page.locator('.name-box').press('Enter');
    await clickRibbonAction(page, 'insert-qr');
    await page.locator('.code-dialog input').fill('https://example.org');
    await page.locator('.code-preview[src^="data:image/svg+xml"]').waitFor({ timeout: TIMEOUT });
    await page.locator('.code-dialog button', { hasText: 'Insert' }).click();
    const object = page.locator('img.sheet-object');
    await object.waitFor({ timeout: TIMEOUT });
    const objects = () =>
      page.evaluate(() => {
        const app = /** @type {any} */ (window).TavroSheetsApp;
        const sheet = JSON.parse(app.workbookDocument()).sheets[0];
        return sheet.objects ?? [];
      });
    let list = await objects();
    assert.equal(list.length, 1);
    assert.deepEqual([list[0].type, list[0].anchor.row, list[0].anchor.col], ['qr', 2, 2]);
    const box = await object.boundingBox();
    assert.ok(box);
    await page.mouse.move(box.x + 20, box.y + 20);
    await page.mouse.down();
    await page.mouse.move(box.x + 220, box.y + 20, { steps: 5 });
    await page.mouse.up();
    await page.waitForTimeout(100);
    list = await objects();
    assert.ok(list[0].anchor.col > 2, 'moved to the right');
    await page.keyboard.press('Delete');
    await page.waitForTimeout(100);
    assert.equal((await objects()).length, 0);
    await page.keyboard.press('Control+z');
    assert.equal((await objects()).length, 1);
    assert.deepEqual(errors, []);
  });
});
