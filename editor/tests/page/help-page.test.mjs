// The help panel and the guides driven as a learner drives them: F1, searching, starting a guide
// over unsaved work, checking steps, dragging the card, Escape, and a language switch mid-guide.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { clickRibbonAction, openRecordedPage, twoFrames, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;
const shots = path.join(os.tmpdir(), 'tavro-help-shots');
const suite = usePageSuite();

async function openEditor() {
  mkdirSync(shots, { recursive: true });
  const recorded = await openRecordedPage(suite.context());
  const { page } = recorded;
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${suite.url()}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  // Each test starts in English, whatever an earlier one chose.
  await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('[data-tavro-language="en"]')).click());
  await twoFrames(page);
  return recorded;
}

/** A cell clicked at its place on the canvas (default column width and row height).
 * @param {import('playwright-core').Page} page @param {number} row @param {number} col */
async function clickCell(page, row, col) {
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  await page.mouse.click(box.x + col * 96 + 20, box.y + row * 22 + 10);
}

/** Selects a cell or range through the name box. @param {import('playwright-core').Page} page @param {string} ref */
async function selectRange(page, ref) {
  await page.locator('.name-box').fill(ref);
  await page.locator('.name-box').press('Enter');
}

/** @param {import('playwright-core').Page} page @param {string} address @param {string} entry */
async function put(page, address, entry) {
  await selectRange(page, address);
  await page.keyboard.type(entry);
  await page.keyboard.press('Enter');
}

/** @param {import('playwright-core').Page} page @param {number} row @param {number} col */
const cellValue = (page, row, col) => page.evaluate(([r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.value(null, r, c), [row, col]);

/** @param {import('playwright-core').Page} page @param {string} category @param {string} id */
async function startGuide(page, category, id) {
  await clickRibbonAction(page, `help-guides-${category}`);
  await page.locator(`[data-command="guide-${id}"]`).click();
}

/** Runs a ribbon action by its id wherever its tab is. @param {import('playwright-core').Page} page @param {string} id */
const act = (page, id) => page.evaluate((name) => /** @type {HTMLButtonElement} */ (document.querySelector(`[data-tavro-action="${name}"]`)).click(), id);

const status = (/** @type {import('playwright-core').Page} */ page) => page.locator('#sheetsHelpStepStatus');
const next = (/** @type {import('playwright-core').Page} */ page) => page.locator('#sheetsHelpFooter .sheets-help-next');

describe('written help', () => {
  test('F1 docks the panel beside the grid, search folds diacritics, Escape gives focus back', async () => {
    const { page, errors, violations } = await openEditor();
    await clickCell(page, 1, 1);
    await page.keyboard.press('F1');
    const panel = page.locator('#sheetsHelpPanel');
    await panel.waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'sheetsHelpTitle');
    assert.equal(await page.locator('.workbook-stage').evaluate((el) => el.classList.contains('sheets-help-open')), true);
    const gridRight = await page.locator('#sheet-area').evaluate((el) => el.getBoundingClientRect().right);
    const panelLeft = await panel.evaluate((el) => el.getBoundingClientRect().left);
    assert.ok(gridRight <= panelLeft + 1, 'the grid narrows beside the docked panel');
    assert.equal(await page.locator('.sheets-help-topic').count(), 23);

    await page.locator('.sheets-help-search').fill('goal SEEK');
    assert.deepEqual(await page.locator('.sheets-help-topic').evaluateAll((b) => b.map((x) => x.getAttribute('data-help-topic'))), ['goalSeek']);
    await page.locator('.sheets-help-search').fill('zebra pivot');
    assert.equal(await page.locator('.sheets-help-topic').count(), 0);
    assert.equal(await page.locator('.sheets-help-search-status').textContent(), 'No topics match your search.');
    await page.locator('.sheets-help-search').fill('pivot');
    await page.locator('[data-help-topic="pivot"]').click();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Pivot Table · Sales by product and region');
    await page.screenshot({ path: path.join(shots, 'written-article.png') });
    await page.locator('.sheets-help-back').click();
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-help-topic')), 'pivot');

    // Keys typed in the panel never reach the grid.
    await page.locator('.sheets-help-search').fill('');
    await page.locator('.sheets-help-search').press('Delete');
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'hidden' });
    assert.equal(await page.locator('.workbook-stage').evaluate((el) => el.classList.contains('sheets-help-open')), false);
    assert.equal(await page.evaluate(() => document.activeElement?.closest('#sheet-area') !== null), true, 'focus is back on the grid');

    // Opened from the Help button, written help gives focus back to it.
    await clickRibbonAction(page, 'help-written');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#sheetsWrittenHelp').getAttribute('aria-expanded'), 'true');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'sheetsWrittenHelp');
    assert.equal(await page.locator('#sheetsWrittenHelp').getAttribute('aria-expanded'), 'false');
    assert.deepEqual(errors, []);
    assert.deepEqual(await violations(), [], 'the panel keeps to the page policy');
  });

  test('searching Croatian topics without diacritics', async () => {
    const { page } = await openEditor();
    await page.click('[data-ribbon-tab="file"]');
    await page.click('[data-tavro-language="hr"]');
    await page.keyboard.press('F1');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#sheetsHelpTitle').textContent(), 'Pomoć');
    await page.locator('.sheets-help-search').fill('rjesavac');
    assert.deepEqual(await page.locator('.sheets-help-topic').evaluateAll((b) => b.map((x) => x.getAttribute('data-help-topic'))), ['solver']);
    await page.locator('.sheets-help-search').fill('pronaden');
    assert.ok((await page.locator('.sheets-help-topic').evaluateAll((b) => b.map((x) => x.getAttribute('data-help-topic')))).includes('lookup'));
  });
});

