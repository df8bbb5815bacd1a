// @ts-check
// Copy and paste and the fill handle in headless Chromium with clipboard permissions, driven with
// the keyboard and the mouse: between two pages of the editor, from a plain HTML page, the same
// text from elsewhere, Paste Special, and the fill drag with its preview.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer, clickRibbonAction } from './support/harness.mjs';

const TIMEOUT = 15000;
const COL = 96;
const ROW = 22;
const shots = process.env['TAVRO_SCREENSHOTS'] ?? path.join(os.tmpdir(), 'tavro-clipboard-shots');

/** @type {Awaited<ReturnType<typeof launchBrowser>>} */
let browser;
/** @type {Awaited<ReturnType<typeof startServer>>} */
let server;

before(async () => {
  requireBuiltSite(siteDir());
  server = await startServer(siteDir());
  browser = await launchBrowser(['--force-device-scale-factor=1']);
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  // A page of another program: a plain HTML table and a paragraph, served from the same origin
  // only so that the permissions above apply to it.
  await browser.context.route(`${server.origin}/plain-page.html`, (route) =>
    route.fulfill({
      contentType: 'text/html',
      body: `<!doctype html><html><body><table id="t"><tr><td style="background-color:#ff0">Ana</td><td><b>12</b></td></tr><tr><td>Ivo <b>K.</b></td><td style="color:red;background-image:url(http://127.0.0.1:9/x.png)">=1+2</td></tr></table><p id="p">2</p></body></html>`,
    }),
  );
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openEditor() {
  const recorded = await openRecordedPage(browser.context);
  const { page } = recorded;
  await page.setViewportSize({ width: 1100, height: 700 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  /** @param {number} row @param {number} col */
  const at = (row, col) => ({ x: box.x + col * COL + COL / 2, y: box.y + row * ROW + ROW / 2 });
  /** @param {number} row @param {number} col @param {{ shift?: boolean }} [options] */
  const click = async (row, col, options = {}) => {
    const p = at(row, col);
    if (options.shift) await page.keyboard.down('Shift');
    await page.mouse.click(p.x, p.y);
    if (options.shift) await page.keyboard.up('Shift');
  };
  /** @param {number} row @param {number} col */
  const cell = (row, col) => page.evaluate(([r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.cell(null, r, c), [row, col]);
  const history = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
  return { ...recorded, box, at, click, cell, history };
}

/** @param {import('playwright-core').Page} page */
async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

describe('clipboard', () => {
  test('cells copied in one page of the editor paste with formulas and styles in another', async () => {
    const a = await openEditor();
    const b = await openEditor();
    await a.page.evaluate(() =>
      /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({
        sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 5, s: { bold: true } }], [1, 0, { f: '=A1*2' }]] }],
      }),
    );
    await settle(a.page);
    await a.click(0, 0);
    await a.click(1, 0, { shift: true });
    await a.page.keyboard.press('Control+c');
    await settle(a.page);
    // Other programs get displayed values, the HTML flavour carries the envelope.
    const flavours = await a.page.evaluate(async () => {
      const items = await navigator.clipboard.read();
      const item = items[0];
      return { types: item?.types ?? [], text: item ? await (await item.getType('text/plain')).text() : '' };
    });
    assert.equal(flavours.text, '5\n10');
    assert.ok(flavours.types.includes('text/html'));

    await b.page.bringToFront();
    await b.click(3, 2);
    const before = await b.history();
    await b.page.keyboard.press('Control+v');
    await settle(b.page);
    assert.deepEqual(await b.cell(3, 2), { v: 5, s: { bold: true } });
    assert.deepEqual(await b.cell(4, 2), { f: '=C4*2' }, 'the formula came along and shifted');
    assert.equal((await b.history()) - before, 1, 'one history entry');
    assert.deepEqual(a.errors, []);
    assert.deepEqual(b.errors, []);
    await a.page.close();
    await b.page.close();
  });

  test('a table copied from a plain page pastes as typed text, and equal text is not our copy', async () => {
    const plain = await browser.context.newPage();
    await plain.goto(`${server.origin}/plain-page.html`);
    const editor = await openEditor();
    // Our copy of =1+1 shows 2.
    await editor.click(0, 0);
    await editor.page.keyboard.type('=1+1\n');
    await editor.click(0, 0);
    await editor.page.keyboard.press('Control+c');
    await settle(editor.page);

    // The same text "2" copied from the other page is pasted as that text, not as our formula.
    await plain.bringToFront();
    await plain.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(/** @type {Node} */ (document.getElementById('p')));
      getSelection()?.removeAllRanges();
      getSelection()?.addRange(range);
    });
    await plain.keyboard.press('Control+c');
    await editor.page.bringToFront();
    await editor.click(0, 3);
    await editor.page.keyboard.press('Control+v');
    await settle(editor.page);
    assert.deepEqual(await editor.cell(0, 3), { v: 2 });

    // The table: cells split as the table has them; markup inside a cell is only text.
    await plain.bringToFront();
    await plain.evaluate(() => {
      const range = document.createRange();
      range.selectNode(/** @type {Node} */ (document.getElementById('t')));
      getSelection()?.removeAllRanges();
      getSelection()?.addRange(range);
    });
    await plain.keyboard.press('Control+c');
    await editor.page.bringToFront();
    await editor.click(5, 0);
    await editor.page.keyboard.press('Control+v');
    await settle(editor.page);
    // Formatting comes along only from the allowed keys: a fill, bold over the whole cell, a
    // colour; not the bold of part of a cell nor a background picture.
    assert.deepEqual(await editor.cell(5, 0), { v: 'Ana', s: { fillColor: '#ffff00' } });
    assert.deepEqual(await editor.cell(5, 1), { v: 12, s: { bold: true } });
    assert.deepEqual(await editor.cell(6, 0), { v: 'Ivo K.' });
    assert.deepEqual(await editor.cell(6, 1), { f: '=1+2', s: { textColor: '#ff0000' } }, 'typed in as if entered');
    assert.equal(await editor.page.evaluate(() => document.querySelectorAll('b').length), 0, 'nothing from the clipboard entered the page');
    assert.deepEqual(editor.errors, []);
    await plain.close();
    await editor.page.close();
  });

  test('a cut moves the cells once, formulas elsewhere follow, and one undo puts it back', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('7\n8\n');
    await editor.click(0, 1);
    await page.keyboard.type('=SUM(A1:A2)\n');
    await editor.click(0, 0);
    await editor.click(1, 0, { shift: true });
    await page.keyboard.press('Control+x');
    await editor.click(4, 3);
    const before = await editor.history();
    await page.keyboard.press('Control+v');
    await settle(page);
    assert.deepEqual(await editor.cell(4, 3), { v: 7 });
    assert.equal(await editor.cell(0, 0), null);
    assert.deepEqual(await editor.cell(0, 1), { f: '=SUM(D5:D6)' });
    assert.equal((await editor.history()) - before, 1);
    // The cut is spent: pasting again elsewhere changes nothing.
    await editor.click(10, 0);
    await page.keyboard.press('Control+v');
    await settle(page);
    assert.equal(await editor.cell(10, 0), null);
    assert.equal((await editor.history()) - before, 1);
    await page.keyboard.press('Control+z');
    await settle(page);
    assert.deepEqual(await editor.cell(0, 0), { v: 7 });
    assert.equal(await editor.cell(4, 3), null);
    assert.deepEqual(await editor.cell(0, 1), { f: '=SUM(A1:A2)' });
    assert.deepEqual(editor.errors, []);
    await page.close();
  });

  test('the format painter lays the formatting on the next range; the grid menu copies and pastes', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await page.evaluate(() =>
      /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({
        sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 'head', s: { bold: true } }], [0, 2, { v: 1 }], [1, 3, { v: 2 }]] }],
      }),
    );
    await settle(page);
    await editor.click(0, 0);
    await clickRibbonAction(page, 'clipboard-format-painter');
    assert.equal(await page.locator('[data-tavro-action="clipboard-format-painter"]').getAttribute('aria-pressed'), 'true');
    const from = editor.at(0, 2);
    const to = editor.at(1, 3);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 3 });
    await page.mouse.up();
    await settle(page);
    assert.deepEqual(await editor.cell(0, 2), { v: 1, s: { bold: true } });
    assert.deepEqual(await editor.cell(1, 3), { v: 2, s: { bold: true } });
    assert.equal(await page.locator('[data-tavro-action="clipboard-format-painter"]').getAttribute('aria-pressed'), 'false', 'one use');

    const source = editor.at(0, 0);
    await page.mouse.click(source.x, source.y, { button: 'right' });
    await page.getByRole('menuitem', { name: 'Copy' }).click();
    const target = editor.at(6, 1);
    await page.mouse.click(target.x, target.y, { button: 'right' });
    await page.getByRole('menuitem', { name: 'Paste', exact: true }).click();
    await settle(page);
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell(null, 6, 1) !== null, null, { timeout: TIMEOUT });
    assert.deepEqual(await editor.cell(6, 1), { v: 'head', s: { bold: true } });
    assert.deepEqual(editor.errors, []);
    await page.close();
  });

  test('two ranges copied together paste in their places from the active cell', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('left\n');
    await editor.click(0, 2);
    await page.keyboard.type('=A1&"!"\n');
    await editor.click(0, 0);
    const other = editor.at(0, 2);
    await page.keyboard.down('Control');
    await page.mouse.click(other.x, other.y);
    await page.keyboard.up('Control');
    await page.keyboard.press('Control+c');
    await editor.click(5, 1);
    const before = await editor.history();
    await page.keyboard.press('Control+v');
    await settle(page);
    assert.deepEqual(await editor.cell(5, 1), { v: 'left' });
    assert.deepEqual(await editor.cell(5, 3), { f: '=B6&"!"' });
    assert.equal(await editor.cell(5, 2), null);
    assert.equal((await editor.history()) - before, 1);
    assert.deepEqual(editor.errors, []);
    await page.close();
  });

  test('Paste Special pastes values and adds to the cells there', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('4\n=A1*10\n');
    await editor.click(0, 2);
    await page.keyboard.type('1\n1\n');
    await editor.click(0, 0);
    await editor.click(1, 0, { shift: true });
    await page.keyboard.press('Control+c');
    await editor.click(0, 2);
    await clickRibbonAction(page, 'clipboard-paste-special');
    const dialog = page.locator('.paste-special-dialog');
    await dialog.waitFor({ timeout: TIMEOUT });
    await dialog.getByLabel('Values', { exact: true }).check();
    await dialog.getByLabel('Add').check();
    await page.screenshot({ path: path.join(shots, 'paste-special.png') });
    await dialog.getByRole('button', { name: 'Paste' }).click();
    await settle(page);
    assert.deepEqual(await editor.cell(0, 2), { v: 5 });
    assert.deepEqual(await editor.cell(1, 2), { v: 41 });
    assert.equal(await page.locator('.paste-special-dialog').count(), 0);
    assert.deepEqual(editor.errors, []);
    await page.close();
  });
});

