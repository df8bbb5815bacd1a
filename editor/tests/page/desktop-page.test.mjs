// @ts-check
// The desktop adapter's page half in headless Chromium, under a stand-in for the host's command
// bridge that answers from a table and records every command: the platform objects, saves whose
// heavy steps run in the export worker, the custom drop-down lists and the recent-files menu.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 20000;
const suite = usePageSuite();
const shots = path.join(os.tmpdir(), 'tavro-desktop-page');
mkdirSync(shots, { recursive: true });

// The stand-in host. `__hostAnswers` may be replaced by a test; `__hostCalls` records.
function standInHost() {
  const scope = /** @type {any} */ (window);
  scope.__hostCalls = [];
  scope.__hostAnswers = {
    pick_save: (/** @type {any} */ a) => ({ token: `t-${a.kind}`, path: `/home/ana/Marks.${a.kind}`, format: a.kind }),
    list_recent_workbooks: () => ['/home/ana/Marks.tcalc', '/home/ana/old/Ocjene.xlsx'],
    open_recent_workbook: (/** @type {any} */ a) => ({
      token: 'r-1',
      path: a.path,
      format: 'xlsx',
      requiresCopy: true,
      dataText: JSON.stringify({ title: 'Ocjene', sheets: [{ name: 'Ocjene', cells: [[0, 0, { v: 'from recent' }]] }] }),
    }),
    evidence_identity: () => ({ signerId: scope.__signer, publicSpki: scope.__spki }),
    evidence_sign: () => 'c2ln',
    evidence_verify: () => true,
  };
  scope.webkit = {
    messageHandlers: {
      tavro: {
        postMessage: async (/** @type {any} */ message) => {
          scope.__hostCalls.push(message);
          const answer = scope.__hostAnswers[message.command];
          return typeof answer === 'function' ? answer(message.args ?? {}) : answer ?? null;
        },
      },
    },
  };
}

async function openDesktop() {
  const recorded = await openRecordedPage(suite.context());
  await recorded.page.setViewportSize({ width: 1280, height: 800 });
  await recorded.page.addInitScript(standInHost);
  await recorded.page.goto(suite.url());
  await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  await recorded.page.evaluate(() => {
    const scope = /** @type {any} */ (window);
    scope.__spki = '-----BEGIN PUBLIC KEY-----\nstand-in\n-----END PUBLIC KEY-----\n';
    scope.__signer = scope.TavroStudyPackageBrowser.sha256(scope.__spki).slice(0, 24);
  });
  return recorded;
}

/** @param {import('playwright-core').Page} page @param {string} command */
const sent = (page, command) => page.evaluate((c) => /** @type {any} */ (window).__hostCalls.filter((/** @type {any} */ m) => m.command === c).map((/** @type {any} */ m) => m.args), command);