describe('guides', () => {
  test('starting a guide over unsaved work asks first; keeping the work changes nothing', async () => {
    const { page, errors } = await openEditor();
    await put(page, 'A1', 'my work');
    await startGuide(page, 'basics', 'entry');
    const dialog = page.locator('.tavro-unsaved-dialog');
    await dialog.waitFor({ state: 'visible' });
    await dialog.locator('[data-action="cancel"]').click();
    await dialog.waitFor({ state: 'hidden' });
    await twoFrames(page);
    assert.equal(await cellValue(page, 0, 0), 'my work');
    assert.equal(await page.locator('#sheetsHelpPanel').isVisible(), false);

    await startGuide(page, 'basics', 'entry');
    await dialog.waitFor({ state: 'visible' });
    await dialog.locator('[data-action="discard"]').click();
    await page.locator('#sheetsHelpPanel.sheets-help-floating').waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell(null, 0, 0)), null);
    assert.equal(await page.locator('#sheetsHelpTitle').textContent(), 'Entering data and selecting cells');
    assert.match(await page.title(), /Practice — Entering data and selecting cells/);
    assert.deepEqual(errors, []);
  });

  test('a step gates Next until its check passes, and says what is wrong', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'formulas', 'formulas');
    await page.locator('#sheetsHelpPanel.sheets-help-floating').waitFor({ state: 'visible' });
    assert.equal(await cellValue(page, 1, 1), 12);
    assert.equal(await next(page).isEnabled(), true, 'an explanation step always lets the learner on');
    await next(page).click();
    assert.equal(await page.locator('.sheets-help-step-title').textContent(), 'Add up the units');
    assert.equal(await next(page).isEnabled(), false);
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'B5 should show 25.');

    await put(page, 'B5', '=SUM(B2:B3)');
    await page.locator('.sheets-help-check').click();
    assert.equal(await next(page).isEnabled(), false);
    await put(page, 'B5', '=SUM(B2:B4)');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    assert.equal(await status(page).evaluate((/** @type {Element} */ el) => el.classList.contains('is-passed')), true);
    await page.screenshot({ path: path.join(shots, 'card-correct.png') });
    await next(page).click();
    assert.equal(await page.locator('.sheets-help-step-title').textContent(), 'Count the items');
    assert.equal(await status(page).textContent(), '');

    // Work on another sheet is not the practice.
    await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.dispatch({ type: 'addSheet', name: 'Other' }));
    await page.locator('.sheet-tab', { hasText: 'Other' }).click();
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Return to the practice sheet.');
  });

  test('the card drags by its header, moves with the arrow keys and returns to its corner with Home', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'basics', 'entry');
    const card = page.locator('#sheetsHelpPanel');
    await card.waitFor({ state: 'visible' });
    const before = await card.boundingBox();
    assert.ok(before);
    const header = await page.locator('#sheetsHelpTitle').boundingBox();
    assert.ok(header);
    await page.mouse.move(header.x + 20, header.y + 5);
    await page.mouse.down();
    await page.mouse.move(header.x - 280, header.y - 195, { steps: 5 });
    await page.mouse.up();
    const moved = await card.boundingBox();
    assert.ok(moved);
    assert.ok(Math.abs(moved.x - (before.x - 300)) <= 1 && Math.abs(moved.y - (before.y - 200)) <= 1, JSON.stringify({ before, moved }));

    // Dragged far away, the card stays inside the stage.
    const title = await page.locator('#sheetsHelpTitle').boundingBox();
    assert.ok(title);
    await page.mouse.move(title.x + 20, title.y + 5);
    await page.mouse.down();
    await page.mouse.move(title.x - 2000, title.y - 2000, { steps: 3 });
    await page.mouse.up();
    const stage = await page.locator('.workbook-stage').boundingBox();
    const clamped = await card.boundingBox();
    assert.ok(stage && clamped);
    assert.ok(Math.abs(clamped.x - (stage.x + 12)) <= 1 && Math.abs(clamped.y - (stage.y + 12)) <= 1, JSON.stringify({ stage, clamped }));

    await page.locator('#sheetsHelpMove').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    const keyed = await card.boundingBox();
    assert.ok(keyed);
    assert.ok(Math.abs(keyed.x - clamped.x - 16) <= 1 && Math.abs(keyed.y - clamped.y - 48) <= 1);
    await page.keyboard.press('Home');
    const home = await card.boundingBox();
    assert.ok(home);
    assert.ok(Math.abs(home.x - before.x) <= 1 && Math.abs(home.y - before.y) <= 1);
  });

  test('Escape closes the card back to its opener; choosing the guide again resumes it', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'basics', 'entry');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await put(page, 'A1', 'Item');
    await page.locator('#sheetsHelpTitle').focus();
    await page.keyboard.press('Escape');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'hidden' });
    // The guide switched the ribbon to Home, so its hidden menu trigger cannot take focus: the grid does.
    assert.equal(await page.evaluate(() => document.activeElement?.closest('#sheet-area') !== null), true);

    await startGuide(page, 'basics', 'entry');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    assert.equal(await page.locator('.sheets-help-step-title').textContent(), 'Type the headings');
    assert.equal(await cellValue(page, 0, 0), 'Item', 'the same practice workbook, not a new one');

    // The menu names its entries by topic title and marks the guide whose card is showing.
    await clickRibbonAction(page, 'help-guides-basics');
    const entry = page.locator('[data-sheets-guide="entry"]');
    await entry.waitFor();
    assert.equal(await entry.getAttribute('aria-current'), 'true');
    assert.equal(await entry.getAttribute('title'), 'Entering data and selecting cells');
    assert.equal(await page.locator('[data-sheets-guide="formatting"]').getAttribute('aria-current'), null);
    await page.keyboard.press('Escape');
  });

  test('switching the language mid-guide keeps the step and renders the new texts', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'formulas', 'formulas');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await page.locator('.sheets-help-check').click();
    await page.click('[data-ribbon-tab="file"]');
    await page.click('[data-tavro-language="sl"]');
    assert.equal(await page.locator('#sheetsHelpTitle').textContent(), 'Vsota in štetje');
    assert.equal(await page.locator('.sheets-help-step-title').textContent(), 'Seštejte količine');
    assert.equal(await page.locator('.sheets-help-check').textContent(), 'Preveri korak');
    assert.equal(await status(page).textContent(), 'B5 mora prikazati 25.', 'the stored status, in the new language');
    await page.screenshot({ path: path.join(shots, 'card-slovenian.png') });
    await page.click('[data-tavro-language="hr"]');
    assert.equal(await page.locator('.sheets-help-next').textContent(), 'Sljedeći korak');
  });
});