describe('fill handle', () => {
  test('dragging shows a dashed preview and fills the series in one entry', async () => {
    const editor = await openEditor();
    const { page, box } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('1\n3\n');
    await editor.click(0, 0);
    await editor.click(1, 0, { shift: true });
    const before = await editor.history();
    // The handle sits on the bottom-right corner of A1:A2.
    await page.mouse.move(box.x + COL - 1, box.y + 2 * ROW - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + COL / 2, box.y + 5 * ROW + ROW / 2, { steps: 6 });
    await settle(page);
    const preview = await page.evaluate(() => /** @type {any} */ (window).TavroClipboard.fillPreview());
    assert.deepEqual(preview, { minRow: 0, maxRow: 5, minCol: 0, maxCol: 0 });
    await page.screenshot({ path: path.join(shots, 'fill-preview.png') });
    await page.mouse.up();
    await settle(page);
    const values = [];
    for (let r = 2; r <= 5; r++) values.push((await editor.cell(r, 0))?.v);
    assert.deepEqual(values, [5, 7, 9, 11]);
    assert.equal((await editor.history()) - before, 1);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroClipboard.fillPreview()), null);

    // Upwards from the same pair, after moving it down: the series runs backwards.
    await editor.click(10, 2);
    await page.keyboard.type('Monday\n');
    await editor.click(10, 2);
    await page.mouse.move(box.x + 3 * COL - 1, box.y + 11 * ROW - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + 3 * COL - 10, box.y + 8 * ROW + 5, { steps: 4 });
    await page.mouse.up();
    await settle(page);
    assert.deepEqual(await editor.cell(8, 2), { v: 'Saturday' });
    assert.deepEqual(await editor.cell(9, 2), { v: 'Sunday' });

    // To the right, from a row of two months, and to the left from the same seed.
    await editor.click(14, 1);
    await page.keyboard.type('Jan');
    await page.keyboard.press('Tab');
    await page.keyboard.type('Feb\n');
    await editor.click(14, 1);
    await editor.click(14, 2, { shift: true });
    await page.mouse.move(box.x + 3 * COL - 1, box.y + 15 * ROW - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + 4 * COL + COL / 2, box.y + 14 * ROW + ROW / 2, { steps: 4 });
    await page.mouse.up();
    await settle(page);
    assert.deepEqual(await editor.cell(14, 3), { v: 'Mar' });
    assert.deepEqual(await editor.cell(14, 4), { v: 'Apr' });
    await editor.click(14, 1);
    await editor.click(14, 2, { shift: true });
    await page.mouse.move(box.x + 3 * COL - 1, box.y + 15 * ROW - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + COL / 2, box.y + 14 * ROW + ROW / 2, { steps: 4 });
    await page.mouse.up();
    await settle(page);
    assert.deepEqual(await editor.cell(14, 0), { v: 'Dec' });
    assert.deepEqual(editor.errors, []);
    await page.close();
  });

  test('a drag past the bottom edge scrolls the view and the preview follows', async () => {
    const editor = await openEditor();
    const { page, box } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('1\n2\n');
    await editor.click(0, 0);
    await editor.click(1, 0, { shift: true });
    await page.mouse.move(box.x + COL - 1, box.y + 2 * ROW - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + COL / 2, box.y + box.height - 4, { steps: 4 });
    await page.waitForFunction(() => /** @type {any} */ (window).TavroClipboard.fillPreview()?.maxRow > 40, null, { timeout: TIMEOUT });
    await page.mouse.up();
    await settle(page);
    const last = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection().range.maxRow);
    assert.ok(last > 40);
    assert.deepEqual(await editor.cell(last, 0), { v: last + 1 });
    assert.deepEqual(editor.errors, []);
    await page.close();
  });

  test('a double click on the handle fills down beside the data', async () => {
    const editor = await openEditor();
    const { page, box } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('a\nb\nc\nd\n');
    await editor.click(0, 1);
    await page.keyboard.type('Item 09\n');
    await editor.click(0, 1);
    await page.mouse.dblclick(box.x + 2 * COL - 1, box.y + ROW - 1);
    await settle(page);
    assert.deepEqual(await editor.cell(3, 1), { v: 'Item 12' });
    assert.equal(await editor.cell(4, 1), null);
    assert.deepEqual(editor.errors, []);
    await page.close();
  });
});

