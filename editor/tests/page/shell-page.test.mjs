// @ts-check
// The editor shell in headless Chromium: title and dirty rules, saving through an adapter,
// history through buttons and keys, refusals as toasts, the activity bridge.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;

const suite = usePageSuite([]);

// An adapter that offers saving only; each save waits until the test releases it.
function installSavingAdapter() {
  /** @type {((result: unknown) => void)[]} */
  const pending = [];
  const scope = /** @type {any} */ (window);
  scope.__saves = [];
  scope.__releaseSave = (/** @type {unknown} */ result) => {
    const resolve = pending.shift();
    if (resolve) resolve(result);
    return resolve !== undefined;
  };
  scope.tavroSheets = {
    generalEdition: true,
    saveWorkbook: (/** @type {{ title: string, saveAs: boolean, data: { sheets: unknown[] } }} */ payload) => {
      scope.__saves.push({ title: payload.title, saveAs: payload.saveAs, sheets: payload.data.sheets.length });
      return new Promise((resolve) => pending.push(resolve));
    },
  };
}

/** @param {string} [query] @param {boolean} [withAdapter] */
async function openShell(query = '', withAdapter = false) {
  const recorded = await openRecordedPage(suite.context());
  if (withAdapter) await recorded.page.addInitScript(installSavingAdapter);
  const url = new URL(suite.url());
  url.search = query;
  await recorded.page.goto(url.href);
  await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  return recorded;
}

/** @param {import('playwright-core').Page} page @param {string} value */
function edit(page, value) {
  return page.evaluate((text) => {
    const app = /** @type {any} */ (window).TavroSheetsApp;
    const sheet = app.currentSheet().id;
    return app.dispatch({ type: 'setCells', sheet, row: 0, col: 0, rows: [[text]] }).ok;
  }, value);
}