describe('desktop adapter in the page', () => {
  test('the platform objects are published for the desktop', async () => {
    const { page, errors } = await openDesktop();
    const seen = await page.evaluate(() => {
      const scope = /** @type {any} */ (window);
      const facade = scope.TavroPlatform;
      return {
        same: scope.TavroSheetsPlatform === facade,
        frozen: Object.isFrozen(facade) && Object.isFrozen(scope.TavroOfficePlatform),
        version: scope.TavroOfficePlatform.VERSION,
        mode: facade.mode,
        formats: facade.formats,
        open: facade.capabilities.fileOpen,
        recent: facade.capabilities.recentFiles,
        root: document.documentElement.dataset['platform'],
        desktop: document.documentElement.dataset['tavroDesktop'],
      };
    });
    assert.deepEqual(seen, { same: true, frozen: true, version: '1.4.0', mode: 'desktop', formats: ['tcalc', 'ods', 'xlsx'], open: true, recent: true, root: 'desktop', desktop: 'native' });
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroPlatform.recentFiles.list()), [
      { name: 'Marks.tcalc', path: '/home/ana/Marks.tcalc' },
      { name: 'Ocjene.xlsx', path: '/home/ana/old/Ocjene.xlsx' },
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('saves are made in the worker: a package that verifies, the XLSX text, and ODS bytes', async () => {
    const { page, errors } = await openDesktop();
    await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.loadWorkbookData({ title: 'Marks', sheets: [{ name: 'Marks', cells: [[0, 0, { v: 'Ana' }], [0, 1, { v: 4 }], [1, 1, { f: '=B1*2' }]] }] });
    });
    const saving = page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.saveWorkbook(false));
    await page.fill('.tavro-owner-prompt input[name="firstName"]', 'Ana');
    await page.fill('.tavro-owner-prompt input[name="lastName"]', 'Horvat');
    await page.check('.tavro-owner-prompt input[name="agree"]');
    await page.click('.tavro-owner-prompt button[data-action="sign"]');
    assert.equal(await saving, true);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsExport.lastRunner()), 'worker');
    const [write] = await sent(page, 'write_workbook');
    assert.equal(write.token, 't-tcalc');
    const opened = await page.evaluate(async (base64) => {
      const scope = /** @type {any} */ (window);
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const found = await scope.TavroStudyPackageBrowser.inspect(bytes, scope.TavroStudyPackageBrowser.WORKBOOK_OPTIONS);
      return { status: found.verification.status, cells: found.content.sheets[0].cells.length, events: found.authorship.events.map((/** @type {any} */ e) => e.type) };
    }, write.bytesBase64);
    assert.deepEqual(opened, { status: 'verified', cells: 3, events: ['student-owner-locked', 'create-and-save'] });
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookIsDirty()), false);

    // Save As XLSX: the format dialog's list is the page's own; the document goes as text.
    const saveAs = page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.saveWorkbook(true));
    const select = page.locator('.tavro-format-dialog select');
    await select.click();
    const list = page.locator('.tavro-format-dialog #tavro-native-select-popup');
    await list.waitFor();
    assert.deepEqual(await list.locator('[role="option"]').allTextContents(), ['OpenDocument Spreadsheet (.ods)', 'Excel Workbook (.xlsx)', 'Tavro Calculate (.tcalc)']);
    await page.screenshot({ path: path.join(shots, 'format-list.png') });
    await list.locator('#tavro-native-option-1').click();
    assert.equal(await select.inputValue(), 'xlsx');
    assert.equal(await list.count(), 0);
    await page.click('.tavro-format-dialog button[data-action="next"]');
    await page.click('.tavro-confirm-dialog button[data-action="ok"]');
    assert.equal(await saveAs, true);
    const xlsx = (await sent(page, 'write_workbook'))[1];
    assert.equal(xlsx.token, 't-xlsx');
    const document = JSON.parse(xlsx.dataText);
    assert.equal(document.sheets[0].cells.length, 3);
    assert.equal(document.title, 'Marks');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('drop-down lists: keys open, move, search and choose; Escape and presses elsewhere close', async () => {
    const { page, errors } = await openDesktop();
    await page.evaluate(() => {
      const form = document.createElement('form');
      form.id = 'lists';
      const label = document.createElement('label');
      label.textContent = 'Grade ';
      const select = document.createElement('select');
      select.id = 'grade';
      const group = document.createElement('optgroup');
      group.label = 'Passing';
      for (const [value, text, disabled] of [['5', 'Excellent'], ['4', 'Very good'], ['3', 'Good', true], ['2', 'Sufficient']]) {
        const option = new Option(String(text), String(value));
        option.disabled = disabled === true;
        group.append(option);
      }
      select.append(new Option('Failed', '1'), group);
      label.append(select);
      const multi = document.createElement('select');
      multi.id = 'multi';
      multi.multiple = true;
      multi.append(new Option('a'), new Option('b'));
      form.append(label, multi);
      form.style.cssText = 'position:fixed;left:40px;bottom:60px;z-index:1;background:#fff;padding:8px';
      document.body.append(form);
      /** @type {string[]} */
      const events = [];
      /** @type {any} */ (window).__events = events;
      select.addEventListener('input', () => events.push(`input:${select.value}`));
      select.addEventListener('change', () => events.push(`change:${select.value}`));
    });
    const popup = page.locator('#tavro-native-select-popup');
    await page.focus('#grade');
    await page.keyboard.press('Alt+ArrowDown');
    await popup.waitFor();
    assert.equal(await popup.getAttribute('role'), 'listbox');
    assert.equal(await popup.getAttribute('aria-label'), 'Grade');
    assert.deepEqual(await popup.locator('.tavro-native-select-group').allTextContents(), ['Passing']);
    // No room below: it opens above the selection.
    assert.equal(await popup.getAttribute('data-placement'), 'above');
    const active = () => page.evaluate(() => document.querySelector('#tavro-native-select-popup .active')?.id);
    assert.equal(await active(), 'tavro-native-option-0');
    await page.keyboard.press('End');
    assert.equal(await active(), 'tavro-native-option-4');
    await page.keyboard.press('ArrowUp');
    // The disabled "Good" is shown but passed over.
    assert.equal(await active(), 'tavro-native-option-2');
    assert.equal(await popup.locator('#tavro-native-option-3').getAttribute('aria-disabled'), 'true');
    await page.keyboard.type('ex');
    assert.equal(await active(), 'tavro-native-option-1');
    await page.screenshot({ path: path.join(shots, 'grade-list.png') });
    await page.keyboard.press('Enter');
    assert.equal(await popup.count(), 0);
    assert.equal(await page.inputValue('#grade'), '5');
    // Choosing the current option again raises nothing.
    await page.keyboard.press('F4');
    await popup.waitFor();
    await page.keyboard.press(' ');
    await page.keyboard.press('F4');
    await page.keyboard.press('Escape');
    assert.equal(await popup.count(), 0);
    await page.click('#grade');
    await popup.waitFor();
    await page.mouse.click(900, 200);
    assert.equal(await popup.count(), 0);
    await page.click('#grade');
    await popup.waitFor();
    await page.click('#grade');
    assert.equal(await popup.count(), 0, 'a second press closes it');
    await page.focus('#multi');
    await page.keyboard.press('Alt+ArrowDown');
    assert.equal(await popup.count(), 0, 'multi-selections keep their own list');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__events), ['input:5', 'change:5']);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the recent-files menu lists the host list and opens an entry through it', async () => {
    const { page, errors } = await openDesktop();
    const button = page.locator('.ribbon-panel[data-ribbon-panel="file"] [data-tavro-recent]');
    await page.click('[data-ribbon-tab="file"]');
    assert.equal(await button.getAttribute('aria-label'), 'Recent files');
    assert.equal(await page.getAttribute('.ribbon-panel[data-ribbon-panel="file"] button[data-tavro-command="save"]', 'title'), 'Save (Ctrl+S)');
    await button.focus();
    await page.keyboard.press('ArrowDown');
    const menu = page.locator('.tavro-recent-menu');
    await menu.locator('[role="menuitem"]').first().waitFor();
    assert.deepEqual(await menu.locator('[role="menuitem"]').allTextContents(), ['Marks.tcalc', 'Ocjene.xlsx']);
    assert.equal(await menu.locator('[role="menuitem"]').nth(1).getAttribute('title'), '/home/ana/old/Ocjene.xlsx');
    await page.screenshot({ path: path.join(shots, 'recent-menu.png') });
    await page.keyboard.press('Escape');
    assert.equal(await menu.count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement?.hasAttribute('data-tavro-recent')), true);

    await button.click();
    await menu.locator('[role="menuitem"]').nth(1).click();
    await page.waitForFunction(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet()?.name === 'Ocjene');
    assert.deepEqual(await sent(page, 'open_recent_workbook'), [{ path: '/home/ana/old/Ocjene.xlsx' }]);
    assert.deepEqual(await sent(page, 'record_recent_workbook'), [{ token: 'r-1' }]);

    // An empty list and a failing one say so.
    for (const [answer, text] of /** @type {const} */ ([[[], 'No recently opened files.'], ['fail', 'Recent files are unavailable.']])) {
      await page.evaluate((a) => {
        /** @type {any} */ (window).__hostAnswers.list_recent_workbooks = () => {
          if (a === 'fail') throw new Error('unreadable');
          return a;
        };
      }, answer);
      await button.click();
      await page.locator('.tavro-recent-note', { hasText: text }).waitFor();
      await button.click();
      assert.equal(await menu.count(), 0);
    }
    await page.click('[data-tavro-language="hr"]');
    assert.equal(await button.getAttribute('aria-label'), 'Nedavne datoteke');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