describe('guide menus from the keyboard', () => {
  test('ArrowDown and ArrowUp open a menu on its first and last guide; Escape returns to the trigger; Enter starts', async () => {
    const { page } = await openEditor();
    await page.click('[data-ribbon-tab="help"]');
    const focusedCommand = () => page.evaluate(() => document.activeElement?.getAttribute('data-command') ?? document.activeElement?.getAttribute('data-tavro-action'));
    await page.focus('[data-tavro-action="help-guides-formulas"]');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focusedCommand(), 'guide-formulas');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focusedCommand(), 'guide-references');
    await page.keyboard.press('Escape');
    assert.equal(await focusedCommand(), 'help-guides-formulas');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focusedCommand(), 'guide-formulaErrors');
    await page.keyboard.press('Enter');
    await page.locator('#sheetsHelpPanel.sheets-help-floating').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#sheetsHelpTitle').textContent(), 'Finding and fixing formula errors');
  });
});

describe('the live pivot guide', () => {
  test('checks as the learner works, with no Check button', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'analysis', 'pivot');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    assert.equal(await page.locator('.sheets-help-check').count(), 0);
    await next(page).click();
    assert.equal(await status(page).textContent(), 'Select the full A1:D5 range to continue.');
    await selectRange(page, 'A1:D5');
    await page.waitForFunction(() => document.getElementById('sheetsHelpStepStatus')?.textContent === 'Correct', null, { timeout: TIMEOUT });
    await next(page).click();
    // Until the builder is open, the step says how to open it; opening it passes the step.
    assert.equal(await status(page).textContent(), 'Open the Pivot Table builder from the selected range.');
    await clickRibbonAction(page, 'insert-pivot');
    await page.waitForFunction(() => document.getElementById('sheetsHelpStepStatus')?.textContent === 'Correct', null, { timeout: TIMEOUT });
  });
});

