// @ts-check
// The settings dialog applied live, settings shared between windows, open requests between two
// pages, and Ctrl+wheel taken only over the grid.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;
const SHOTS = process.env['TAVRO_SCREENSHOTS'];

const suite = usePageSuite([]);

async function openShell(query = '') {
  const recorded = await openRecordedPage(suite.context());
  const url = new URL(suite.url());
  url.search = query;
  await recorded.page.goto(url.href);
  await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  await recorded.page.waitForFunction(() => 'TavroSettings' in window && 'TavroSuite' in window, null, { timeout: TIMEOUT });
  return recorded;
}

/** @param {import('playwright-core').Page} page */
async function resetSettings(page) {
  await page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    await w.TavroSuite.settings.reset();
    await w.TavroSettings.load();
    w.TavroSettings.applyRuntime();
  });
}

describe('settings dialog', () => {
  test('language, theme and scale apply at once and are kept for the next page', async () => {
    const { page, errors } = await openShell();
    await resetSettings(page);
    await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('[data-tavro-action="settings-open"]')).click());
    const dialog = page.locator('.tavro-settings-dialog');
    await dialog.waitFor({ timeout: TIMEOUT });
    assert.equal(await dialog.getByRole('tab').count(), 4);
    if (SHOTS) await dialog.screenshot({ path: `${SHOTS}/settings-general.png` });
    await dialog.locator('select[name="language"]').selectOption('hr');
    await dialog.locator('select[name="appearance"]').selectOption('dark');
    await dialog.locator('select[name="scale"]').selectOption('150');
    await dialog.getByRole('tab', { name: 'User' }).click();
    await dialog.locator('input[name="name"]').fill('Ana Marija Kovač');
    await dialog.getByRole('tab', { name: 'Files' }).click();
    await dialog.locator('input[name="recentLimit"]').fill('500');
    await dialog.locator('input[name="autosaveInterval"]').fill('5');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached', timeout: TIMEOUT });
    const applied = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      theme: document.documentElement.dataset['theme'],
      scale: document.documentElement.style.getPropertyValue('--tavro-interface-scale'),
      settings: /** @type {any} */ (window).TavroSettings.current(),
    }));
    assert.deepEqual([applied.lang, applied.theme, applied.scale], ['hr', 'dark', '1.5']);
    assert.equal(applied.settings.recent.limit, 100);
    assert.equal(applied.settings.files.autosaveIntervalSeconds, 15);
    assert.equal(applied.settings.user.initials, 'AMK');

    // A second page of the same browser starts with them.
    const second = await openShell();
    assert.equal(await second.page.evaluate(() => document.documentElement.lang), 'hr');
    await second.page.evaluate(() => void (/** @type {any} */ (window).TavroSettings.open()));
    const again = second.page.locator('.tavro-settings-dialog');
    await again.waitFor({ timeout: TIMEOUT });
    assert.match(await again.locator('.tavro-modal-title').innerText(), /Postavke/);
    await again.getByRole('tab', { name: 'Fontovi' }).click();
    if (SHOTS) await again.screenshot({ path: `${SHOTS}/settings-fonts-dark-hr.png` });
    await second.page.keyboard.press('Escape');
    await resetSettings(page);
    assert.deepEqual(errors, []);
    assert.deepEqual(second.errors, []);
  });

  test('a refused write keeps the dialog open with the reason', async () => {
    const { page } = await openShell();
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      // A full profile: both the database and local storage refuse to store.
      const put = IDBObjectStore.prototype.put;
      const setItem = Storage.prototype.setItem;
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('full', 'QuotaExceededError');
      };
      Storage.prototype.setItem = function () {
        throw new DOMException('full', 'QuotaExceededError');
      };
      w.__restore = () => {
        IDBObjectStore.prototype.put = put;
        Storage.prototype.setItem = setItem;
      };
      void w.TavroSettings.open();
    });
    const dialog = page.locator('.tavro-settings-dialog');
    await dialog.waitFor({ timeout: TIMEOUT });
    await dialog.locator('select[name="appearance"]').selectOption('dark');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByText('Settings could not be saved.').waitFor({ timeout: TIMEOUT });
    assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), false);
    assert.notEqual(await page.evaluate(() => document.documentElement.dataset['theme']), 'dark');
    await page.evaluate(() => /** @type {any} */ (window).__restore());
    await page.keyboard.press('Escape');
  });

  test('the font tab turns a whole group off and search narrows the list', async () => {
    const { page } = await openShell();
    await resetSettings(page);
    await page.evaluate(() => void (/** @type {any} */ (window).TavroSettings.open()));
    const dialog = page.locator('.tavro-settings-dialog');
    await dialog.getByRole('tab', { name: 'Fonts' }).click();
    await dialog.locator('input[name="group-monospace"]').uncheck();
    await dialog.locator('input[name="fontSearch"]').fill('lobster');
    assert.equal(await dialog.locator('.tavro-settings-font:visible').count(), 1);
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached', timeout: TIMEOUT });
    const disabled = await page.evaluate(() => /** @type {any} */ (window).TavroSettings.fontPrefs().disabled);
    assert.ok(disabled.includes('Fira Code') && disabled.includes('JetBrains Mono'));
    assert.ok(!disabled.includes('Lobster'));
    await resetSettings(page);
  });
});

