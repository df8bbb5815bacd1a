// @ts-check
// Sheets, sorting, filtering and tables in headless Chromium, driven like a person: dragging a
// tab, editing grouped sheets, the filter panel with its searchable list, Custom Sort, and a
// table that grows with Tab and gets a totals row.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openRecordedPage, clickRibbonAction, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;
const COL = 96;
const ROW = 22;

const suite = usePageSuite(['--force-device-scale-factor=1']);

/** @param {unknown[][]} rows */
function cellsOf(rows) {
  return rows.flatMap((r, i) => r.map((v, j) => [i, j, { v }])).filter((c) => /** @type {any} */ (c[2]).v !== null);
}

/** @param {unknown} workbook */
async function open(workbook) {
  const recorded = await openRecordedPage(suite.context());
  const { page } = recorded;
  await page.setViewportSize({ width: 1100, height: 700 });
  await page.goto(`${suite.url()}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  await page.evaluate((data) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(data), workbook);
  await frame(page);
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  return { ...recorded, box };
}

/** @param {import('playwright-core').Page} page */
function frame(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(null)))));
}

/** The ribbon is laid out by its own component; actions are pressed through their buttons. */
function act(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ id) {
  return page.evaluate((name) => {
    const button = /** @type {HTMLButtonElement | null} */ (document.querySelector(`[data-tavro-action="${name}"]`));
    if (!button) throw new Error(`no action ${name}`);
    button.click();
  }, id);
}

/** @param {import('playwright-core').Page} page */
function tabNames(page) {
  return page.locator('.sheet-tab').allTextContents();
}

/** @param {import('playwright-core').Page} page @param {string | null} sheet @param {number} row @param {number} col */
function value(page, sheet, row, col) {
  return page.evaluate(([s, r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.value(s, r, c), /** @type {const} */ ([sheet, row, col]));
}

/** @param {import('playwright-core').Page} page */
function history(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
}

/** @param {{x: number, y: number}} box */
function centre(box, /** @type {number} */ row, /** @type {number} */ col) {
  return { x: box.x + col * COL + COL / 2, y: box.y + row * ROW + ROW / 2 };
}

const threeSheets = {
  sheets: [
    { id: 's1', name: 'Alpha', cells: [] },
    { id: 's2', name: 'Beta <i>', cells: [] },
    { id: 's3', name: 'Gamma', cells: [] },
  ],
};

describe('sheet tabs', () => {
  test('dragging a tab moves the sheet to the mark, as one entry; names stay text', async () => {
    const { page, errors } = await open(threeSheets);
    assert.deepEqual(await tabNames(page), ['Alpha', 'Beta <i>', 'Gamma']);
    assert.equal(await page.locator('.sheet-tab i').count(), 0);
    const from = await page.locator('.sheet-tab', { hasText: 'Alpha' }).boundingBox();
    const to = await page.locator('.sheet-tab', { hasText: 'Gamma' }).boundingBox();
    assert.ok(from && to);
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(to.x + to.width / 2, to.y + 5, { steps: 4 });
    await page.mouse.move(to.x + to.width - 4, to.y + 5, { steps: 4 });
    assert.equal(await page.locator('.sheet-tab-drop').isVisible(), true);
    await page.mouse.up();
    assert.deepEqual(await tabNames(page), ['Beta <i>', 'Gamma', 'Alpha']);
    assert.equal(await history(page), 1);
    assert.deepEqual(errors, []);
  });

  test('Ctrl+click groups sheets: typing writes every grouped sheet; a plain click ungroups', async () => {
    const { page, box } = await open(threeSheets);
    await page.locator('.sheet-tab', { hasText: 'Beta' }).click({ modifiers: ['Control'] });
    await page.locator('.sheet-tab', { hasText: 'Gamma' }).click({ modifiers: ['Control'] });
    assert.equal(await page.locator('.sheet-group-indicator').textContent(), 'Grouped: 3');
    const a1 = centre(box, 0, 0);
    await page.mouse.click(a1.x, a1.y);
    await page.keyboard.type('42');
    await page.keyboard.press('Enter');
    for (const sheet of ['Alpha', 'Beta <i>', 'Gamma']) assert.equal(await value(page, sheet, 0, 0), 42, sheet);
    assert.equal(await history(page), 1);
    await page.locator('.sheet-tab', { hasText: 'Alpha' }).click();
    assert.equal(await page.locator('.sheet-group-indicator').isVisible(), false);
    await page.mouse.click(a1.x, a1.y + ROW);
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 'Alpha', 1, 0), 7);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Gamma', 1, 0)), null);
  });

  test('renaming in place refuses a duplicate and keeps the field open; Enter commits', async () => {
    const { page } = await open(threeSheets);
    await page.locator('.sheet-tab', { hasText: 'Gamma' }).dblclick();
    const input = page.locator('.sheet-tab-rename');
    await input.fill('alpha');
    await input.press('Enter');
    assert.equal(await input.isVisible(), true);
    assert.match((await page.locator('#toast').textContent()) ?? '', /Invalid or duplicate sheet name/);
    await input.fill('Delta');
    await input.press('Enter');
    assert.deepEqual(await tabNames(page), ['Alpha', 'Beta <i>', 'Delta']);
  });
});

const scores = {
  sheets: [
    {
      id: 's1',
      name: 'Scores',
      cells: cellsOf([
        ['Name', 'Class', 'Score'],
        ['Ivo', 'B', 7],
        ['Ana', 'A', 9],
        ['Eva', 'B', 4],
        ['Ante', 'A', 8],
        ['Zora', 'C', 6],
      ]),
    },
  ],
};

describe('rows and columns', () => {
  test('a double-click on a column edge fits the widest text; the header menu hides and shows', async () => {
    const { page, box } = await open({ sheets: [{ id: 's1', name: 'A', cells: cellsOf([['a much longer text than the column'], ['short']]) }] });
    const edge = { x: box.x + COL, y: box.y - 12 };
    await page.mouse.dblclick(edge.x, edge.y);
    const width = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().colWidths);
    assert.equal(width.length, 1);
    assert.equal(width[0][0], 0);
    assert.ok(width[0][1] > 150 && width[0][1] < 320, String(width[0][1]));
    // Right-click on the header of row 2: the menu acts on that whole row.
    await page.mouse.click(box.x - 20, box.y + ROW + ROW / 2, { button: 'right' });
    await page.locator('.tavro-popup-menu button', { hasText: 'Hide Rows' }).click();
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().hiddenRows), [1]);
    // Home ▸ Cells ▸ Format ▸ Unhide Rows, as a person opens it.
    await clickRibbonAction(page, 'cells-format');
    await page.getByRole('menuitem', { name: 'Unhide Rows' }).first().click();
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().hiddenRows ?? []), []);
    // Rows 2:3 grouped, collapsed and opened again.
    const a2 = { x: box.x + 10, y: box.y + ROW + ROW / 2 };
    await page.mouse.click(a2.x, a2.y);
    await page.keyboard.press('Shift+ArrowDown');
    await act(page, 'group-lines');
    await act(page, 'hide-detail');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().hiddenRows), [1, 2]);
    await act(page, 'show-detail');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().hiddenRows ?? []), []);
  });
});

describe('sort and filter', () => {
  test('the filter panel lists values as text, searches, and applies what is checked', async () => {
    const { page, box, errors } = await open({
      sheets: [{ ...scores.sheets[0], cells: [...cellsOf([['Name'], ['<img src=x onerror=alert(1)>'], ['Ana'], ['Ante'], ['Ivo']])] }],
    });
    const a1 = centre(box, 0, 0);
    await page.mouse.click(a1.x, a1.y);
    await act(page, 'filter');
    const panel = page.locator('.filter-panel');
    await panel.waitFor();
    assert.equal(await panel.locator('img').count(), 0);
    assert.deepEqual(await panel.locator('.filter-values label').allTextContents(), ['<img src=x onerror=alert(1)>', 'Ana', 'Ante', 'Ivo']);
    await panel.locator('input[type=search]').fill('an');
    assert.deepEqual(await panel.locator('.filter-values label').allTextContents(), ['Ana', 'Ante']);
    assert.equal(await panel.locator('button', { hasText: 'Clear shown' }).count(), 1);
    await panel.locator('button', { hasText: 'Clear shown' }).click();
    assert.match((await panel.locator('.filter-summary').textContent()) ?? '', /Selected 2 of 4 · Showing 2/);
    await panel.locator('button', { hasText: 'Apply' }).click();
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().filteredRows), [2, 3]);
    await frame(page);
    // The header cell now carries an active filter button.
    assert.equal(await page.locator('.filter-button[data-active="true"]').count(), 1);
    await act(page, 'clear-filter');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().filteredRows ?? []), []);
    assert.deepEqual(errors, []);
  });

  test('Custom Sort with headers and two levels; one entry "Custom sort"', async () => {
    const { page, box } = await open(scores);
    const a1 = centre(box, 0, 0);
    await page.mouse.click(a1.x, a1.y);
    await act(page, 'custom-sort');
    const dialog = page.locator('.sort-dialog');
    await dialog.waitFor();
    assert.equal(await dialog.locator('input').first().inputValue(), 'A1:C6');
    const selects = dialog.locator('.sort-levels select');
    // Level 1: Class ascending; level 2: Score descending.
    await selects.nth(0).selectOption({ label: 'Class' });
    await selects.nth(2).selectOption({ label: 'Score' });
    await selects.nth(3).selectOption('desc');
    await dialog.locator('.tavro-ui-button-primary').click();
    const names = [];
    for (let r = 1; r <= 5; r++) names.push(await value(page, null, r, 0));
    assert.deepEqual(names, ['Ana', 'Ante', 'Ivo', 'Eva', 'Zora']);
    assert.equal(await value(page, null, 0, 0), 'Name');
    const label = await page.evaluate(() => document.querySelector('[data-tavro-command="undo"]')?.getAttribute('disabled'));
    assert.equal(label, null);
    assert.equal(await history(page), 1);
  });

  test('sorting one column of a block asks to expand; accepting sorts whole rows', async () => {
    const { page, box } = await open(scores);
    const b2 = centre(box, 1, 2);
    await page.mouse.click(b2.x, b2.y);
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    /** @type {string[]} */
    const asked = [];
    page.once('dialog', (dialog) => {
      asked.push(dialog.message());
      void dialog.accept();
    });
    await act(page, 'sort-descending');
    assert.equal(asked.length, 1);
    const rows = [];
    for (let r = 1; r <= 5; r++) rows.push(`${await value(page, null, r, 0)} ${await value(page, null, r, 2)}`);
    assert.deepEqual(rows, ['Ana 9', 'Ante 8', 'Ivo 7', 'Zora 6', 'Eva 4']);
  });
});

describe('tables', () => {
  test('create a table, Tab in its last cell adds a row, the totals row sums it', async () => {
    const { page, box, errors } = await open(scores);
    const b2 = centre(box, 1, 1);
    await page.mouse.click(b2.x, b2.y);
    await act(page, 'insert-table');
    const dialog = page.locator('.table-dialog');
    await dialog.waitFor();
    assert.equal(await dialog.locator('input').nth(0).inputValue(), 'A1:C6');
    assert.equal(await dialog.locator('input').nth(1).inputValue(), 'Table1');
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached' });
    const table = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().tables[0]);
    assert.deepEqual((await table()).range, { minRow: 0, maxRow: 5, minCol: 0, maxCol: 2 });
    await frame(page);
    assert.equal(await page.locator('.filter-button:not([hidden])').count(), 3);
    // Tab in the last data cell: a new row, with the active cell at its start.
    const c6 = centre(box, 5, 2);
    await page.mouse.click(c6.x, c6.y);
    await page.keyboard.type('5');
    await page.keyboard.press('Tab');
    await page.waitForTimeout(50);
    assert.deepEqual((await table()).range, { minRow: 0, maxRow: 6, minCol: 0, maxCol: 2 });
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection().active), { row: 6, col: 0 });
    await page.keyboard.type('Mia');
    await page.keyboard.press('Tab');
    await page.keyboard.type('C');
    await page.keyboard.press('Tab');
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    await page.mouse.click(b2.x, b2.y);
    await act(page, 'table-totals');
    const t = await table();
    assert.equal(t.showTotals, true);
    assert.equal(t.range.maxRow, 7);
    assert.equal(await value(page, null, 7, 0), 'Total');
    assert.equal(await value(page, null, 7, 2), 7 + 9 + 4 + 8 + 5 + 10);
    // With totals, Tab in the last data cell adds the row before the totals row.
    const c7 = centre(box, 6, 2);
    await page.mouse.click(c7.x, c7.y);
    await page.keyboard.press('Tab');
    await page.waitForTimeout(50);
    assert.equal((await table()).range.maxRow, 8);
    assert.equal(await value(page, null, 8, 0), 'Total');
    // The manager lists it; Go To selects the whole table.
    await act(page, 'table-manager');
    const manager = page.locator('.table-manager');
    assert.match((await manager.locator('.filter-summary').textContent()) ?? '', /Showing 1 of 1 tables/);
    assert.equal(await manager.locator('strong').textContent(), 'Table1');
    await manager.locator('button', { hasText: 'Go To' }).click();
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection().range), { minRow: 0, maxRow: 8, minCol: 0, maxCol: 2 });
    assert.deepEqual(errors, []);
  });

  test('merging inside a table is refused with its own message', async () => {
    const { page, box } = await open({ sheets: [{ ...scores.sheets[0], tables: [{ id: 't1', name: 'Marks', range: { minRow: 0, maxRow: 5, minCol: 0, maxCol: 2 } }] }] });
    const a2 = centre(box, 1, 0);
    await page.mouse.click(a2.x, a2.y);
    await page.keyboard.press('Shift+ArrowRight');
    await act(page, 'merge-cells');
    assert.match((await page.locator('#toast').textContent()) ?? '', /inside a table cannot be merged/);
    assert.equal(await history(page), 0);
  });
});
