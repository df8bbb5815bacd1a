// @ts-check
// The web adapter in headless Chromium: a .tcalc workbook saved, reopened with verified
// evidence, other files refused, recent packages cached by file identity; the ODS export runs in
// the export worker and writes what `tavro-calc convert` writes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { openRecordedPage, siteDir, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 20000;
const scratch = mkdtempSync(path.join(os.tmpdir(), 'tavro-platform-page-'));

const suite = usePageSuite([]);

// Without the File System Access pickers the adapter falls back to a file input and downloads.
function withoutPickers() {
  const scope = /** @type {any} */ (window);
  delete scope.showOpenFilePicker;
  delete scope.showSaveFilePicker;
  Object.defineProperty(scope, 'showOpenFilePicker', { value: undefined });
  Object.defineProperty(scope, 'showSaveFilePicker', { value: undefined });
}

// In-memory file handles standing in for the browser's pickers.
function fakePickers() {
  const scope = /** @type {any} */ (window);
  scope.__files = new Map();
  scope.__nextSave = [];
  const handle = (/** @type {string} */ name) => ({
    kind: 'file',
    name,
    isSameEntry: async (/** @type {any} */ other) => other?.name === name,
    getFile: async () => new File([scope.__files.get(name) ?? new Uint8Array()], name),
    createWritable: async () => {
      /** @type {Uint8Array[]} */
      const chunks = [];
      return {
        write: async (/** @type {Uint8Array} */ data) => void chunks.push(new Uint8Array(data)),
        close: async () => scope.__files.set(name, new Uint8Array(await new Blob(/** @type {BlobPart[]} */ (/** @type {unknown} */ (chunks))).arrayBuffer())),
      };
    },
  });
  scope.showSaveFilePicker = async () => handle(scope.__nextSave.shift());
  scope.showOpenFilePicker = async () => [handle(scope.__nextOpen)];
}

/** @param {(() => void)[]} scripts */
async function openPage(scripts = []) {
  const recorded = await openRecordedPage(suite.context());
  for (const script of scripts) await recorded.page.addInitScript(script);
  await recorded.page.goto(suite.url());
  await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  return recorded;
}

/** @param {import('playwright-core').Page} page @param {string} value */
function edit(page, value, row = 0) {
  return page.evaluate(
    ([text, r]) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      return app.dispatch({ type: 'setCells', sheet: app.currentSheet().id, row: r, col: 0, rows: [[text]] }).ok;
    },
    /** @type {[string, number]} */ ([value, row]),
  );
}

/** @param {import('playwright-core').Page} page */
async function signPrompt(page) {
  await page.fill('.tavro-owner-prompt input[name="firstName"]', 'Ana');
  await page.fill('.tavro-owner-prompt input[name="lastName"]', 'Horvat');
  await page.check('.tavro-owner-prompt input[name="agree"]');
  await page.click('.tavro-owner-prompt button[data-action="sign"]');
}

