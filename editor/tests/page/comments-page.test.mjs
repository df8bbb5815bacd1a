// @ts-check
// Cell comments as a person uses them in headless Chromium: New Comment on a cell, the red
// corner marker and its hover card, Edit, Resolve and Delete from the list, each undoable, and
// markup in a comment's text or author shown as text.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { COL, frame, gridSession, ROW, TIMEOUT } from './support/grid-session.mjs';
import { clickRibbonAction } from './support/harness.mjs';

const { openGrid } = gridSession();

/** @param {import('playwright-core').Page} page */
function comments(page) {
  return page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].comments ?? []);
}

/** @param {import('playwright-core').Page} page @param {string} ref */
async function go(page, ref) {
  await page.locator('.name-box').fill(ref);
  await page.locator('.name-box').press('Enter');
}

/** The red share of the pixels in a cell's top-right corner. */
function markerRed(/** @type {import('playwright-core').Page} */ page, /** @type {number} */ row, /** @type {number} */ col) {
  return page.evaluate(
    ({ r, c, w, h }) => {
      const canvas = /** @type {HTMLCanvasElement} */ (document.querySelector('.grid-cells'));
      const ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
      const data = ctx.getImageData((c + 1) * w - 4, r * h + 1, 3, 2).data;
      let red = 0;
      for (let i = 0; i < data.length; i += 4) if ((data[i] ?? 0) > 180 && (data[i + 1] ?? 255) < 90) red++;
      return red;
    },
    { r: row, c: col, w: COL, h: ROW },
  );
}

