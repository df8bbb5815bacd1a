// @ts-check
// Pivot Tables in headless Chromium, driven like a person: the builder panel (a field dragged
// into Columns, live preview, Apply), Refresh after a source edit and its undo, a slicer and a
// timeline filtering the pivot, a pivot chart following the pivot, and a slicer over many
// values that keeps only the buttons in view.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { clickRibbonAction } from './support/harness.mjs';
import { seriousViolations } from './support/axe.mjs';
import { frame, gridSession, TIMEOUT } from './support/grid-session.mjs';
import { salesCells } from './support/pivot-sales.mjs';

const { openGrid } = gridSession();

/** The editor at 1280 × 760 (room for the builder beside the grid) with the workbook loaded. @param {unknown} workbook */
async function open(workbook) {
  const opened = await openGrid(workbook);
  await opened.page.setViewportSize({ width: 1280, height: 760 });
  await frame(opened.page);
  return opened;
}

/** @param {import('playwright-core').Page} page @param {string} sheet @param {number} row @param {number} from @param {number} to */
function line(page, sheet, row, from, to) {
  return page.evaluate(
    ([s, r, a, b]) => {
      const bridge = /** @type {any} */ (window).TavroCalculateActivityBridge;
      const out = [];
      for (let c = /** @type {number} */ (a); c <= /** @type {number} */ (b); c++) out.push(bridge.cell(s, r, c) === null ? null : bridge.value(s, r, c));
      return out;
    },
    /** @type {const} */ ([sheet, row, from, to]),
  );
}

/** @param {import('playwright-core').Page} page */
function undoCount(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
}

/** Builds Region in Rows, Product in Columns, SUM of Sales, through the builder. */
async function buildPivot(/** @type {import('playwright-core').Page} */ page, /** @type {{x: number, y: number}} */ box) {
  await page.mouse.click(box.x + 40, box.y + 30);
  await clickRibbonAction(page, 'insert-pivot');
  await page.locator('.pivot-builder').waitFor({ timeout: TIMEOUT });
  await page.locator('.pivot-field[data-field="1"]').dragTo(page.locator('.pivot-area[data-area="columns"]'));
  await page.locator('.pivot-area[data-area="columns"] .pivot-chip', { hasText: 'Product' }).waitFor({ timeout: TIMEOUT });
  await page.locator('.pivot-apply').click();
  await frame(page);
}

