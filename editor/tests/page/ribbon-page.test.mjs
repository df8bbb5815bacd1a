// @ts-check
// The ribbon in headless Chromium: tabs and keys, overflow, formatting toggles on mixed
// selections and whole columns, Find and Replace, defined names, sheet protection, frozen panes,
// and the interface in three languages (with a picture of the ribbon in each).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer, clickRibbonAction } from './support/harness.mjs';

const TIMEOUT = 15000;
const COL = 96;
const SHOTS = path.join(siteDir(), '..', 'page-shots');

/** @type {Awaited<ReturnType<typeof launchBrowser>>} */
let browser;
/** @type {Awaited<ReturnType<typeof startServer>>} */
let server;

before(async () => {
  requireBuiltSite(siteDir());
  server = await startServer(siteDir());
  browser = await launchBrowser();
  mkdirSync(SHOTS, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openEditor(width = 1280) {
  const recorded = await openRecordedPage(browser.context);
  const { page } = recorded;
  await page.setViewportSize({ width, height: 720 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  return recorded;
}

/** @param {import('playwright-core').Page} page @param {(string | number)[][]} rows */
function setCells(page, rows, row = 0, col = 0) {
  return page.evaluate(
    ([r, c, data]) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      return app.dispatch({ type: 'setCells', sheet: app.currentSheet().id, row: r, col: c, rows: data }).ok;
    },
    /** @type {[number, number, (string | number)[][]]} */ ([row, col, rows]),
  );
}

/** @param {import('playwright-core').Page} page @param {string} text */
async function goTo(page, text) {
  await page.fill('.name-box', text);
  await page.press('.name-box', 'Enter');
}

/** @param {import('playwright-core').Page} page @param {number} row @param {number} col */
function cell(page, row, col) {
  return page.evaluate(([r, c]) => /** @type {any} */ (window).TavroCalculateActivityBridge.cell(null, r, c), [row, col]);
}

/** @param {import('playwright-core').Page} page */
function history(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
}

/** @param {import('playwright-core').Page} page @param {string} id */
function pressed(page, id) {
  return page.getAttribute(`button[data-tavro-action="${id}"]`, 'aria-pressed');
}

/** @param {import('playwright-core').Page} page */
function active(page) {
  return page.evaluate(() => {
    const { row, col } = /** @type {any} */ (window).TavroSheetsApp.selection().active;
    return [row, col];
  });
}

/** @param {import('playwright-core').Page} page */
function currentSheet(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet());
}

describe('ribbon', () => {
  test('tabs follow the arrow keys and each group is a toolbar', async () => {
    const { page, errors } = await openEditor();
    assert.equal(await page.getAttribute('[data-ribbon-tab="home"]', 'aria-selected'), 'true');
    assert.equal(await page.isVisible('[data-ribbon-panel="home"]'), true);
    await page.focus('[data-ribbon-tab="home"]');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.getAttribute('[data-ribbon-tab="insert"]', 'aria-selected'), 'true');
    assert.equal(await page.isVisible('[data-ribbon-panel="home"]'), false);
    await page.keyboard.press('End');
    assert.equal(await page.getAttribute('[data-ribbon-tab="help"]', 'aria-selected'), 'true');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.getAttribute('[data-ribbon-tab="file"]', 'aria-selected'), 'true', 'wraps around');
    await page.keyboard.press('ArrowRight');
    // Inside a group the arrows move between commands; Tab leaves the group.
    await page.focus('button[data-tavro-action="bold"]');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-tavro-action')), 'italic');
    // Enter and Space press the focused command.
    await page.keyboard.press('Enter');
    assert.equal(await pressed(page, 'italic'), 'true');
    await page.focus('button[data-tavro-action="italic"]');
    await page.keyboard.press(' ');
    assert.equal(await pressed(page, 'italic'), 'false');
    const roles = await page.evaluate(() => [...document.querySelectorAll('[data-ribbon-panel="home"] .tavro-ribbon-group')].map((g) => [g.getAttribute('role'), g.getAttribute('aria-label')]));
    assert.ok(roles.every(([role, label]) => role === 'toolbar' && label), JSON.stringify(roles));
    assert.deepEqual(errors, []);
  });

  test('groups that do not fit move into the More menu, whose items run them', async () => {
    const { page, errors } = await openEditor(640);
    const more = '[data-ribbon-panel="home"] .tavro-ribbon-overflow-button';
    await page.waitForFunction((s) => !(/** @type {HTMLElement} */ (document.querySelector(s))).hidden, more);
    const fits = await page.evaluate(() => {
      const panel = /** @type {HTMLElement} */ (document.querySelector('[data-ribbon-panel="home"]'));
      return panel.scrollWidth <= panel.clientWidth + 1;
    });
    assert.equal(fits, true, 'what stays fits the panel');
    await page.click(more);
    const items = await page.locator('.tavro-ribbon-overflow-menu [role="menuitem"]').allTextContents();
    assert.ok(items.includes('Find'), items.join(', '));
    await page.locator('.tavro-ribbon-overflow-menu [role="menuitem"]', { hasText: /^Find$/ }).click();
    assert.equal(await page.isVisible('.find-panel'), true);
    await page.keyboard.press('Escape');
    // Widening the window enough for every Home group brings them back.
    await page.setViewportSize({ width: 2600, height: 720 });
    await page.waitForFunction((s) => (/** @type {HTMLElement} */ (document.querySelector(s))).hidden, more);
    assert.equal(await page.isVisible('button[data-tavro-action="find"]'), true);
    assert.deepEqual(errors, []);
  });

  test('Bold on a mixed selection shows mixed, makes all bold, and is read once per selection', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['plain'], ['bold'], ['plain']]);
    await goTo(page, 'A2');
    await clickRibbonAction(page, 'bold');
    assert.equal(await pressed(page, 'bold'), 'true');
    const reads = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsFormatting.stateReads());
    const before = await reads();
    await goTo(page, 'A1:A3');
    assert.equal(await pressed(page, 'bold'), 'mixed');
    assert.equal(await pressed(page, 'italic'), 'false');
    assert.equal((await reads()) - before, 1, 'one core read serves every toggle');
    await clickRibbonAction(page, 'bold');
    assert.equal(await pressed(page, 'bold'), 'true');
    for (const row of [0, 1, 2]) assert.equal((await cell(page, row, 0))?.s?.bold, true, `row ${row}`);
    // Alignment: one centred cell among default ones is mixed too.
    await goTo(page, 'A1');
    await clickRibbonAction(page, 'align-center');
    await goTo(page, 'A1:A2');
    assert.equal(await pressed(page, 'align-center'), 'mixed');
    assert.equal(await history(page), 4);
    assert.deepEqual(errors, []);
  });

  test('fill colour from the colour menu, and No Fill takes it away', async () => {
    const { page, errors } = await openEditor();
    await page.click('[data-tavro-action="fill-color"] .ribbon-split-arrow');
    await page.locator('.tavro-ui-color-menu [data-color="#ff0000"]').first().click();
    assert.equal((await cell(page, 0, 0))?.s?.fillColor, '#ff0000');
    await page.click('[data-tavro-action="fill-color"] .ribbon-split-arrow');
    await page.locator('.tavro-ui-color-menu', { hasText: 'No Fill' }).getByText('No Fill').click();
    assert.equal((await cell(page, 0, 0))?.s?.fillColor, undefined);
    assert.equal(await history(page), 2);
    assert.deepEqual(errors, []);
  });

  test('the format painter gives the active cell\'s style to the next cell clicked, once', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['Title', 'x'], ['', 'y']]);
    await goTo(page, 'A1');
    await clickRibbonAction(page, 'bold');
    await clickRibbonAction(page, 'align-center');
    await goTo(page, 'B2');
    await clickRibbonAction(page, 'italic');
    await goTo(page, 'A1');
    await clickRibbonAction(page, 'clipboard-format-painter');
    assert.equal(await pressed(page, 'clipboard-format-painter'), 'true');
    const box = await page.locator('.grid-cells').boundingBox();
    assert.ok(box);
    await page.mouse.click(box.x + COL * 1.5, box.y + 22 * 1.5);
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell(null, 1, 1)?.s?.bold === true);
    assert.deepEqual((await cell(page, 1, 1))?.s, { bold: true, align: 'center' }, 'italic goes, the content stays');
    assert.equal((await cell(page, 1, 1))?.v, 'y');
    assert.equal(await pressed(page, 'clipboard-format-painter'), 'false');
    assert.equal(await history(page), 5);
    assert.deepEqual(errors, []);
  });

  test('wrapping a long text grows its row in the same entry', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['one two three four five six seven eight nine ten eleven twelve'], ['short']]);
    await goTo(page, 'A1:A2');
    await clickRibbonAction(page, 'wrap-text');
    const heights = () => page.evaluate(() => {
      const sheet = /** @type {any} */ (window).TavroSheetsApp.currentSheet();
      return Object.fromEntries(sheet.rowHeights ?? []);
    });
    const grown = await heights();
    assert.ok(grown['0'] > 50, JSON.stringify(grown));
    assert.equal(grown['1'], undefined, 'a text that fits keeps its row');
    assert.equal(await history(page), 2);
    await page.keyboard.press('Control+z');
    assert.deepEqual(await heights(), {});
    assert.deepEqual(errors, []);
  });

  test('AutoSum adds up the column above; function menus insert their function', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [[1], [2], [3]]);
    await goTo(page, 'A4');
    await clickRibbonAction(page, 'autosum');
    assert.equal((await cell(page, 3, 0))?.f, '=SUM(A1:A3)');
    await goTo(page, 'C1');
    await page.click('[data-ribbon-tab="formulas"]');
    await clickRibbonAction(page, 'functions-logical');
    await page.click('.ribbon-menu [data-command="functions-logical-if"]');
    const editing = await page.evaluate(() => {
      const field = /** @type {HTMLTextAreaElement} */ (document.activeElement);
      return [field.value, field.selectionStart];
    });
    assert.deepEqual(editing, ['=IF()', 4], 'the caret waits between the parentheses');
    assert.deepEqual(errors, []);
  });

  test('Change Case rewrites the texts of the selection as one entry', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['ana ivić'], ['=UPPER("x")'], [12]]);
    await goTo(page, 'A1:A3');
    await clickRibbonAction(page, 'change-case');
    await page.click('.ribbon-menu [data-command="case-words"]');
    assert.equal((await cell(page, 0, 0))?.v, 'Ana Ivić');
    assert.equal((await cell(page, 1, 0))?.f, '=UPPER("x")');
    assert.equal(await history(page), 2);
    await clickRibbonAction(page, 'change-case');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 0))?.v, 'ANA IVIĆ', 'the menu answers the keyboard');
    assert.deepEqual(errors, []);
  });

  test('Bold on a whole column sets the column default, and undo takes it back', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['a'], ['b']]);
    const box = await page.locator('.grid-col-headers').boundingBox();
    assert.ok(box);
    await page.mouse.click(box.x + COL / 2, box.y + box.height / 2);
    const range = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection().range);
    assert.deepEqual(range, { minRow: 0, maxRow: 1048575, minCol: 0, maxCol: 0 });
    await clickRibbonAction(page, 'bold');
    assert.equal(await pressed(page, 'bold'), 'true');
    const sheet = await currentSheet(page);
    assert.equal(sheet.colStyles?.[0]?.[0], 0);
    assert.deepEqual(sheet.colStyles?.[0]?.[1], { bold: true });
    assert.equal((await cell(page, 1, 0))?.s?.bold, true);
    // A cell typed far down the column later is bold as well.
    await goTo(page, 'A50000');
    assert.equal(await pressed(page, 'bold'), 'true');
    await page.keyboard.press('Control+z');
    assert.equal((await currentSheet(page)).colStyles, undefined);
    assert.deepEqual(errors, []);
  });

  test('Find and Replace search raw and displayed texts and replace whole words', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['cat'], ['a cat'], ['0.05'], ['=A5'], ['Cat a']]);
    await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.dispatch({ type: 'applyStyle', sheet: app.currentSheet().id, ranges: [{ minRow: 2, maxRow: 2, minCol: 0, maxCol: 0 }], patch: { numFormat: 'percent', decimals: 0 } });
    });
    await page.click('[data-ribbon-tab="home"]');
    await page.keyboard.press('Control+h');
    assert.equal(await page.isVisible('.find-panel input[name="replace"]'), true);
    // "5" finds 5 % (the displayed text of 0.05) and =A5 (the raw text).
    await page.fill('.find-panel input[name="find"]', '5');
    await page.press('.find-panel input[name="find"]', 'Enter');
    assert.equal(await page.textContent('.find-counter'), '1 / 2');
    assert.deepEqual(await active(page), [2, 0]);
    await page.press('.find-panel input[name="find"]', 'Enter');
    assert.equal(await page.textContent('.find-counter'), '2 / 2');
    await page.press('.find-panel input[name="find"]', 'Shift+Enter');
    assert.equal(await page.textContent('.find-counter'), '1 / 2');
    // Whole words: "a" becomes "b" in "a cat" and "Cat a", never inside "cat".
    await page.fill('.find-panel input[name="find"]', 'a');
    await page.check('.find-panel input[name="wholeWords"]');
    await page.fill('.find-panel input[name="replace"]', 'b');
    await page.click('.find-panel button[name="replaceAll"]');
    assert.equal((await cell(page, 0, 0))?.v, 'cat');
    assert.equal((await cell(page, 1, 0))?.v, 'b cat');
    assert.equal((await cell(page, 4, 0))?.v, 'Cat b');
    assert.match((await page.textContent('#toast')) ?? '', /2 replacements/);
    const entries = await history(page);
    await page.click('.find-panel button[name="replaceAll"]');
    assert.equal(await history(page), entries, 'nothing left to replace records nothing');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('.find-panel'), false);
    assert.deepEqual(errors, []);
  });

  test('Define Name and the Name Manager; names in the name box; names shown as text', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['Price'], [1.5], [2.25]]);
    await page.click('[data-ribbon-tab="formulas"]');
    await clickRibbonAction(page, 'define-name');
    await page.fill('.names-dialog input[name="name"]', 'R1C1');
    await page.fill('.names-dialog input[name="refersTo"]', '=Sheet1!$A$2:$A$3');
    await page.click('.names-dialog .tavro-ui-dialog-footer button:last-child');
    assert.equal(await page.textContent('.names-dialog .dialog-error'), 'Enter a valid, unique name.');
    await page.fill('.names-dialog input[name="name"]', '<img src=x onerror=alert(1)>');
    await page.click('.names-dialog .tavro-ui-dialog-footer button:last-child');
    assert.equal(await page.textContent('.names-dialog .dialog-error'), 'Enter a valid, unique name.');
    await page.fill('.names-dialog input[name="name"]', 'Prices');
    await page.fill('.names-dialog textarea[name="description"]', '<b>unit prices</b>');
    await page.click('.names-dialog .tavro-ui-dialog-footer button:last-child');
    await page.locator('.names-dialog').waitFor({ state: 'detached' });
    await clickRibbonAction(page, 'name-manager');
    const row = page.locator('.name-manager tr[data-name-id]');
    assert.deepEqual(await row.locator('td').allTextContents().then((t) => t.slice(0, 4)), ['Prices', '=Sheet1!$A$2:$A$3', 'Workbook', '<b>unit prices</b>']);
    assert.equal(await page.locator('.name-manager b').count(), 0, 'a description is text, never markup');
    await row.locator('button', { hasText: 'Go To' }).click();
    await page.locator('.name-manager').waitFor({ state: 'detached' });
    assert.deepEqual(await active(page), [1, 0]);
    await goTo(page, 'A1');
    await goTo(page, 'prices');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection().range), { minRow: 1, maxRow: 2, minCol: 0, maxCol: 0 });
    await clickRibbonAction(page, 'name-manager');
    await page.locator('.name-manager tr[data-name-id] button', { hasText: 'Delete' }).click();
    assert.equal(await page.textContent('.name-manager-empty'), 'No defined names.');
    await page.keyboard.press('Escape');
    // A new name typed into the name box names the selection.
    await goTo(page, 'A1:A3');
    await goTo(page, 'Column');
    assert.deepEqual(await page.evaluate(() => {
      const saved = /** @type {any} */ (window).TavroSheetsApp.workbookDocument();
      const doc = typeof saved === 'string' ? JSON.parse(saved) : saved;
      return doc.namedRanges.map((/** @type {any} */ n) => [n.name, n.range]);
    }), [
      ['Column', { minRow: 0, maxRow: 2, minCol: 0, maxCol: 0 }],
    ]);
    assert.equal(await history(page), 4);
    assert.deepEqual(errors, []);
  });

  test('a protected sheet refuses edits until the right password removes the protection', async () => {
    const { page, errors } = await openEditor();
    await page.click('[data-ribbon-tab="review"]');
    await clickRibbonAction(page, 'protect-sheet');
    assert.match((await page.textContent('.protection-dialog .dialog-note')) ?? '', /not a security measure/);
    await page.fill('.protection-dialog input[name="password"]', 'tajna');
    await page.fill('.protection-dialog input[name="confirm"]', 'tajna');
    await page.check('.protection-dialog input[name="sort"]');
    await page.click('.protection-dialog .tavro-ui-dialog-footer button:last-child');
    await page.locator('.protection-dialog').waitFor({ state: 'detached' });
    const protection = (await currentSheet(page)).protection;
    assert.equal(protection.passwordAlgorithm, 'PBKDF2-SHA-256');
    assert.equal(protection.allow.sort, true);
    assert.match(protection.passwordSalt, /^[0-9a-f]{32}$/);
    assert.equal(await page.textContent('button[data-tavro-action="protect-sheet"] .label'), 'Unprotect Sheet');
    assert.equal(await page.isVisible('.status-protected'), true);
    assert.equal(await setCells(page, [['x']]), false);
    await clickRibbonAction(page, 'protect-sheet');
    await page.fill('.protection-dialog input[name="password"]', 'wrong');
    await page.click('.protection-dialog .tavro-ui-dialog-footer button:last-child');
    await page.locator('.protection-dialog .dialog-error', { hasText: 'Incorrect password.' }).waitFor();
    await page.fill('.protection-dialog input[name="password"]', 'tajna');
    await page.click('.protection-dialog .tavro-ui-dialog-footer button:last-child');
    await page.locator('.protection-dialog').waitFor({ state: 'detached' });
    assert.equal((await currentSheet(page)).protected, false);
    assert.equal(await page.isVisible('.status-protected'), false);
    assert.equal(await setCells(page, [['x']]), true);
    // The accessibility check of the same tab reports a sheet without problems.
    await clickRibbonAction(page, 'accessibility-check');
    assert.match((await page.textContent('.tavro-a11y-report')) ?? '', /No accessibility issues found\./);
    assert.match((await page.textContent('.tavro-a11y-report h2')) ?? '', /Accessibility check: Sheet1/);
    assert.deepEqual(errors, []);
  });

  test('freeze panes at the active cell, and unfreeze', async () => {
    const { page, errors } = await openEditor();
    await goTo(page, 'C4');
    await page.click('[data-ribbon-tab="view"]');
    await clickRibbonAction(page, 'freeze');
    await page.click('.ribbon-menu [data-command="freeze-panes"]');
    assert.deepEqual((await currentSheet(page)).freeze, { rows: 3, cols: 2 });
    await clickRibbonAction(page, 'freeze');
    await page.click('.ribbon-menu [data-command="freeze-panes"]');
    assert.equal(await history(page), 1, 'an unchanged freeze records nothing');
    await clickRibbonAction(page, 'freeze');
    await page.click('.ribbon-menu [data-command="unfreeze-panes"]');
    assert.deepEqual((await currentSheet(page)).freeze, { rows: 0, cols: 0 });
    await clickRibbonAction(page, 'freeze');
    assert.equal(await page.getAttribute('.ribbon-menu [data-command="unfreeze-panes"]', 'aria-disabled'), 'true');
    assert.deepEqual(errors, []);
  });

  test('switching the language changes the visible texts at once, in each of three languages', async () => {
    const { page, errors } = await openEditor();
    await setCells(page, [['Item', 'Price'], ['Pen', 1.5]]);
    const texts = () =>
      page.evaluate(() => ({
        lang: document.documentElement.lang,
        home: document.querySelector('[data-ribbon-tab="home"]')?.textContent,
        bold: document.querySelector('button[data-tavro-action="bold"]')?.getAttribute('aria-label'),
        group: document.querySelector('[data-ribbon-group="font"] .tavro-ribbon-group-label')?.textContent,
        undo: document.querySelector('.ribbon-quick [data-tavro-command="undo"]')?.getAttribute('aria-label'),
        save: document.querySelector('[data-ribbon-panel="file"] [data-tavro-command="save"] .label')?.textContent,
        status: document.getElementById('engine-status')?.textContent,
        zoomIn: document.querySelector('.zoom-controls button[data-text-key="zoom.in"]')?.getAttribute('title'),
        nameBox: document.querySelector('.name-box')?.getAttribute('aria-label'),
      }));
    const expected = {
      en: { lang: 'en', home: 'Home', bold: 'Bold', group: 'Font', undo: 'Undo', save: 'Save', status: 'Engine 0.9.1 ready', zoomIn: 'Zoom in', nameBox: 'Name box' },
      hr: { lang: 'hr', home: 'Početna', bold: 'Podebljano', group: 'Font', undo: 'Poništi', save: 'Spremi', status: 'Modul 0.9.1 je spreman', zoomIn: 'Povećaj', nameBox: 'Okvir naziva' },
      sl: { lang: 'sl', home: 'Osnovno', bold: 'Krepko', group: 'Pisava', undo: 'Razveljavi', save: 'Shrani', status: 'Modul 0.9.1 je pripravljen', zoomIn: 'Povečaj', nameBox: 'Polje z imenom' },
    };
    for (const language of /** @type {const} */ (['hr', 'sl', 'en'])) {
      await page.click('[data-ribbon-tab="file"]');
      await page.click(`[data-tavro-language="${language}"]`);
      assert.deepEqual(await texts(), expected[language], language);
      await page.click('[data-ribbon-tab="home"]');
      await page.locator('.ribbon').screenshot({ path: path.join(SHOTS, `ribbon-${language}.png`) });
    }
    // The choice is kept for the next start.
    await page.click('[data-ribbon-tab="file"]');
    await page.click('[data-tavro-language="sl"]');
    await page.reload();
    await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
    assert.equal((await texts()).home, 'Osnovno');
    assert.deepEqual(errors, []);
  });
});