describe('guides done with the real tools', () => {
  test('goal seek: the dialog run is what the step checks, not a value typed by hand', async () => {
    const { page, errors } = await openEditor();
    await startGuide(page, 'analysis', 'goalSeek');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await put(page, 'B1', '24');
    await page.locator('.sheets-help-check').click();
    assert.equal(await next(page).isEnabled(), false, 'typed by hand');
    await put(page, 'B1', '10');
    await clickRibbonAction(page, 'goal-seek');
    const field = (/** @type {string} */ label) => page.locator('.what-if-dialog label', { hasText: label }).locator('input');
    await field('Set cell').fill('B3');
    await field('To value').fill('120');
    await field('By changing cell').fill('B1');
    await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
    await page.locator('.what-if-status[data-kind]').waitFor({ timeout: TIMEOUT });
    await page.keyboard.press('Escape');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    assert.deepEqual(errors, []);
  });

  test('conditional formatting: the rule made in its dialog passes the guide', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'data', 'conditional');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await page.locator('.sheets-help-locate').click();
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="greater"]').click();
    const dialog = page.locator('.tavro-rule-dialog');
    assert.equal(await dialog.locator('input[name="range"]').inputValue(), 'C2:C5', '"Select cells" selected the step range');
    await dialog.locator('input[name="value"]').fill('10');
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('.sheets-help-check').click();
    assert.notEqual(await status(page).textContent(), 'Correct', 'the rule is not bold yet');
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="clear"]').click();
    await page.locator('.sheets-help-locate').click();
    await clickRibbonAction(page, 'conditional-formatting');
    await page.locator('[data-cf-menu="greater"]').click();
    await dialog.locator('input[name="value"]').fill('10');
    await dialog.locator('input[name="bold"]').check();
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await page.screenshot({ path: path.join(shots, 'conditional-done.png') });
  });

  test('opening another workbook ends the guide and closes its card; written help stays open', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'basics', 'entry');
    await page.locator('#sheetsHelpPanel.sheets-help-floating').waitFor({ state: 'visible' });
    await page.click('[data-ribbon-tab="file"]');
    await page.click('[data-ribbon-panel="file"] [data-tavro-command="new"]');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'hidden' });
    await page.keyboard.press('F1');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await page.click('[data-ribbon-panel="file"] [data-tavro-command="new"]');
    await twoFrames(page);
    assert.equal(await page.locator('#sheetsHelpPanel').isVisible(), true);
    assert.equal(await page.locator('#sheetsHelpTitle').textContent(), 'Help');
  });
});