describe('pivot tables', () => {
  test('the builder previews live, Apply writes the pivot on a new sheet as one entry', async () => {
    const { page, box, errors } = await open({ sheets: [{ id: 's1', name: 'Sales', cells: salesCells() }] });
    await page.mouse.click(box.x + 40, box.y + 30);
    await clickRibbonAction(page, 'insert-pivot');
    await page.locator('.pivot-builder').waitFor({ timeout: TIMEOUT });
    // A new pivot starts with the first field in Rows and the first plain numeric field summed.
    assert.match(await page.locator('.pivot-preview-title').innerText(), /SUM Sales$/);
    assert.deepEqual(await page.locator('.pivot-preview-list li').allInnerTexts(), ['North\n15', 'South\n27', 'East\n1']);
    await page.locator('.pivot-field[data-field="1"]').dragTo(page.locator('.pivot-area[data-area="columns"]'));
    assert.equal(await page.locator('.pivot-preview-list li').first().innerText(), 'North / Pen\n10');
    assert.deepEqual(await seriousViolations(page, '.pivot-builder'), []);
    await page.locator('.pivot-area[data-area="values"] .pivot-chip select').selectOption('average');
    assert.match(await page.locator('.pivot-preview-title').innerText(), /AVERAGE Sales$/);
    await page.locator('.pivot-area[data-area="values"] .pivot-chip select').selectOption('sum');
    await page.locator('.pivot-apply').click();
    await frame(page);
    assert.deepEqual(await page.locator('.sheet-tab').allTextContents(), ['Sales', 'Sales Pivot']);
    assert.equal(await page.locator('.sheet-group-indicator').isVisible(), false);
    assert.deepEqual(await line(page, 'Sales Pivot', 0, 0, 3), ['Region', 'Pen', 'Ink', 'Grand Total']);
    assert.deepEqual(await line(page, 'Sales Pivot', 3, 0, 3), ['East', 1, null, 1]);
    assert.deepEqual(await line(page, 'Sales Pivot', 4, 0, 3), ['Grand Total', 31, 12, 43]);
    assert.equal(await undoCount(page), 1);
    assert.deepEqual(errors, []);
  });

  test('from a cell of a table the pivot reads the table without its totals row', async () => {
    const { page, box } = await open({ sheets: [{ id: 's1', name: 'Sales', cells: salesCells() }] });
    await page.mouse.click(box.x + 40, box.y + 30);
    await clickRibbonAction(page, 'insert-table');
    await page.locator('.tavro-ui-dialog .tavro-ui-button-primary').click();
    await clickRibbonAction(page, 'table-totals');
    await page.mouse.click(box.x + 140, box.y + 60);
    await clickRibbonAction(page, 'insert-pivot');
    await page.locator('.pivot-builder').waitFor({ timeout: TIMEOUT });
    assert.equal(await page.locator('.pivot-source strong').innerText(), 'Sales!A1:D6');
  });

  test('Refresh picks up a source edit; Undo puts the old output back', async () => {
    const { page, box } = await open({ sheets: [{ id: 's1', name: 'Sales', cells: salesCells() }] });
    await buildPivot(page, box);
    await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.dispatch({ type: 'setCells', sheet: 's1', row: 1, col: 3, rows: [[100]] }));
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['North', 10, 5, 15]);
    await page.locator('.tavro-ui-side-panel-close').click();
    await clickRibbonAction(page, 'pivot-refresh');
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['North', 100, 5, 105]);
    await page.keyboard.press('Control+z');
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['North', 10, 5, 15]);
  });

  test('a slicer and a timeline filter the pivot; every value clicked is all again', async () => {
    const { page, box } = await open({ sheets: [{ id: 's1', name: 'Sales', cells: salesCells() }] });
    await buildPivot(page, box);
    await page.locator('.tavro-ui-side-panel-close').click();
    await clickRibbonAction(page, 'insert-slicer');
    await page.locator('.pivot-control-dialog').waitFor({ timeout: TIMEOUT });
    await page.locator('.pivot-control-dialog .tavro-ui-button-primary').click();
    const slicer = page.locator('.pivot-slicer');
    await slicer.locator('.pivot-slicer-item', { hasText: 'South' }).click();
    await frame(page);
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['South', 20, 7, 27]);
    assert.deepEqual(await line(page, 'Sales Pivot', 2, 0, 3), ['Grand Total', 20, 7, 27]);
    assert.deepEqual(await slicer.locator('.pivot-slicer-item.on').allInnerTexts(), ['South']);
    await slicer.locator('.pivot-slicer-item', { hasText: 'North' }).click();
    await frame(page);
    await frame(page);
    await slicer.locator('.pivot-slicer-item', { hasText: 'East' }).click();
    await frame(page);
    assert.equal(await slicer.locator('.pivot-slicer-item.on').count(), 3);
    assert.deepEqual(await line(page, 'Sales Pivot', 4, 0, 3), ['Grand Total', 31, 12, 43]);

    await clickRibbonAction(page, 'insert-timeline');
    await page.locator('.pivot-control-dialog').waitFor({ timeout: TIMEOUT });
    await page.locator('.pivot-control-dialog .tavro-ui-button-primary').click();
    const timeline = page.locator('.pivot-timeline');
    await timeline.locator('input[type=date]').first().fill('2026-02-01');
    await timeline.locator('input[type=date]').last().fill('2026-03-01');
    await frame(page);
    // February holds South Pen 20 and North Ink 5.
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['South', 20, null, 20]);
    assert.deepEqual(await line(page, 'Sales Pivot', 2, 0, 3), ['North', null, 5, 5]);
    // A month of the timeline's periods: March holds only South Ink 7, so Ink is the one column.
    await timeline.locator('.pivot-timeline-period', { hasText: '2026-03' }).click();
    await frame(page);
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['South', 7, 7, null]);
    assert.deepEqual(await timeline.locator('.pivot-timeline-period.on').allInnerTexts(), ['2026-03']);
    // A start after the end is refused and changes nothing.
    await timeline.locator('input[type=date]').first().fill('2026-04-01');
    await page.locator('.toast', { hasText: 'Start date must be before end date.' }).waitFor({ timeout: TIMEOUT });
    assert.deepEqual(await line(page, 'Sales Pivot', 1, 0, 3), ['South', 7, 7, null]);
    assert.deepEqual(await seriousViolations(page, '.pivot-control-layer'), []);
    // Deleting the selected timeline takes its filter away.
    await timeline.locator('.pivot-control-header').click();
    await page.keyboard.press('Delete');
    assert.equal(await page.locator('.pivot-timeline').count(), 0);
    assert.deepEqual(await line(page, 'Sales Pivot', 4, 0, 3), ['Grand Total', 31, 12, 43]);
  });

  test('a pivot chart draws the pivot output and follows it', async () => {
    const { page, box, errors } = await open({ sheets: [{ id: 's1', name: 'Sales', cells: salesCells() }] });
    await buildPivot(page, box);
    await page.locator('.tavro-ui-side-panel-close').click();
    await clickRibbonAction(page, 'insert-pivot-chart');
    await page.keyboard.press('Escape');
    const charts = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().charts);
    assert.equal(charts.length, 1);
    assert.deepEqual(charts[0].sourceRange, { minRow: 0, maxRow: 4, minCol: 0, maxCol: 3 });
    assert.equal(await page.locator('.chart-box').count(), 1);
    assert.deepEqual(errors, []);
  });

  test('a slicer over 20,000 values makes buttons only for the values in view and searches', async () => {
    /** @type {unknown[][]} */
    const rows = [['Code', 'Amount']];
    for (let i = 0; i < 20000; i++) rows.push([`C${i}`, i]);
    const cells = rows.flatMap((r, i) => r.map((v, j) => [i, j, { v }]));
    const { page, box } = await open({ sheets: [{ id: 's1', name: 'Codes', cells }] });
    await page.mouse.click(box.x + 40, box.y + 30);
    await clickRibbonAction(page, 'insert-pivot');
    await page.locator('.pivot-builder').waitFor({ timeout: TIMEOUT });
    await page.locator('.pivot-field[data-field="0"] select').selectOption('filters');
    await page.locator('.pivot-apply').click();
    await page.locator('.tavro-ui-side-panel-close').click();
    await clickRibbonAction(page, 'insert-slicer');
    await page.locator('.pivot-control-dialog .tavro-ui-button-primary').click();
    const slicer = page.locator('.pivot-slicer');
    await slicer.locator('.pivot-slicer-item').first().waitFor({ timeout: TIMEOUT });
    assert.ok((await slicer.locator('.pivot-slicer-item').count()) < 40);
    await slicer.locator('.pivot-slicer-search').fill('C1999');
    await frame(page);
    assert.equal(await slicer.locator('.pivot-slicer-count').innerText(), '11 of 20000 values');
    assert.deepEqual((await slicer.locator('.pivot-slicer-item').allInnerTexts()).slice(0, 3), ['C1999', 'C19990', 'C19991']);
    // Scrolled to the end, the last match is there.
    await slicer.locator('.pivot-slicer-list').evaluate((list) => {
      list.scrollTop = list.scrollHeight;
      list.dispatchEvent(new Event('scroll'));
    });
    assert.equal(await slicer.locator('.pivot-slicer-item').last().innerText(), 'C19999');
    await slicer.locator('.pivot-slicer-item', { hasText: 'C19999' }).click();
    await frame(page);
    assert.deepEqual(await line(page, 'Codes Pivot', 0, 0, 1), ['Pivot', 'SUM of Amount']);
    assert.deepEqual(await line(page, 'Codes Pivot', 1, 0, 1), ['Grand Total', 19999]);
  });
});
