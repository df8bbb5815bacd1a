// @ts-check
// Page benchmark of saving and exporting a large workbook through the desktop adapter in
// headless Chromium: for each of ODS and CSV export, .tcalc save (first and again), Save As XLSX and Save
// As ODS, the total time, the longest task on the page's own thread (PerformanceObserver
// 'longtask', which reports tasks of 50 ms and more; 0 means none) and the worst gap between
// animation frames; through the desktop adapter and through the web page's adapter (.tcalc
// as downloads). The desktop host is a stand-in installed in the page that answers the file
// and signing commands at once and only measures what it is sent, so the figures are the
// page's own share of the work; files over the host's 64 MB limit are refused by the adapter
// before they are sent, after all the work of making them. Prints figures; asserts nothing. Run after `npm run build` and
// scripts/build-wasm.sh:
//   node bench/save-bench.mjs [rows, default 100000]   (10 columns per row; TAVRO_BENCH_MODES=web
//   or desktop runs one adapter)
import { launchBrowser, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';
import { loadBigWorkbook } from './big-workbook.mjs';

const ROWS = Number(process.argv[2] ?? 100000);
const COLS = 10;

requireBuiltSite(siteDir());
const server = await startServer(siteDir());
const browser = await launchBrowser();
/** @param {'desktop' | 'web'} mode */
async function session(mode) {
  const page = await browser.context.newPage();
  if (mode === 'web') {
    await page.addInitScript(() => {
      Object.defineProperty(window, 'showSaveFilePicker', { value: undefined });
    });
  }
  page.on('console', (m) => process.env['TAVRO_BENCH_LOG'] && console.log(m.text()));
  page.on('download', () => undefined);
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  if (mode === 'desktop') await page.addInitScript(() => {
    const scope = /** @type {any} */ (window);
    /** @type {Record<string, number>} */
    const sent = {};
    scope.__benchSent = sent;
    // A stand-in for the desktop host's command bridge.
    const answer = async (/** @type {string} */ command, /** @type {any} */ args) => {
      switch (command) {
        case 'pick_save':
          return { token: `t-${Math.random()}`, path: `/tmp/bench.${args.kind}`, format: args.kind };
        case 'write_workbook':
          sent['write'] = String(args.bytesBase64 ?? args.dataText ?? '').length;
          return null;
        case 'preferences_read':
          return {};
        case 'evidence_identity':
          return { signerId: scope.__benchSigner, publicSpki: scope.__benchSpki };
        case 'evidence_sign':
          return 'c2lnbmF0dXJl';
        case 'evidence_verify':
          return true;
        case 'list_recent_workbooks':
          return [];
        default:
          return null;
      }
    };
    scope.webkit = { messageHandlers: { tavro: { postMessage: (/** @type {any} */ m) => answer(m.command, m.args ?? {}) } } };
  });
  await page.goto(server.url);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 30000 });
  // The stand-in's identity: its signer id is the hash of its public key, as the record checks.
  await page.evaluate(() => {
    const scope = /** @type {any} */ (window);
    scope.__benchSpki = '-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAbench\n-----END PUBLIC KEY-----\n';
    scope.__benchSigner = scope.TavroStudyPackageBrowser.sha256(scope.__benchSpki).slice(0, 24);
  });
  await loadBigWorkbook(page, ROWS, COLS);

  /**
   * Starts an action in the page with the observers running, answers its dialogs, and returns
   * the figures once it has finished.
   * @param {string} label
   * @param {string} action
   * @param {(page: import('playwright-core').Page) => Promise<void>} [answerDialogs]
   */
  const measure = async (label, action, answerDialogs) => {
    await page.evaluate((name) => {
      const scope = /** @type {any} */ (window);
      /** @type {number[]} */
      const busy = [];
      const observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) busy.push(entry.duration);
      });
      observer.observe({ type: 'longtask' });
      const state = { frames: 0, worstGap: 0, running: true, last: performance.now() };
      const tick = (/** @type {number} */ now) => {
        state.frames += 1;
        state.worstGap = Math.max(state.worstGap, now - state.last);
        state.last = now;
        if (state.running) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      const app = scope.TavroSheetsApp;
      const started = performance.now();
      const run = name === 'export-ods' ? app.exportOds() : name === 'export-csv' ? app.exportCsv() : app.saveWorkbook(name === 'save-as');
      scope.__benchRun = run.then(async (/** @type {unknown} */ ok) => {
        const ended = performance.now();
        state.running = false;
        state.worstGap = Math.max(state.worstGap, ended - state.last);
        // Long-task entries arrive after their task; give them a moment before collecting.
        await new Promise((resolve) => setTimeout(resolve, 200));
        for (const entry of observer.takeRecords()) busy.push(entry.duration);
        observer.disconnect();
        return { ok, total: ended - started, longest: Math.max(0, ...busy), tasks: busy.length, worstGap: state.worstGap, frames: state.frames };
      });
    }, action);
    if (answerDialogs) await answerDialogs(page);
    const f = await page.evaluate(() => /** @type {any} */ (window).__benchRun);
    const written = await page.evaluate(() => /** @type {any} */ (window).__benchSent?.['write'] ?? 0);
    const toast = f.ok ? '' : ` (${await page.evaluate(() => document.getElementById('toast')?.textContent ?? '')})`;
    console.log(
      `${`${mode}: ${label}`.padEnd(30)} ${f.ok ? 'done' : `refused${toast}`} in ${f.total.toFixed(0)} ms; longest page task ${f.longest.toFixed(0)} ms ` +
        `(${f.tasks} of 50 ms or more); worst frame gap ${f.worstGap.toFixed(0)} ms over ${f.frames} frames; ${(written / 1e6).toFixed(1)} MB sent`,
    );
  };

  // The student's names, when the save asks for them (a first save, or one after a refusal).
  const owner = async (/** @type {import('playwright-core').Page} */ p) => {
    const prompt = p.locator('.tavro-owner-prompt');
    if (!(await prompt.waitFor({ timeout: 3000 }).then(() => true, () => false))) return;
    await prompt.locator('input[name="firstName"]').fill('Ana');
    await prompt.locator('input[name="lastName"]').fill('Horvat');
    await prompt.locator('input[name="agree"]').check();
    await prompt.locator('button[type="submit"]').click();
  };
  const format = (/** @type {string} */ kind) => async (/** @type {import('playwright-core').Page} */ p) => {
    const dialog = p.locator('.tavro-format-dialog');
    await dialog.waitFor({ timeout: 120000 });
    await dialog.locator('select').selectOption(kind);
    await dialog.locator('button[data-action="next"]').last().click();
    // Leaving a signed package asks once; every other question is answered yes as well.
    for (;;) {
      const question = p.locator('.tavro-confirm-dialog');
      const shown = await question.waitFor({ timeout: 1500 }).then(() => true, () => false);
      if (!shown) break;
      await question.locator('button[data-action="ok"]').click();
    }
  };

  await measure('export ODS', 'export-ods');
  await measure('export CSV', 'export-csv');
  await measure('save .tcalc (new)', 'save', owner);
  await measure('save .tcalc (again)', 'save', owner);
  if (mode === 'desktop') {
    await measure('save as XLSX', 'save-as', format('xlsx'));
    await measure('save as ODS', 'save-as', format('ods'));
  }
  await page.close();
}

try {
  console.log(`${ROWS * COLS} cells (${ROWS} rows of ${COLS}); the machine is shared, so figures vary with its load`);
  // TAVRO_BENCH_MODES=web (or desktop) runs one of the two.
  const modes = (process.env['TAVRO_BENCH_MODES'] ?? 'desktop,web').split(',');
  for (const mode of /** @type {const} */ (['desktop', 'web'])) if (modes.includes(mode)) await session(mode);
} finally {
  await browser.close();
  await server.stop();
}
