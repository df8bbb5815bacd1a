// The what-if tools driven as a person drives them: type a small model into the grid, open a
// dialog from the ribbon, fill its fields, run it, and read the sheet through the activity bridge.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer, clickRibbonAction } from './support/harness.mjs';

const TIMEOUT = 15000;
const shots = path.join(os.tmpdir(), 'tavro-what-if-shots');

/** @type {Awaited<ReturnType<typeof launchBrowser>>} */
let browser;
/** @type {Awaited<ReturnType<typeof startServer>>} */
let server;

before(async () => {
  requireBuiltSite(siteDir());
  server = await startServer(siteDir());
  browser = await launchBrowser(['--force-device-scale-factor=1']);
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openEditor() {
  const recorded = await openRecordedPage(browser.context);
  const { page } = recorded;
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  return recorded;
}

/** Types rows of entries from A1 with Tab and Enter, as a person would. */
async function typeRows(/** @type {import('playwright-core').Page} */ page, /** @type {string[][]} */ rows) {
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  await page.mouse.click(box.x + 10, box.y + 10);
  for (const row of rows) {
    for (const [i, entry] of row.entries()) {
      if (entry !== '') await page.keyboard.type(entry);
      await page.keyboard.press(i === row.length - 1 ? 'Enter' : 'Tab');
    }
  }
}

/** Goes to a cell through the name box and types an entry there. */
async function put(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ address, /** @type {string} */ entry) {
  await page.locator('.name-box').fill(address);
  await page.locator('.name-box').press('Enter');
  await page.keyboard.type(entry);
  await page.keyboard.press('Enter');
}

function value(/** @type {import('playwright-core').Page} */ page, /** @type {number} */ row, /** @type {number} */ col) {
  return page.evaluate(([r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.value(null, r, c), [row, col]);
}

function sheetNames(/** @type {import('playwright-core').Page} */ page) {
  return page.evaluate(() => {
    const app = /** @type {any} */ (window).TavroSheetsApp;
    return JSON.parse(app.workbookDocument()).sheets.map((/** @type {any} */ s) => s.name);
  });
}

async function fill(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ label, /** @type {string} */ text) {
  const input = page.locator('.what-if-dialog label', { hasText: label }).locator('input');
  await input.fill(text);
}

/** Selects `range`, opens Data Table, fills the input cells and runs it. */
async function runDataTable(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ range, /** @type {{ row?: string, col?: string, replace?: boolean }} */ inputs) {
  await page.locator('.name-box').fill(range);
  await page.locator('.name-box').press('Enter');
  await clickRibbonAction(page, 'data-table');
  if (inputs.row) await fill(page, 'Row input cell', inputs.row);
  if (inputs.col) await fill(page, 'Column input cell', inputs.col);
  if (inputs.replace) await page.locator('.what-if-dialog label', { hasText: 'Replace data' }).locator('input').check();
  await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
}

/** Types entries at their addresses, in order. */
async function putAll(/** @type {import('playwright-core').Page} */ page, /** @type {[string, string][]} */ entries) {
  for (const [address, entry] of entries) await put(page, address, entry);
}

/** A1 = 2 and B1 = A1*3, and the scenario "High" setting A1 to 10 saved in the open manager. */
async function saveHighScenario(/** @type {import('playwright-core').Page} */ page) {
  await put(page, 'A1', '2');
  await put(page, 'B1', '=A1*3');
  await page.locator('.name-box').fill('A1');
  await page.locator('.name-box').press('Enter');
  await clickRibbonAction(page, 'scenario-manager');
  await page.locator('.scenario-dialog label', { hasText: 'Name' }).locator('input').fill('High');
  await page.locator('.scenario-input input').nth(1).fill('10');
  await page.locator('.scenario-dialog button', { hasText: 'Save' }).click();
  await page.locator('.what-if-status', { hasText: 'Scenario saved.' }).waitFor({ timeout: TIMEOUT });
}

/** Gives a range of the active sheet a data-validation rule with the "stop" alert, as one command. */
async function applyStopRule(/** @type {import('playwright-core').Page} */ page, /** @type {object} */ range, /** @type {object} */ rule) {
  const applied = await page.evaluate(
    ([r, v]) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      return app.dispatch({ type: 'applyValidation', sheet: app.selection().sheetId, range: r, rule: { ...v, errorStyle: 'stop' } }).ok;
    },
    [range, rule],
  );
  assert.equal(applied, true);
}

describe('what-if tools', { timeout: 120000 }, () => {
  test('goal seek writes the input that makes the formula reach the target, as one undoable entry', async () => {
    const { page, errors } = await openEditor();
    await typeRows(page, [['4', '=A1*2']]);
    // The entries are in the workbook before the dialog reads them.
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityBridge.value(null, 0, 1) === 8, null, { timeout: TIMEOUT });
    await clickRibbonAction(page, 'goal-seek');
    await fill(page, 'Set cell', 'B1');
    await fill(page, 'To value', '10');
    await fill(page, 'By changing cell', 'A1');
    await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
    // Any answer first, so a refusal shows its own words when the test fails.
    const status = page.locator('.what-if-status[data-kind]');
    await status.waitFor({ timeout: TIMEOUT });
    assert.match((await status.textContent()) ?? '', /A1 = 5/);
    assert.equal(await value(page, 0, 0), 5);
    assert.equal(await value(page, 0, 1), 10);
    await page.screenshot({ path: path.join(shots, 'goal-seek.png') });
    // Refusals are shown in the dialog's status line and change nothing.
    await fill(page, 'Set cell', 'A1');
    await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
    await page.locator('.what-if-status[data-kind="error"]', { hasText: 'The set cell must contain a formula.' }).waitFor({ timeout: TIMEOUT });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+z');
    assert.equal(await value(page, 0, 0), 4);
    assert.deepEqual(errors, []);
  });

  test('the solver maximises a linear model with its constraints and adds an answer report', async () => {
    const { page, errors } = await openEditor();
    // A1:A2 variables, B1 objective, C1 and C2 constraint sides.
    await typeRows(page, [
      ['', '=3*A1+2*A2', '=A1+A2'],
      ['', '', '=A1+3*A2'],
    ]);
    await clickRibbonAction(page, 'solver');
    await fill(page, 'Objective cell', 'B1');
    await fill(page, 'Variable cells', 'A1:A2');
    await page.locator('.solver-dialog select').first().selectOption('simplex');
    for (const [lhs, rhs] of /** @type {[string, string][]} */ ([
      ['C1', '4'],
      ['C2', '6'],
    ])) {
      await page.locator('.solver-dialog button', { hasText: 'Add constraint' }).click();
      const row = page.locator('.what-if-constraint').last();
      await row.locator('input').first().fill(lhs);
      await row.locator('input').last().fill(rhs);
    }
    await page.locator('.what-if-check', { hasText: 'Answer report' }).locator('input').check();
    await page.screenshot({ path: path.join(shots, 'solver-dialog.png') });
    await page.locator('.solver-dialog .tavro-ui-dialog-footer button', { hasText: 'Solve' }).click();
    await page.locator('.what-if-status', { hasText: 'Solution' }).waitFor({ timeout: TIMEOUT });
    assert.equal(await value(page, 0, 0), 4);
    assert.equal(await value(page, 1, 0), 0);
    assert.equal(await value(page, 0, 1), 12);
    assert.ok((await sheetNames(page)).includes('Answer Report'));
    await page.screenshot({ path: path.join(shots, 'solver-solved.png') });
    assert.deepEqual(errors, []);
  });

  test('goal seek refuses a value a stop rule of the changing cell refuses', async () => {
    const { page, errors } = await openEditor();
    await typeRows(page, [['4', '=A1*2']]);
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityBridge.value(null, 0, 1) === 8, null, { timeout: TIMEOUT });
    // A1 takes whole numbers up to 6 only; reaching 20 needs 10.
    await applyStopRule(page, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, { type: 'whole', operator: 'between', formula1: 0, formula2: 6 });
    await clickRibbonAction(page, 'goal-seek');
    await fill(page, 'Set cell', 'B1');
    await fill(page, 'To value', '20');
    await fill(page, 'By changing cell', 'A1');
    await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
    await page.locator('.what-if-status[data-kind="error"]', { hasText: 'A result does not pass data validation.' }).waitFor({ timeout: TIMEOUT });
    assert.equal(await value(page, 0, 0), 4);
    // Within the rule the value is written.
    await fill(page, 'To value', '12');
    await page.locator('.what-if-dialog button', { hasText: 'Run' }).click();
    await page.locator('.what-if-status[data-kind]', { hasText: 'A1 = 6' }).waitFor({ timeout: TIMEOUT });
    assert.equal(await value(page, 0, 0), 6);
    assert.deepEqual(errors, []);
  });

  test('a two-input data table fills every pair of the selection', async () => {
    const { page, errors } = await openEditor();
    // D1 holds the formula over the inputs A1 and A2; E1:F1 row values, D2:D3 column values.
    await putAll(page, [
      ['A1', '1'],
      ['A2', '1'],
      ['D1', '=A1*10+A2'],
      ['E1', '1'],
      ['F1', '2'],
      ['D2', '5'],
      ['D3', '6'],
    ]);
    await runDataTable(page, 'D1:F3', { row: 'A1', col: 'A2' });
    await page.locator('.what-if-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    const results = [];
    for (const row of [1, 2]) for (const col of [4, 5]) results.push(await value(page, row, col));
    assert.deepEqual(results, [15, 25, 16, 26]);
    assert.deepEqual(errors, []);
  });

  test('data-table texts stay texts, and a stop rule over the results refuses the table', async () => {
    const { page, errors } = await openEditor();
    // B1 makes a text that reads like a formula from the input C1; A2:A3 the column values.
    await putAll(page, [
      ['C1', '1'],
      ['B1', '="="&C1*3'],
      ['A2', '2'],
      ['A3', '5'],
    ]);
    await runDataTable(page, 'A1:B3', { col: 'C1' });
    await page.locator('.what-if-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    assert.deepEqual([await value(page, 1, 1), await value(page, 2, 1)], ['=6', '=15']);
    const stored = await page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].cells);
    const b2 = stored.find((/** @type {any[]} */ c) => c[0] === 1 && c[1] === 1)?.[2];
    assert.equal(b2?.v, '=6');
    assert.equal(b2?.f, undefined);

    // A stop rule allowing texts of at most two characters over B2:B3: "=15" is refused.
    await applyStopRule(page, { minRow: 1, maxRow: 2, minCol: 1, maxCol: 1 }, { type: 'textLength', operator: 'lessThanOrEqual', formula1: 2 });
    await runDataTable(page, 'A1:B3', { col: 'C1', replace: true });
    await page.locator('.what-if-dialog', { hasText: 'A result does not pass data validation.' }).waitFor({ timeout: TIMEOUT });
    await page.screenshot({ path: path.join(shots, 'data-table-validation.png') });
    assert.deepEqual(errors, []);
  });
});

describe('formula auditing', { timeout: 120000 }, () => {
  test('arrows point from precedents, evaluation steps through the formula, the watch window follows edits', async () => {
    const { page, errors } = await openEditor();
    await put(page, 'A1', '2');
    await put(page, 'B1', '3');
    await put(page, 'C1', '=A1+B1*2');
    await put(page, 'D1', '=C1+1');
    await page.locator('.name-box').fill('C1');
    await page.locator('.name-box').press('Enter');
    await clickRibbonAction(page, 'trace-precedents');
    await page.locator('#toast', { hasText: '2 precedents' }).waitFor({ timeout: TIMEOUT });
    await page.waitForTimeout(100);
    const inked = await page.evaluate(() => {
      const canvas = /** @type {HTMLCanvasElement} */ (document.querySelector('.audit-arrows'));
      const data = canvas.getContext('2d')?.getImageData(0, 0, canvas.width, canvas.height).data ?? [];
      let n = 0;
      for (let i = 3; i < data.length; i += 4) if ((data[i] ?? 0) > 0) n++;
      return n;
    });
    assert.ok(inked > 50, `arrows drawn (${inked} pixels)`);
    await page.screenshot({ path: path.join(shots, 'trace-precedents.png') });

    await clickRibbonAction(page, 'trace-dependents');
    await page.locator('#toast', { hasText: '1 dependent cells' }).waitFor({ timeout: TIMEOUT });

    await clickRibbonAction(page, 'evaluate-formula');
    const step = page.locator('.audit-step');
    assert.equal(await step.textContent(), '=A1+B1*2');
    await page.locator('.audit-evaluate button', { hasText: 'Evaluate' }).click();
    assert.match((await step.textContent()) ?? '', /→/);
    await page.keyboard.press('Escape');

    await clickRibbonAction(page, 'watch-window');
    await page.locator('.audit-watch button', { hasText: 'Add Watch' }).click();
    assert.equal(await page.locator('.audit-watch td').nth(3).textContent(), '8');
    await put(page, 'A1', '10');
    await page.locator('.audit-watch td', { hasText: '16' }).waitFor({ timeout: TIMEOUT });
    assert.deepEqual(errors, []);
  });
});

describe('scenario manager', { timeout: 120000 }, () => {
  test('a saved scenario is compared on a copy, then applied as one entry', async () => {
    const { page, errors } = await openEditor();
    await saveHighScenario(page);
    await page.locator('.scenario-dialog label', { hasText: 'Result cells' }).locator('input').fill('B1');
    await page.locator('.scenario-dialog button', { hasText: 'Compare' }).click();
    const cells = await page.locator('.scenario-comparison td').allTextContents();
    assert.deepEqual(cells, ['6', '30']);
    assert.equal(await value(page, 0, 0), 2, 'comparing changes nothing');
    await page.screenshot({ path: path.join(shots, 'scenarios.png') });
    await page.locator('.scenario-dialog button', { hasText: 'Apply' }).click();
    await page.locator('.scenario-dialog').waitFor({ state: 'detached', timeout: TIMEOUT });
    assert.equal(await value(page, 0, 1), 30);
    await page.keyboard.press('Control+z');
    assert.equal(await value(page, 0, 1), 6);
    assert.deepEqual(errors, []);
  });

  test('a scenario whose input a stop rule refuses is neither applied nor compared', async () => {
    const { page, errors } = await openEditor();
    await saveHighScenario(page);
    // A1 now takes whole numbers up to 5 only.
    await applyStopRule(page, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, { type: 'whole', operator: 'between', formula1: 0, formula2: 5 });
    await page.locator('.scenario-dialog button', { hasText: 'Apply' }).click();
    await page.locator('.what-if-status', { hasText: 'One or more input cells are unavailable or fail data validation.' }).waitFor({ timeout: TIMEOUT });
    assert.equal(await value(page, 0, 0), 2);
    await page.locator('.scenario-dialog label', { hasText: 'Result cells' }).locator('input').fill('B1');
    await page.locator('.scenario-dialog button', { hasText: 'Compare' }).click();
    const cells = await page.locator('.scenario-comparison td').allTextContents();
    assert.deepEqual(cells, ['6', 'One or more input cells are unavailable or fail data validation.']);
    assert.deepEqual(errors, []);
  });
});