describe('comments', { timeout: 120000 }, () => {
  test('add, hover, edit, resolve and delete a comment, each one undoable entry', async () => {
    const { page, errors, box } = await openGrid();
    await go(page, 'C3');
    await clickRibbonAction(page, 'comment-new');
    const text = page.locator('.comment-dialog textarea');
    await text.waitFor({ timeout: TIMEOUT });
    assert.equal(await page.locator('.comment-dialog-cell').textContent(), 'C3');
    // An empty comment is refused in the dialog.
    await page.locator('.comment-dialog .tavro-ui-button-primary').click();
    await page.locator('.comment-dialog .what-if-status', { hasText: 'Enter a comment.' }).waitFor({ timeout: TIMEOUT });
    await text.fill('Check the total\nagainst last week');
    await page.locator('.comment-dialog .tavro-ui-button-primary').click();
    await page.locator('.comment-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    let list = await comments(page);
    assert.deepEqual(list.map((/** @type {any} */ c) => [c.row, c.col, c.text, c.resolved]), [[2, 2, 'Check the total\nagainst last week', false]]);
    await frame(page);
    assert.ok((await markerRed(page, 2, 2)) > 0, 'red corner marker');
    assert.equal(await markerRed(page, 2, 3), 0, 'no marker on the neighbour');

    // Resting on the marker shows the card beside the cell.
    await page.mouse.move(box.x + 3 * COL - 2, box.y + 2 * ROW + 2);
    const card = page.locator('.comment-card');
    await card.waitFor({ state: 'visible', timeout: TIMEOUT });
    assert.match((await card.textContent()) ?? '', /C3Check the total/);
    const cardBox = await card.boundingBox();
    assert.ok(cardBox && cardBox.x >= box.x + 3 * COL + 8 - 1, 'card right of the cell');
    await page.mouse.move(box.x + 5 * COL, box.y + 8 * ROW);
    await card.waitFor({ state: 'hidden', timeout: TIMEOUT });

    // Moving onto the cell with the keyboard shows the card too; moving off hides it.
    await go(page, 'C4');
    await card.waitFor({ state: 'hidden', timeout: TIMEOUT });
    await page.keyboard.press('ArrowUp');
    await card.waitFor({ state: 'visible', timeout: TIMEOUT });
    await page.keyboard.press('ArrowRight');
    await card.waitFor({ state: 'hidden', timeout: TIMEOUT });
    await page.keyboard.press('ArrowLeft');

    // Edit from the ribbon: unchanged text records nothing; a new text records "Edit comment".
    const undoCount = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
    const before = await undoCount();
    await clickRibbonAction(page, 'comment-edit');
    await page.locator('.comment-dialog .tavro-ui-button-primary').click();
    assert.equal(await undoCount(), before);
    await clickRibbonAction(page, 'comment-edit');
    await page.locator('.comment-dialog textarea').fill('Checked.');
    await page.locator('.comment-dialog .tavro-ui-button-primary').click();
    await page.locator('.comment-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    assert.equal((await comments(page))[0].text, 'Checked.');
    assert.equal(await undoCount(), before + 1);

    // Resolve from the list: gone from the grid and the list, kept in the workbook.
    await clickRibbonAction(page, 'comment-show-all');
    const item = page.locator('.comments-panel-item');
    await item.waitFor({ timeout: TIMEOUT });
    assert.equal(await item.locator('.comments-panel-text').textContent(), 'Checked.');
    await item.locator('[data-action="comments.resolveShort"]').click();
    await page.locator('.comments-panel-empty', { hasText: 'No open comments.' }).waitFor({ timeout: TIMEOUT });
    list = await comments(page);
    assert.deepEqual(list.map((/** @type {any} */ c) => c.resolved), [true]);
    await frame(page);
    assert.equal(await markerRed(page, 2, 2), 0, 'resolved comment is not marked');

    // Undo brings it back as open; Delete removes it; undo restores it.
    await page.mouse.click(box.x + COL / 2, box.y + 10 * ROW);
    await page.keyboard.press('Control+z');
    await item.waitFor({ timeout: TIMEOUT });
    assert.deepEqual((await comments(page)).map((/** @type {any} */ c) => c.resolved), [false]);
    await item.locator('[data-action="comments.deleteShort"]').click();
    await page.locator('.comments-panel-empty').waitFor({ timeout: TIMEOUT });
    assert.equal((await comments(page)).length, 0);
    await page.mouse.click(box.x + COL / 2, box.y + 10 * ROW);
    await page.keyboard.press('Control+z');
    assert.equal((await comments(page)).length, 1);
    assert.deepEqual(errors, []);
  });

  test('markup in a comment text or author from a workbook is shown as text and makes no element', async () => {
    const hostile = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
    const workbook = {
      schema: 'tavro.calculate.workbook',
      formatVersion: 1,
      sheets: [{ id: 'sheet-1', name: 'Sheet1', cells: {}, comments: [{ id: 'c1', row: 0, col: 1, text: hostile, author: '<script>window.__pwned=2</script>', resolved: false }] }],
    };
    const { page, errors, box } = await openGrid(workbook);
    await page.mouse.move(box.x + 2 * COL - 2, box.y + 2);
    const card = page.locator('.comment-card');
    await card.waitFor({ state: 'visible', timeout: TIMEOUT });
    await clickRibbonAction(page, 'comment-show-all');
    await page.locator('.comments-panel-item').waitFor({ timeout: TIMEOUT });
    const found = await page.evaluate(() => ({
      elements: document.querySelectorAll('.comment-card img, .comment-card b, .comment-card script, .comments-panel img, .comments-panel b, .comments-panel script').length,
      card: document.querySelector('.comment-card-text')?.textContent,
      panel: document.querySelector('.comments-panel-text')?.textContent,
      pwned: /** @type {any} */ (window).__pwned,
    }));
    assert.deepEqual(found, { elements: 0, card: hostile, panel: hostile, pwned: undefined });
    assert.deepEqual(errors, []);
  });

  test('a comment on a merged range is marked and hovered at the merged area\'s corner', async () => {
    const workbook = {
      sheets: [{ id: 's1', name: 'Sheet1', cells: [], merges: [{ minRow: 1, maxRow: 2, minCol: 1, maxCol: 2 }], comments: [{ id: 'c1', row: 1, col: 1, text: 'On the merge' }] }],
    };
    const { page, errors, box } = await openGrid(workbook);
    assert.ok((await markerRed(page, 1, 2)) > 0, 'marker at the merged corner');
    assert.equal(await markerRed(page, 1, 1), 0, 'none inside the merge');
    await page.mouse.move(box.x + 3 * COL - 2, box.y + ROW + 2);
    await page.locator('.comment-card').waitFor({ state: 'visible', timeout: TIMEOUT });
    const card = await page.locator('.comment-card').boundingBox();
    assert.ok(card && card.x >= box.x + 3 * COL + 7, 'card right of the merged area');
    assert.deepEqual(errors, []);
  });
});