describe('fill dialogs', () => {
  test('a custom list saved in the dialog is stored and continues a fill', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await page.evaluate(() => localStorage.removeItem('tavroCalculate.customFillLists.v1'));
    await editor.click(0, 0);
    await page.keyboard.type('mid\n');
    await clickRibbonAction(page, 'editing-fill');
    await page.getByRole('menuitem', { name: 'Custom Lists…' }).click();
    const dialog = page.locator('.custom-lists-dialog');
    await dialog.waitFor({ timeout: TIMEOUT });
    // Built-in lists are read-only.
    await dialog.locator('select').selectOption({ label: 'EN · Days' });
    assert.equal(await dialog.locator('textarea').inputValue(), 'Monday\nTuesday\nWednesday\nThursday\nFriday\nSaturday\nSunday');
    assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), true);
    await dialog.getByRole('button', { name: 'New' }).click();
    await dialog.locator('textarea').fill('only one');
    await dialog.getByRole('button', { name: 'Save' }).click();
    assert.equal(await dialog.locator('[role="status"]').textContent(), 'Enter 2–100 unique items, one per line.');
    await dialog.locator('textarea').fill('low\nmid\nhigh');
    await dialog.getByRole('button', { name: 'Save' }).click();
    assert.equal(await dialog.locator('[role="status"]').textContent(), 'List saved.');
    await page.screenshot({ path: path.join(shots, 'custom-lists.png') });
    assert.deepEqual(JSON.parse((await page.evaluate(() => localStorage.getItem('tavroCalculate.customFillLists.v1'))) ?? 'null'), [
      { name: 'low · mid · high', entries: ['low', 'mid', 'high'] },
    ]);
    await page.keyboard.press('Escape');
    assert.equal(await dialog.count(), 0);

    // The fill handle continues the list, wrapping round.
    await editor.click(0, 0);
    const { box } = editor;
    await page.mouse.move(box.x + COL - 1, box.y + ROW - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + COL / 2, box.y + 2 * ROW + ROW / 2, { steps: 3 });
    await page.mouse.up();
    await settle(page);
    assert.deepEqual(await editor.cell(1, 0), { v: 'high' });
    assert.deepEqual(await editor.cell(2, 0), { v: 'low' });

    // Fill Down (the menu, and Ctrl+D) copies instead of continuing the list.
    await editor.click(0, 0);
    await editor.click(2, 0, { shift: true });
    await clickRibbonAction(page, 'editing-fill');
    await page.getByRole('menuitem', { name: 'Down' }).click();
    await settle(page);
    assert.deepEqual(await editor.cell(2, 0), { v: 'mid' });
    await editor.click(0, 1);
    await page.keyboard.type('Monday\n');
    await editor.click(0, 1);
    await editor.click(1, 1, { shift: true });
    await page.keyboard.press('Control+d');
    await settle(page);
    assert.deepEqual(await editor.cell(1, 1), { v: 'Monday' });
    assert.deepEqual(editor.errors, []);
    await page.close();
  });

  test('the Series dialog steps months from a date, keeping month ends', async () => {
    const editor = await openEditor();
    const { page } = editor;
    await editor.click(0, 0);
    await page.keyboard.type('2024-01-31\n');
    await editor.click(0, 0);
    await editor.click(3, 0, { shift: true });
    await clickRibbonAction(page, 'editing-fill');
    await page.getByRole('menuitem', { name: 'Series…' }).click();
    const dialog = page.locator('.fill-series-dialog');
    await dialog.waitFor({ timeout: TIMEOUT });
    await dialog.getByLabel('Date', { exact: true }).check();
    await dialog.getByLabel('Month', { exact: true }).check();
    await page.screenshot({ path: path.join(shots, 'fill-series.png') });
    await dialog.getByRole('button', { name: 'OK' }).click();
    await settle(page);
    // 29 February, 31 March and 30 April 2024.
    assert.deepEqual(await Promise.all([1, 2, 3].map(async (r) => (await editor.cell(r, 0))?.v)), [45351, 45382, 45412]);
    assert.deepEqual(editor.errors, []);
    await page.close();
  });
});