describe('data guides done with the real tools', () => {

  test('validation: the whole-number rule from its dialog, then a rating', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'data', 'validation');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await page.locator('.sheets-help-locate').click();
    await clickRibbonAction(page, 'data-validation');
    const dialog = page.locator('.tavro-validation-dialog');
    await dialog.waitFor();
    await dialog.locator('select[name="type"]').selectOption('whole');
    await dialog.locator('select[name="operator"]').selectOption('between');
    await dialog.locator('input[name="value1"]').fill('1');
    await dialog.locator('input[name="value2"]').fill('5');
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await next(page).click();
    await put(page, 'B2', '5');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
  });

  test('filtering: the South records hidden from the filter panel, then the filter cleared', async () => {
    const { page, errors } = await openEditor();
    await startGuide(page, 'data', 'filtering');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await selectRange(page, 'B1');
    await act(page, 'filter');
    const panel = page.locator('.filter-panel');
    await panel.waitFor();
    await panel.locator('.filter-values label', { hasText: 'South' }).locator('input').uncheck();
    await panel.locator('button', { hasText: 'Apply' }).click();
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().filteredRows), [2, 4]);
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await next(page).click();
    await act(page, 'clear-filter');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    assert.deepEqual(errors, []);
  });

  test('chart: a column chart inserted from the ribbon passes, and its title step asks for the title', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'analysis', 'chart');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await selectRange(page, 'A1:B4');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await next(page).click();
    await clickRibbonAction(page, 'insert-chart');
    await page.locator('.chart-ribbon-menu [data-menu-key="column"]').click();
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await next(page).click();
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'The chart title should read Units by item.');

    // The chart format panel docks at the right edge; the card's corner moves left of it.
    await page.evaluate(() => {
      const charts = /** @type {any} */ (window).TavroSheetsCharts;
      charts.openFormat(charts.charts()[0].id);
    });
    const side = await page.locator('.tavro-ui-side-panel').boundingBox();
    await twoFrames(page);
    const card = await page.locator('#sheetsHelpPanel').boundingBox();
    assert.ok(side && card);
    assert.ok(card.x + card.width <= side.x - 11, JSON.stringify({ side, card }));
  });
});

describe('analysis guides done with the real tools', () => {
  /** @param {import('playwright-core').Page} page @param {string} label @param {string} text */
  const fill = (page, label, text) => page.locator('.what-if-dialog label', { hasText: label }).locator('input').fill(text);

  test('solver: the practice model solved in its dialog passes, with its float answer', async () => {
    const { page, errors } = await openEditor();
    await startGuide(page, 'analysis', 'solver');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await clickRibbonAction(page, 'solver');
    await fill(page, 'Objective cell', 'D2');
    await fill(page, 'Variable cells', 'B2:C2');
    await page.locator('.solver-dialog select').first().selectOption('simplex');
    for (const [lhs, rhs] of /** @type {[string, string][]} */ ([
      ['D3', 'E3'],
      ['B2', '6'],
    ])) {
      await page.locator('.solver-dialog button', { hasText: 'Add constraint' }).click();
      const row = page.locator('.what-if-constraint').last();
      await row.locator('input').first().fill(lhs);
      await row.locator('input').last().fill(rhs);
    }
    await page.locator('.solver-dialog .tavro-ui-dialog-footer button', { hasText: 'Solve' }).click();
    await page.locator('.what-if-status', { hasText: 'Solution' }).waitFor({ timeout: TIMEOUT });
    await page.keyboard.press('Escape');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct', `B2 = ${await cellValue(page, 1, 1)}, C2 = ${await cellValue(page, 1, 2)}`);
    assert.deepEqual(errors, []);
  });

  test('data table: the one-variable table run from its dialog passes', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'analysis', 'dataTable');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await page.locator('.sheets-help-locate').click();
    await clickRibbonAction(page, 'data-table');
    await fill(page, 'Column input cell', 'B1');
    await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
    await page.locator('.what-if-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
  });
});