describe('editor shell', () => {
  test('starts in a plain browser with working file buttons, bundled icons and a clean title', async () => {
    const { page, errors, violations } = await openShell();
    assert.equal(await page.title(), 'Book1 — Tavro Calculate');
    const state = await page.evaluate(() => {
      const buttons = Object.fromEntries(
        [...document.querySelectorAll('button[data-tavro-command]')].map((b) => [
          /** @type {HTMLElement} */ (b).dataset['tavroCommand'],
          { disabled: /** @type {HTMLButtonElement} */ (b).disabled, title: b.getAttribute('title') },
        ]),
      );
      const icons = /** @type {any} */ (window).TavroIcons;
      const unknown = icons.svg('no-such-icon', 'extra');
      return {
        buttons,
        hydrated: [...document.querySelectorAll('[data-lucide]')].every((e) => e.querySelector('svg.lucide-icon :is(path, rect, circle, line, polyline, polygon, ellipse)')),
        frozen: Object.isFrozen(icons),
        has: [icons.has('undo-2'), icons.has('no-such-icon')],
        unknownClass: unknown.getAttribute('class'),
        unknownHidden: unknown.getAttribute('aria-hidden'),
        unknownShape: unknown.innerHTML,
        sheetAreaHasGrid: document.querySelector('#sheet-area canvas.grid-cells') !== null,
      };
    });
    // The web adapter opens and saves .tcalc workbooks.
    assert.deepEqual(state.buttons['open'], { disabled: false, title: null });
    assert.deepEqual(state.buttons['save'], { disabled: false, title: null });
    assert.deepEqual(state.buttons['new'], { disabled: false, title: null });
    assert.equal(state.buttons['undo']?.disabled, true);
    assert.equal(state.hydrated, true);
    assert.equal(state.frozen, true);
    assert.deepEqual(state.has, [true, false]);
    assert.equal(state.unknownClass, 'lucide-icon extra');
    assert.equal(state.unknownHidden, 'true');
    assert.match(state.unknownShape, /<rect/);
    assert.equal(state.sheetAreaHasGrid, true);
    assert.deepEqual(errors, []);
    assert.deepEqual(await violations(), []);
  });

  test('edits mark the title dirty; undo back to the start makes it clean again', async () => {
    const { page, errors } = await openShell();
    assert.equal(await edit(page, '41'), true);
    assert.equal(await page.title(), '• Book1 — Tavro Calculate');
    await page.click('button[data-tavro-command="undo"]');
    assert.equal(await page.title(), 'Book1 — Tavro Calculate');
    await page.click('button[data-tavro-command="redo"]');
    assert.equal(await page.title(), '• Book1 — Tavro Calculate');
    await page.locator('body').click();
    await page.keyboard.press('Control+z');
    assert.equal(await page.title(), 'Book1 — Tavro Calculate');
    await page.keyboard.press('Control+y');
    assert.equal(await page.title(), '• Book1 — Tavro Calculate');
    assert.equal(await page.isDisabled('button[data-tavro-command="redo"]'), true);
    assert.deepEqual(errors, []);
  });

  test('saving twice performs one save; an edit during the save stays unsaved', async () => {
    const { page, errors } = await openShell('', true);
    await edit(page, '1');
    await page.click('button[data-tavro-command="save"]');
    await page.click('button[data-tavro-command="save"]');
    assert.equal(await page.title(), '• Book1 — Tavro Calculate — Saving…');
    assert.equal(await edit(page, '2'), true);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__releaseSave({ path: '/home/ana/Marks.tcalc' })), true);
    await page.waitForFunction(() => !document.title.includes('Saving'));
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__saves), [{ title: 'Book1', saveAs: false, sheets: 1 }]);
    assert.equal(await page.title(), '• Book1 — Tavro Calculate');
    await page.locator('#toast').waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#toast'), 'Saved');
    // The file holds the state before the last edit, but that state cannot be told clean again.
    await page.click('button[data-tavro-command="undo"]');
    assert.equal(await page.title(), '• Book1 — Tavro Calculate');

    // A save that ends with the workbook unchanged makes it clean; one undo and redo come back to it.
    await page.click('button[data-tavro-command="save"]');
    await page.evaluate(() => /** @type {any} */ (window).__releaseSave({ path: '/home/ana/Marks.tcalc' }));
    await page.waitForFunction(() => document.title === 'Book1 — Tavro Calculate');
    await page.click('button[data-tavro-command="undo"]');
    assert.equal(await page.title(), '• Book1 — Tavro Calculate');
    await page.click('button[data-tavro-command="redo"]');
    assert.equal(await page.title(), 'Book1 — Tavro Calculate');
    assert.deepEqual(errors, []);
  });

  test('a refused command shows its reason as a toast and changes nothing', async () => {
    const { page, errors } = await openShell();
    const ok = await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      return app.dispatch({ type: 'deleteSheet', sheet: app.currentSheet().id }).ok;
    });
    assert.equal(ok, false);
    await page.locator('#toast[data-type="error"]').waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#toast'), 'A workbook must keep at least one visible sheet.');
    assert.equal(await page.title(), 'Book1 — Tavro Calculate');
    assert.deepEqual(errors, []);
  });

  test('the properties dialog applies one history entry', async () => {
    const { page, errors } = await openShell();
    await page.click('[data-ribbon-tab="file"]');
    await page.click('button[data-tavro-command="properties"]');
    await page.fill('dialog input[name="title"]', '  Class 7B marks ');
    await page.fill('dialog input[name="author"]', 'Ana');
    await page.click('dialog button[type="submit"]');
    await page.locator('dialog').waitFor({ state: 'detached' });
    assert.equal(await page.title(), '• Class 7B marks — Tavro Calculate');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts()), { undo: 1, redo: 0 });
    assert.deepEqual(errors, []);
  });

  test('activity pages get the bridge, announced, and a mutation event per history entry', async () => {
    const recorded = await openRecordedPage(suite.context());
    await recorded.page.addInitScript(() => {
      const scope = /** @type {any} */ (window);
      scope.__events = [];
      window.addEventListener('tavro:activity-bridge-ready', () => scope.__events.push({ ready: Object.isFrozen(scope.TavroCalculateActivityBridge) }));
      window.addEventListener('tavro:activity-mutation', (e) => scope.__events.push(/** @type {CustomEvent} */ (e).detail));
    });
    const url = new URL(suite.url());
    url.search = '?activityBridge=1';
    await recorded.page.goto(url.href);
    await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
    const result = await recorded.page.evaluate(() => {
      const scope = /** @type {any} */ (window);
      const bridge = scope.TavroCalculateActivityBridge;
      bridge.selectCell('sheet1', 0, 0);
      scope.TavroSheetsApp.dispatch({ type: 'setCells', sheet: scope.TavroSheetsApp.currentSheet().id, row: 0, col: 0, rows: [['=2+3']] });
      return {
        events: scope.__events.map((/** @type {any} */ e) => ({ ...e, time: typeof e.time })),
        value: bridge.value('Sheet1', 0, 0),
        cell: bridge.cell('nope', 0, 0),
        sheet: bridge.activeSheetName,
        cleared: bridge.clearWorkbook(),
        afterClear: bridge.cell(null, 0, 0),
      };
    });
    assert.deepEqual(result.events[0], { ready: true, time: 'undefined' });
    assert.deepEqual(result.events[1], {
      label: 'Edit cell',
      time: 'number',
      sheetName: 'Sheet1',
      activeCell: { row: 0, col: 0 },
      range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 },
      entryKind: 'formula',
      everything: false,
      changes: [{ sheetName: 'Sheet1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 } }],
    });
    assert.equal(result.value, 5);
    assert.equal(result.cell?.f, '=2+3');
    assert.equal(result.sheet, 'Sheet1');
    assert.equal(result.cleared, true);
    assert.equal(result.afterClear, null);
    assert.deepEqual(recorded.errors, []);
  });
});
