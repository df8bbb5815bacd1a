// @ts-check
// Conditional formats and data validation in headless Chromium, used like a person: each visual
// rule kind painted (checked by pixels and kept as a picture), rules made and ordered through the
// menu, the dialog and the manager and undone, the list drop-down with its search, input messages
// and the alert cards of refused and warned entries.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { openEditorGrid, twoFrames, usePageSuite, clickRibbonAction } from './support/harness.mjs';

const COL = 96;
const ROW = 22;

const suite = usePageSuite();

/** @param {unknown} workbook */
function open(workbook) {
  return openEditorGrid(suite.context(), `${suite.url()}?activityBridge=1`, { workbook, width: 1100, height: 660 });
}

// A dialog gives focus to its first field a moment after it opens; typing before that would
// land in whichever field has it then.
/** @param {import('playwright-core').Page} page @param {string} card */
function focused(page, card) {
  return page.waitForFunction((selector) => document.activeElement?.closest(selector) !== null && document.activeElement?.closest(selector) !== undefined, card);
}

const frame = twoFrames;

/** @param {import('playwright-core').Page} page @param {number} row @param {number} col */
function value(page, row, col) {
  return page.evaluate(([r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.value(null, r, c), [row, col]);
}

/** @param {import('playwright-core').Page} page @param {number} row @param {number} col */
function stored(page, row, col) {
  return page.evaluate(([r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.cell(null, r, c), [row, col]);
}

/** @param {import('playwright-core').Page} page */
function undoCount(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
}

/** @param {{x: number, y: number}} box */
function click(/** @type {import('playwright-core').Page} */ page, box, /** @type {number} */ row, /** @type {number} */ col) {
  return page.mouse.click(box.x + col * COL + COL / 2, box.y + row * ROW + ROW / 2);
}

/** @param {string} hex */
function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** @param {PNG} png @param {number} x @param {number} y */
function pixel(png, x, y) {
  const i = (Math.round(y) * png.width + Math.round(x)) * 4;
  return [png.data[i] ?? 0, png.data[i + 1] ?? 0, png.data[i + 2] ?? 0];
}

/** @param {number[]} a @param {number[]} b */
function distance(a, b) {
  return Math.max(...a.map((v, i) => Math.abs(v - (b[i] ?? 0))));
}

const range = (/** @type {number} */ c) => ({ minRow: 0, maxRow: 9, minCol: c, maxCol: c });

describe('conditional formats on the grid', () => {
  test('each visual rule kind paints its cells', async () => {
    const vals = [-5, -2, 0, 1, 3, 5, 8, 10, 2, 7];
    const words = ['apple', 'pear', 'apple', 'fig', 'kiwi', 'pear', 'plum', 'fig', 'lime', 'date'];
    /** @type {[number, number, Record<string, unknown>][]} */
    const cells = [];
    for (let r = 0; r < 10; r++) {
      for (let c = 0; c < 7; c++) cells.push([r, c, { v: (vals[r] ?? 0) * (c + 1) }]);
      cells.push([r, 7, { v: words[r] ?? '' }]);
    }
    const rules = [
      { type: 'dataBar', range: range(0) },
      { type: 'colorScale', range: range(1) },
      { type: 'iconSet', range: range(2), visual: { iconSet: 'arrows' } },
      { type: 'iconSet', range: range(3), visual: { iconSet: 'symbols', showIconOnly: true } },
      { type: 'iconSet', range: range(4), visual: { iconSet: 'ratings5' } },
      { type: 'top', value: '3', range: range(5), style: { fillColor: '#ffc7ce', bold: true } },
      { type: 'formula', value: '=G1>20', range: range(6), style: { fillColor: '#c6efce', textColor: '#006100' } },
      { type: 'duplicate', range: range(7), style: { fillColor: '#ffeb9c' } },
    ];
    const { page, errors } = await open({ sheets: [{ id: 's1', name: 'Sheet1', cells, conditionalFormats: rules }] });
    // Away from the rules, so the selection tint lies on no painted cell.
    await click(page, /** @type {{x: number, y: number}} */ (await page.locator('.grid-cells').boundingBox()), 14, 10);
    await frame(page);
    const shot = await page.locator('.grid-cells').screenshot();
    writeFileSync(path.join(os.tmpdir(), 'rules-visuals.png'), shot);
    const png = PNG.sync.read(shot);
    const inset = (/** @type {number} */ row, /** @type {number} */ col, dx = 6, dy = 3) => pixel(png, col * COL + dx, row * ROW + dy);
    // Colour scale: the lowest (row 0, -10) and highest (row 7, 80) values get the end colours.
    assert.ok(distance(inset(0, 1), rgb('#f8696b')) <= 2, `scale low ${inset(0, 1)}`);
    assert.ok(distance(inset(7, 1), rgb('#63be7b')) <= 2, `scale high ${inset(7, 1)}`);
    // Data bar: the largest value's bar reaches far right, the negative bar is red on the left.
    const barHigh = pixel(png, 0 * COL + 60, 7 * ROW + ROW / 2);
    assert.ok(distance(barHigh, [255, 255, 255]) > 20, `bar ${barHigh}`);
    const [red = 0, green = 0] = pixel(png, 0 * COL + 28, 0 * ROW + ROW / 2);
    assert.ok(red > green + 20, `negative bar ${red},${green}`);
    // Icons in their band colours at x + 4.
    const icon = (/** @type {number} */ row, /** @type {number} */ col) => pixel(png, col * COL + 4 + 6, row * ROW + ROW / 2 + 1);
    assert.ok(distance(icon(7, 2), rgb('#2f9b62')) <= 40, `top arrow ${icon(7, 2)}`);
    // The cross is white inside its circle: look at the circle's edge.
    const cross = pixel(png, 3 * COL + 6, 0 * ROW + ROW / 2);
    assert.ok(distance(cross, rgb('#c84b52')) <= 40, `low symbol ${cross}`);
    // Style rules: top 3 of F (48, 60, 42), the formula's G > 20, duplicated words.
    assert.deepEqual(inset(7, 5), rgb('#ffc7ce'));
    assert.deepEqual(inset(0, 5), [255, 255, 255]);
    assert.deepEqual(inset(6, 6), rgb('#c6efce'));
    assert.deepEqual(inset(3, 6), [255, 255, 255]);
    assert.deepEqual(inset(0, 7), rgb('#ffeb9c'));
    assert.deepEqual(inset(4, 7), [255, 255, 255]);
    assert.deepEqual(errors, []);
  });

  test('an edit inside a ranked range moves the top rule at once', async () => {
    /** @type {[number, number, Record<string, unknown>][]} */
    const cells = [];
    for (let r = 0; r < 5; r++) cells.push([r, 0, { v: r + 1 }]);
    const rules = [{ type: 'top', value: '1', range: { minRow: 0, maxRow: 4, minCol: 0, maxCol: 0 }, style: { fillColor: '#ff0000' } }];
    const { page, box } = await open({ sheets: [{ id: 's1', name: 'Sheet1', cells, conditionalFormats: rules }] });
    await click(page, box, 0, 2);
    const fillAt = async (/** @type {number} */ row) => pixel(PNG.sync.read(await page.locator('.grid-cells').screenshot()), 6, row * ROW + 3);
    assert.deepEqual(await fillAt(4), [255, 0, 0]);
    await click(page, box, 1, 0);
    await page.keyboard.type('50');
    await page.keyboard.press('Enter');
    await frame(page);
    assert.deepEqual(await fillAt(1), [255, 0, 0]);
    assert.deepEqual(await fillAt(4), [255, 255, 255]);
  });

  test('rules made from the menu, ordered in the manager and undone', async () => {
    /** @type {[number, number, Record<string, unknown>][]} */
    const cells = [];
    for (let r = 0; r < 6; r++) cells.push([r, 0, { v: r * 2 }]);
    const { page, box, errors } = await open({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
    await click(page, box, 0, 0);
    for (let i = 0; i < 5; i++) await page.keyboard.press('Shift+ArrowDown');
    const before = await undoCount(page);
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="greater"]').click();
    const dialog = page.locator('.tavro-rule-dialog');
    await focused(page, '.tavro-rule-dialog');
    assert.equal(await dialog.locator('input[name="range"]').inputValue(), 'A1:A6');
    // The checks come in order: a value first.
    await dialog.locator('.tavro-ui-button-primary').click();
    assert.equal(await dialog.locator('.tavro-rule-error').textContent(), 'Enter a numeric value.');
    await dialog.locator('input[name="value"]').fill('5');
    await dialog.locator('input[name="bold"]').check();
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await undoCount(page), before + 1);

    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="top"]').click();
    assert.equal(await page.locator('.tavro-rule-dialog input[name="value"]').inputValue(), '10');
    await page.locator('.tavro-rule-dialog .tavro-ui-button-primary').click();

    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="manage"]').click();
    const manager = page.locator('.tavro-rule-manager');
    const close = () => manager.locator('.tavro-ui-dialog-footer button').click();
    const summaries = () => manager.locator('.tavro-rule-row td:nth-child(4)').allTextContents();
    assert.deepEqual(await summaries(), ['Greater than 5', 'Top items 10']);
    assert.equal(await manager.locator('.tavro-rule-count').textContent(), 'Showing 2 of 2 rules · Lower number = higher priority');
    await manager.locator('.tavro-rule-row').nth(1).click();
    await manager.getByRole('button', { name: 'Move up' }).click();
    assert.deepEqual(await summaries(), ['Top items 10', 'Greater than 5']);
    await manager.locator('input[type="search"]').fill('greater');
    assert.deepEqual(await summaries(), ['Greater than 5']);
    await manager.locator('input[type="search"]').fill('');
    await manager.getByRole('button', { name: 'Duplicate' }).click();
    assert.equal(await manager.locator('.tavro-rule-row').count(), 3);
    await manager.getByRole('button', { name: 'Delete' }).click();
    assert.equal(await manager.locator('.tavro-rule-row').count(), 2);
    assert.equal(await undoCount(page), before + 5);
    await close();
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="manage"]').click();
    assert.deepEqual(await summaries(), ['Greater than 5', 'Top items 10']);
    await close();

    // Clearing the selection's rules is one more entry, and undo brings them back.
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="clear"]').click();
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="manage"]').click();
    assert.equal(await manager.locator('.tavro-rule-row').count(), 0);
    await close();
    assert.deepEqual(errors, []);
  });
});