describe('suite services between windows', () => {
  test('two windows setting different keys at once keep both', async () => {
    const a = await openShell();
    const b = await openShell();
    await a.page.evaluate(() => /** @type {any} */ (window).TavroSuite.settings.reset());
    await Promise.all([
      a.page.evaluate(() => Promise.all(Array.from({ length: 10 }, (_, i) => /** @type {any} */ (window).TavroSuite.settings.set(`test.a${i}`, i)))),
      b.page.evaluate(() => Promise.all(Array.from({ length: 10 }, (_, i) => /** @type {any} */ (window).TavroSuite.settings.set(`test.b${i}`, i)))),
    ]);
    const all = await a.page.evaluate(() => /** @type {any} */ (window).TavroSuite.settings.get('test'));
    assert.equal(Object.keys(all).length, 20);
    await a.page.evaluate(() => /** @type {any} */ (window).TavroSuite.settings.reset());
  });

  test('an open request from another window goes through the unsaved-changes question', async () => {
    // Any open window of the application may take the request; leave only these two.
    for (const open of suite.context().pages()) await open.close();
    const sender = await openShell();
    const receiver = await openShell();
    // A workbook handed over through the page store, as the suite launcher does.
    await sender.page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      const p = w.TavroStudyPackageBrowser;
      const content = { schema: 'tavro.calculate.workbook', title: 'Handed', sheets: [{ name: 'Sheet1', cells: { '0:0': 'from the other window' } }] };
      const built = await p.build(content, { ...p.WORKBOOK_OPTIONS, studentOwnerMode: 'required', studentOwner: { firstName: 'Ana', lastName: 'Kovač' } });
      let binary = '';
      for (const byte of built.buffer) binary += String.fromCharCode(byte);
      localStorage.setItem('tavro-study:suite:handed-1', JSON.stringify({ name: 'Handed.tcalc', base64: btoa(binary) }));
      const db = await new Promise((resolve, reject) => {
        const r = indexedDB.open('tavro-study-platform', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('kv');
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
      await new Promise((resolve, reject) => {
        const tx = /** @type {IDBDatabase} */ (db).transaction('kv', 'readwrite');
        tx.objectStore('kv').put({ name: 'Handed.tcalc', base64: btoa(binary) }, 'tavro-study:suite:handed-1');
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    });
    // The receiver has unsaved work; it refuses the first time.
    await receiver.page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const sheet = w.TavroSheetsApp.currentSheet().id;
      w.TavroSheetsApp.dispatch({ type: 'setCells', sheet, row: 0, col: 0, rows: [['mine']] });
    });
    const question = receiver.page.locator('.tavro-unsaved-dialog');
    const send = () =>
      sender.page.evaluate(() => /** @type {any} */ (window).TavroSuite.intents.send({ action: 'open', targetApp: 'tavro-calculate', broadcast: true, resource: { webPayloadKey: 'handed-1' } }));
    const first = await send();
    assert.equal(first.queued, true);
    await question.waitFor({ timeout: TIMEOUT });
    await question.locator('[data-action="cancel"]').click();
    const kept = await receiver.page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookIsDirty());
    assert.equal(kept, true);
    await send();
    await question.waitFor({ timeout: TIMEOUT });
    await question.locator('[data-action="discard"]').click();
    await receiver.page.waitForFunction(() => document.title.startsWith('Handed'), null, { timeout: TIMEOUT });
    const opened = await receiver.page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookDocument());
    assert.match(opened, /"title":"Handed"/);
    assert.doesNotMatch(opened, /"mine"/);
    assert.deepEqual(receiver.errors, []);
  });
});

describe('Ctrl+wheel', () => {
  test('is taken over the grid and left to the page elsewhere', async () => {
    const { page } = await openShell();
    const taken = await page.evaluate(() => {
      const fire = (/** @type {Element} */ target) => {
        const event = new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true });
        target.dispatchEvent(event);
        return event.defaultPrevented;
      };
      const grid = document.querySelector('.grid-scroll');
      const ribbon = document.querySelector('.ribbon');
      return { grid: grid ? fire(grid) : null, ribbon: ribbon ? fire(ribbon) : null };
    });
    assert.deepEqual(taken, { grid: true, ribbon: false });
  });
});

describe('start requests from the suite launcher', () => {
  test('studyStart=new presses New and leaves the address without the parameter', async () => {
    const { page, errors } = await openShell('?studyStart=new&lang=x');
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.__pressed = 0;
      document.querySelector('button[data-tavro-command="new"]')?.addEventListener('click', () => (w.__pressed += 1));
    });
    await page.waitForFunction(() => !location.search.includes('studyStart'), null, { timeout: TIMEOUT });
    assert.equal(await page.evaluate(() => location.search), '?lang=x');
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__pressed), 1);
    assert.deepEqual(errors, []);
  });
});