describe('basic guides done with the ribbon', () => {

  test('formatting: bold, percent and centre from the Home tab', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'basics', 'formatting');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await page.locator('.sheets-help-locate').click();
    await page.keyboard.press('Control+b');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await next(page).click();
    await selectRange(page, 'B2:B4');
    await act(page, 'format-percent');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    await next(page).click();
    await selectRange(page, 'A1:B1');
    await act(page, 'align-center');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    assert.equal(await page.locator('.sheets-help-summary').isVisible(), true, 'the last step shows the summary once passed');
  });

  test('sorting: Units largest first with the sort command', async () => {
    const { page } = await openEditor();
    await startGuide(page, 'data', 'sorting');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    await selectRange(page, 'C1');
    await act(page, 'sort-descending');
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct', `A2 = ${await cellValue(page, 1, 0)}`);
  });
});

describe('the scenario guide done in the Scenario Manager', () => {
  test('two scenarios saved, compared and one applied', async () => {
    const { page, errors } = await openEditor();
    await startGuide(page, 'analysis', 'scenario');
    await page.locator('#sheetsHelpPanel').waitFor({ state: 'visible' });
    await next(page).click();
    const dialog = page.locator('.scenario-dialog');
    // The manager is modal: the learner closes it to check the step, as a person would.
    const check = async () => {
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached', timeout: TIMEOUT });
      await page.locator('.sheets-help-check').click();
      assert.equal(await status(page).textContent(), 'Correct');
      await next(page).click();
      await clickRibbonAction(page, 'scenario-manager');
      await dialog.waitFor();
    };
    /** @param {string} name @param {[string, string][]} inputs */
    const save = async (name, inputs) => {
      await dialog.locator('select').first().selectOption('');
      await dialog.locator('label', { hasText: 'Name' }).locator('input').fill(name);
      for (const [i, [address, value]] of inputs.entries()) {
        if (i > 0) await dialog.locator('button', { hasText: 'Add input' }).click();
        const row = dialog.locator('.scenario-input').nth(i);
        await row.locator('input').nth(0).fill(address);
        await row.locator('input').nth(1).fill(value);
      }
      await dialog.locator('button', { hasText: 'Save' }).click();
      await page.locator('.what-if-status', { hasText: 'Scenario saved.' }).waitFor({ timeout: TIMEOUT });
    };
    await clickRibbonAction(page, 'scenario-manager');
    await save('Base', [
      ['B1', '10'],
      ['B2', '5'],
    ]);
    await check();
    await save('Growth', [
      ['B1', '16'],
      ['B2', '6'],
    ]);
    await check();
    await dialog.locator('label', { hasText: 'Result cells' }).locator('input').fill('B5, B4');
    await dialog.locator('button', { hasText: 'Compare' }).click();
    await check();
    await dialog.locator('select').first().selectOption({ label: 'Growth' });
    await dialog.locator('button', { hasText: 'Apply' }).click();
    await dialog.waitFor({ state: 'detached', timeout: TIMEOUT });
    await page.locator('.sheets-help-check').click();
    assert.equal(await status(page).textContent(), 'Correct');
    assert.deepEqual(errors, []);
  });
});