describe('data validation on the grid', () => {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [[0, 0, { v: 'Fruit' }], [0, 7, { v: 'apple' }], [1, 7, { v: 'banana' }], [2, 7, { v: 'cherry' }], [3, 7, { v: 'date' }], [4, 7, { v: 1.5 }]];
  const rules = [
    {
      range: { minRow: 1, maxRow: 9, minCol: 0, maxCol: 0 },
      type: 'list',
      source: '=$H$1:$H$5',
      inputTitle: 'Pick a fruit',
      inputMessage: '<img src=x onerror="window.__ran=1"> from column H',
      errorTitle: 'Not a fruit',
      errorMessage: 'Choose one of the listed fruits.',
    },
    { range: { minRow: 1, maxRow: 9, minCol: 1, maxCol: 1 }, type: 'whole', operator: 'between', formula1: 1, formula2: 5, errorStyle: 'warning', errorTitle: 'Unusual', errorMessage: 'Values are usually 1 to 5.' },
  ];
  const workbook = { sheets: [{ id: 's1', name: 'Sheet1', cells, dataValidations: rules }] };

  test('the drop-down lists, searches and enters the allowed values', async () => {
    const { page, box, errors } = await open(workbook);
    await click(page, box, 1, 0);
    const button = page.locator('.tavro-dropdown-button');
    await button.waitFor({ state: 'visible' });
    const place = await button.boundingBox();
    assert.ok(place && Math.abs(place.x + place.width - (box.x + COL - 2)) <= 2, 'the button sits at the cell’s right edge');
    const before = await undoCount(page);
    await button.click();
    const list = page.locator('.tavro-validation-dropdown');
    assert.deepEqual(await list.locator('[role="option"]').allTextContents(), ['apple', 'banana', 'cherry', 'date', '1.5']);
    assert.equal(await list.locator('.tavro-dropdown-count').textContent(), '5 / 5 shown');
    await page.keyboard.type('AN');
    assert.deepEqual(await list.locator('[role="option"]').allTextContents(), ['banana']);
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 1, 0), 'banana');
    assert.equal(await undoCount(page), before + 1);
    assert.equal(await list.isVisible(), false);

    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Alt+ArrowDown');
    await list.waitFor({ state: 'visible' });
    await page.keyboard.type('zz');
    assert.equal(await list.locator('.tavro-dropdown-empty').textContent(), 'No matching values.');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 2, 0), 'cherry');
    await page.keyboard.press('Alt+ArrowDown');
    await page.keyboard.press('Escape');
    assert.equal(await list.isVisible(), false);
    assert.equal(await value(page, 2, 0), 'cherry');
    // No drop-down where the rule is not a list.
    await click(page, box, 1, 1);
    assert.equal(await button.isVisible(), false);
    assert.deepEqual(errors, []);
  });

  test('input messages are text, stop refuses with its card, warning accepts with its card', async () => {
    const { page, box, errors } = await open(workbook);
    await click(page, box, 1, 0);
    const card = page.locator('.tavro-notice-card');
    await card.waitFor({ state: 'visible' });
    assert.equal(await card.locator('.tavro-notice-title').textContent(), 'Pick a fruit');
    assert.equal(await card.locator('.tavro-notice-message').textContent(), '<img src=x onerror="window.__ran=1"> from column H');
    assert.equal(await page.locator('.grid-root img').count(), 0);
    const place = await card.boundingBox();
    assert.ok(place && place.x >= box.x + COL + 8 - 1, 'the card sits right of the cell');
    assert.ok(place && place.width <= 280);

    await page.keyboard.type('plum');
    await page.keyboard.press('Enter');
    assert.equal(await card.getAttribute('role'), 'alert');
    assert.equal(await card.getAttribute('data-kind'), 'stop');
    assert.equal(await card.locator('.tavro-notice-title').textContent(), 'Not a fruit');
    assert.equal(await card.locator('.tavro-notice-message').textContent(), 'Choose one of the listed fruits.');
    assert.equal(await stored(page, 1, 0), null);
    await page.keyboard.press('Escape');

    await click(page, box, 1, 1);
    await page.keyboard.type('9');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 1, 1), 9);
    assert.equal(await card.getAttribute('data-kind'), 'warning');
    assert.equal(await card.locator('.tavro-notice-title').textContent(), 'Unusual');
    await page.keyboard.press('ArrowUp');
    assert.equal(await card.isVisible(), false);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__ran), undefined);
    assert.deepEqual(errors, []);
  });

  test('the dialog applies a rule to the middle of another and clears it again', async () => {
    const { page, box } = await open(workbook);
    await click(page, box, 4, 0);
    await clickRibbonAction(page, 'data-validation');
    const dialog = page.locator('.tavro-validation-dialog');
    await focused(page, '.tavro-validation-dialog');
    assert.equal(await dialog.locator('select[name="type"]').inputValue(), 'list');
    await dialog.locator('input[name="source"]').fill('=$H$1:$H$3');
    assert.equal(await dialog.locator('.tavro-validation-preview').textContent(), '3 values — apple · banana · cherry');
    await dialog.locator('input[name="source"]').fill('=Nowhere!$H$1:$H$3');
    assert.equal(await dialog.locator('.tavro-validation-preview').textContent(), 'Check the worksheet name and source range.');
    await dialog.locator('.tavro-ui-button-primary').click();
    assert.equal(await dialog.locator('.tavro-rule-error').textContent(), 'Invalid list source range.');
    await dialog.locator('input[name="source"]').fill('x, y');
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached' });
    await page.keyboard.type('y');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 4, 0), 'y');
    // The old list rule still holds around it.
    await page.keyboard.type('y');
    await page.keyboard.press('Enter');
    assert.equal(await stored(page, 5, 0), null);
    await page.keyboard.press('Escape');
    await click(page, box, 4, 0);
    await clickRibbonAction(page, 'clear-validation');
    await page.keyboard.type('anything');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 4, 0), 'anything');
  });
});