describe('web adapter', () => {
  test('a .tcalc workbook is saved as a download, reopened with verified evidence; other files are refused', async () => {
    const { page, errors } = await openPage([withoutPickers]);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).tavroSheets.platform), 'web');
    assert.equal(await edit(page, 'Marks 42'), true);

    const downloaded = page.waitForEvent('download');
    await page.click('button[data-tavro-command="save"]');
    await page.locator('.tavro-owner-prompt').waitFor({ timeout: TIMEOUT });
    // The declaration must be confirmed before anything is signed.
    await page.fill('.tavro-owner-prompt input[name="firstName"]', 'Ana');
    await page.fill('.tavro-owner-prompt input[name="lastName"]', 'Horvat');
    await page.click('.tavro-owner-prompt button[data-action="sign"]');
    assert.equal(await page.textContent('.tavro-owner-prompt .tavro-modal-error'), 'Enter both names and confirm the declaration.');
    await page.screenshot({ path: path.join(scratch, 'owner-prompt.png') });
    await page.check('.tavro-owner-prompt input[name="agree"]');
    await page.click('.tavro-owner-prompt button[data-action="sign"]');
    const download = await downloaded;
    assert.equal(download.suggestedFilename(), 'Book1.tcalc');
    const saved = path.join(scratch, 'Book1.tcalc');
    await download.saveAs(saved);
    await page.waitForFunction(() => !document.title.startsWith('•'));
    assert.equal(readFileSync(saved).subarray(0, 2).toString('latin1'), 'PK');

    // A fresh page opens it through the file input.
    const second = await openPage([withoutPickers]);
    const chooser = second.page.waitForEvent('filechooser');
    const opened = second.page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.openWorkbook());
    await (await chooser).setFiles(saved);
    assert.equal(await opened, true);
    const evidence = await second.page.evaluate(() => /** @type {any} */ (window).tavroSheets.getCurrentEvidence());
    assert.equal(evidence.available, true);
    assert.equal(evidence.verification.status, 'verified');
    assert.equal(evidence.authorship.studentOwner.fullName, 'Ana Horvat');
    assert.equal(await second.page.title(), 'Book1.tcalc — Tavro Calculate'.replace('Book1.tcalc', 'Book1'));

    const other = path.join(scratch, 'marks.xlsx');
    writeFileSync(other, 'not a package');
    const chooser2 = second.page.waitForEvent('filechooser');
    const refused = second.page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.openWorkbook());
    await (await chooser2).setFiles(other);
    assert.equal(await refused, false);
    assert.equal(await second.page.textContent('#toast'), 'Only .tcalc workbooks can be opened.');
    assert.deepEqual(errors, []);
    assert.deepEqual(second.errors, []);
  });

  test('saving through file handles; the package cache is keyed by file, not by name', async () => {
    const { page, errors } = await openPage([fakePickers]);
    await edit(page, 'first');
    await page.evaluate(() => /** @type {any} */ (window).__nextSave.push('marks.tcalc'));
    const saving = page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.saveWorkbook(false));
    await page.locator('.tavro-owner-prompt').waitFor({ timeout: TIMEOUT });
    await signPrompt(page);
    assert.equal(await saving, true);
    // Save again: same handle, no picker, the evidence chain grows.
    await edit(page, 'second');
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.saveWorkbook(false)), true);
    const state = await page.evaluate(async () => {
      const scope = /** @type {any} */ (window);
      const adapter = scope.tavroSheets;
      const evidence = adapter.getCurrentEvidence();
      return {
        pending: scope.__nextSave.length,
        events: evidence.verification.eventCount,
        status: evidence.verification.status,
        recent: await adapter.listRecentWorkbooks(),
        cached: (await adapter.recentCache.cached(evidence.id))?.name,
        bytes: scope.__files.get('marks.tcalc')?.length ?? 0,
      };
    });
    assert.equal(state.status, 'verified');
    assert.ok(state.events >= 3, `events: ${state.events}`);
    // Two saves of one file make one recent entry; files of the earlier test (same name, other
    // files) keep their own entries.
    assert.equal(state.recent[0], 'marks.tcalc');
    assert.equal(state.recent.filter((/** @type {string} */ name) => name === 'marks.tcalc').length, 1);
    assert.equal(state.cached, 'marks.tcalc');
    assert.ok(state.bytes > 0);
    assert.deepEqual(errors, []);
  });

  test('the recent-files menu reopens a saved package from the browser\'s cache', async () => {
    const { page, errors } = await openPage([fakePickers]);
    await edit(page, 'kept');
    await page.evaluate(() => /** @type {any} */ (window).__nextSave.push('ocjene.tcalc'));
    const saving = page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.saveWorkbook(false));
    await page.locator('.tavro-owner-prompt').waitFor({ timeout: TIMEOUT });
    await signPrompt(page);
    assert.equal(await saving, true);
    await edit(page, 'not kept');

    await page.click('[data-ribbon-tab="file"]');
    await page.click('.ribbon-panel[data-ribbon-panel="file"] [data-tavro-recent]');
    const entry = page.locator('.tavro-recent-menu [role="menuitem"]', { hasText: /^ocjene\.tcalc$/ }).first();
    await entry.waitFor({ timeout: TIMEOUT });
    await entry.click();
    // The edit since the save is unsaved: the usual question first.
    await page.click('.tavro-unsaved-dialog button[data-action="discard"]');
    await page.waitForFunction(
      () => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].cells.some((/** @type {any} */ c) => c[0] === 0 && c[1] === 0 && c[2].v === 'kept'),
      null,
      { timeout: TIMEOUT },
    );
    const evidence = await page.evaluate(() => /** @type {any} */ (window).tavroSheets.getCurrentEvidence());
    assert.equal(evidence.verification.status, 'verified');
    assert.equal(evidence.name, 'ocjene.tcalc');
    // An entry whose package is not kept says so.
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).tavroSheets.openWorkbookPath('no-such-file')), {
      error: 'This workbook is no longer kept in this browser. Open it with Open.',
    });
    assert.deepEqual(errors, []);
  });

  test('ODS export runs in the worker with a progress card and writes the parts convert writes', async () => {
    const { page, errors, violations } = await openPage([withoutPickers]);
    await edit(page, 'Name', 0);
    await edit(page, '=1+2', 1);
    await edit(page, '=cmd()', 2);
    const downloaded = page.waitForEvent('download');
    // The card may come and go between two polls of a locator: the page itself notes it.
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.__sawProgress = false;
      new MutationObserver((records) => {
        for (const r of records)
          for (const node of r.addedNodes)
            if (node instanceof HTMLElement && node.classList.contains('tavro-export-progress')) w.__sawProgress = true;
      }).observe(document.body, { childList: true, subtree: true });
    });
    await page.click('[data-ribbon-tab="file"]');
    await page.click('button[data-tavro-command="export-ods"]');
    const download = await downloaded;
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__sawProgress), true);
    assert.equal(download.suggestedFilename(), 'Book1.ods');
    const file = path.join(scratch, 'page.ods');
    await download.saveAs(file);
    const bytes = readFileSync(file);
    assert.equal(bytes.subarray(30, 38).toString('latin1'), 'mimetype');
    assert.equal(await page.locator('.tavro-export-progress').count(), 0, 'the progress card goes away');
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsExport.lastRunner()), 'worker');

    const cli = path.resolve(siteDir(), '..', 'native', 'cli', 'tavro-calc');
    if (existsSync(cli)) {
      const json = path.join(scratch, 'page.json');
      writeFileSync(json, await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookDocument()));
      const native = path.join(scratch, 'native.ods');
      execFileSync(cli, ['convert', json, native]);
      const dump = (/** @type {string} */ f) =>
        execFileSync('python3', ['-c', 'import sys,zipfile,json;z=zipfile.ZipFile(sys.argv[1]);print(json.dumps({n:z.read(n).decode() for n in z.namelist()}))', f]).toString();
      assert.deepEqual(JSON.parse(dump(file)), JSON.parse(dump(native)));
    }
    assert.deepEqual(errors, []);
    assert.deepEqual(await violations(), []);
  });
});
