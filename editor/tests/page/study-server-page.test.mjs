// @ts-check
// A participant's session against the real study server on loopback: the link from "/orv", the
// intake and assignment by the server, the network cut while practising, a reload, the final
// solution stored, and the server holding every event the page logged.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, twoFrames } from './support/harness.mjs';
import { clickCell, intake, openMessage, press, STUDY_TIMEOUT as TIMEOUT, studyState, typeDown, waitPhase } from './support/study-steps.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const ADMIN = 'test-admin-token-0123456789';

/** @type {Awaited<ReturnType<typeof launchBrowser>> | undefined} */
let browser;
/** @type {import('node:child_process').ChildProcess | undefined} */
let server;
let origin = '';
const dataDir = mkdtempSync(path.join(os.tmpdir(), 'orv-page-'));

before(async () => {
  requireBuiltSite(siteDir());
  server = spawn(process.execPath, [path.join(root, 'research-orv', 'server', 'main.mjs')], {
    env: { ...process.env, TAVRO_ORV_PORT: '0', TAVRO_ORV_DATA_DIR: dataDir, TAVRO_ORV_SITE_DIR: siteDir(), TAVRO_ORV_ADMIN_TOKEN: ADMIN },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  origin = await new Promise((resolve, reject) => {
    let out = '';
    server?.stdout?.on('data', (chunk) => {
      out += String(chunk);
      const m = /on (http:\/\/[^\s]+)\/orv/.exec(out);
      if (m) resolve(m[1] ?? '');
    });
    server?.on('exit', (code) => reject(new Error(`the study server stopped (${code}): ${out}`)));
  });
  browser = await launchBrowser(['--force-device-scale-factor=1']);
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  rmSync(dataDir, { recursive: true, force: true });
});

/** @param {import('playwright-core').Page} page */
const settle = (page) => page.evaluate(() => /** @type {any} */ (window).TavroCalculateOrv.sync());

/** @param {import('playwright-core').Page} page */
async function throughMessage(page) {
  await openMessage(page);
  await press(page, 'Nastavi');
}

/** @param {import('playwright-core').Page} page @param {string} text */
async function nextActivity(page, text) {
  await page.waitForTimeout(250);
  await press(page, 'Nastavi na sljedeću aktivnost');
  if (text) await page.locator('#orvResearchPanel', { hasText: text }).waitFor({ timeout: TIMEOUT });
}

describe('a study session against the study server', () => {
  test('from the link to completion, with a network cut and a reload while practising', async () => {
    const context = /** @type {NonNullable<typeof browser>} */ (browser).context;
    const { page, errors } = await openRecordedPage(context);
    await page.setViewportSize({ width: 1280, height: 860 });
    // The link forwards only the study's own parameters.
    await page.goto(`${origin}/orv?participant=P-SRV1&session=S-SRV1&orvApi=https://evil.example/api&activityConfig=https://evil.example/a.json`);
    assert.match(page.url(), /orvResearch=1/);
    assert.doesNotMatch(page.url(), /evil\.example/);
    await intake(page, 0);
    let state = await studyState(page);
    assert.ok(['C0', 'C1', 'C2'].includes(state.condition));
    assert.equal(state.experienceStratum, 'low');
    assert.equal(state.sessionToken.length, 43, 'the server issued a token');
    assert.ok(!state.intakeEvents.some((/** @type {any} */ e) => e.type === 'technical_local_randomization'));

    await throughMessage(page);
    await waitPhase(page, 'Praktični rad');
    const deadline = (await studyState(page)).practiceDeadline;

    // The network to the server drops while the participant works; events wait in storage.
    await page.route('**/api/orv/**', (route) => route.abort('internetdisconnected'));
    await nextActivity(page, '2. Zbroj iznosa');
    await nextActivity(page, '');
    await waitPhase(page, 'Upitnik');
    state = await studyState(page);
    assert.ok(state.pendingEvents.length > 0);
    const unsent = state.pendingEvents.map((/** @type {any} */ e) => e.id);

    // A reload while cut off resumes from storage; the phase does not go back.
    await page.reload();
    await waitPhase(page, 'Tehnička pogreška').catch(() => undefined);
    await page.unroute('**/api/orv/**');
    await page.reload();
    await waitPhase(page, 'Upitnik');
    state = await studyState(page);
    assert.equal(state.practiceDeadline, deadline);
    const scales = page.locator('#orvResearchPanel fieldset');
    for (let i = 0; i < 14; i++) await scales.nth(i).locator('input[value="4"]').check();
    await press(page, 'Nastavi');
    await page.locator('#orvResearchPanel', { hasText: '3. PDV uz fiksnu referencu' }).waitFor({ timeout: TIMEOUT });
    await nextActivity(page, '');
    await waitPhase(page, 'Poruka instruktora');
    await throughMessage(page);
    for (const next of ['5. Završni zbroj', '6. Prosječna jedinična cijena', '']) await nextActivity(page, next);
    await waitPhase(page, 'Završni praktični test');
    await clickCell(page, 'D2');
    await typeDown(page, ['=B2*C2', '=B3*C3', '=B4*C4', '=B5*C5', '=SUM(D2:D5)']);
    await press(page, 'Predaj završni zadatak');
    await waitPhase(page, 'Završna provjera');
    state = await studyState(page);
    assert.ok(state.finalSolutionStoredAt !== '', 'the server stored the final solution');
    assert.equal(state.finalScore, 35);
    const items = page.locator('#orvResearchPanel fieldset');
    for (let i = 0; i < (await items.count()); i++) await items.nth(i).locator('input').nth(1).check();
    await press(page, 'Nastavi');
    await waitPhase(page, 'Završetak');
    await press(page, 'Završi sesiju');
    await waitPhase(page, 'Dovršeno');
    await settle(page);
    await twoFrames(page);

    // Everything went through: the computer keeps no answers, no token and nothing pending.
    state = await studyState(page);
    assert.deepEqual([state.pendingEvents.length, state.pendingIntakeEvents.length, state.sessionToken], [0, 0, ''], JSON.stringify(state.pendingEvents.slice(0, 3)));
    assert.equal(state.practiceWorkbookSnapshot, null);
    // The activity runtime's own store keeps no typed work either.
    const keptWork = await page.evaluate(async () => {
      const names = (await indexedDB.databases()).map((d) => d.name ?? '');
      const texts = [];
      for (const name of names) {
        const db = await new Promise((resolve, reject) => {
          const r = indexedDB.open(name);
          r.onsuccess = () => resolve(r.result);
          r.onerror = () => reject(r.error);
        });
        const idb = /** @type {IDBDatabase} */ (db);
        for (const store of Array.from(idb.objectStoreNames)) {
          const rows = await new Promise((resolve) => {
            const q = idb.transaction(store).objectStore(store).getAll();
            q.onsuccess = () => resolve(q.result);
          });
          texts.push(JSON.stringify(rows));
        }
        idb.close();
      }
      return texts.join('');
    });
    assert.ok(!keptWork.includes('=SUM(D2:D5)') && !keptWork.includes('=B2*C2'), 'typed formulas left in the browser store');

    // The server has every event that waited during the cut, and the stored solution.
    const summary = await (await fetch(`${origin}/api/orv/admin/summary`, { headers: { 'x-tavro-orv-admin-token': ADMIN } })).json();
    assert.ok(summary, 'the administrator summary answers');
    const exportDir = path.join(dataDir, 'export');
    const run = spawn(process.execPath, [path.join(root, 'research-orv', 'tools', 'export-data.mjs'), exportDir], {
      env: { ...process.env, TAVRO_ORV_DATA_DIR: dataDir },
      stdio: 'inherit',
    });
    const code = await new Promise((resolve) => run.on('exit', resolve));
    assert.equal(code, 0);
    const lines = readFileSync(path.join(exportDir, 'events.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    const stored = new Set(lines.map((e) => e.id));
    for (const id of unsent) assert.ok(stored.has(id), `event ${id} logged during the cut reached the server`);
    assert.ok(lines.some((e) => e.type === 'study_completed'));
    const solutions = readdirSync(path.join(exportDir, 'solutions'));
    assert.equal(solutions.length, 1);
    // The server graded the stored workbook itself, with the engine, and the dataset uses it.
    const solution = JSON.parse(readFileSync(path.join(exportDir, 'solutions', solutions[0] ?? ''), 'utf8'));
    assert.equal(solution.serverGrade?.score, 35);
    const derived = path.join(dataDir, 'derived');
    const derive = spawn(process.execPath, [path.join(root, 'research-orv', 'tools', 'derive-dataset.mjs'), exportDir, derived], { stdio: 'inherit' });
    assert.equal(await new Promise((resolve) => derive.on('exit', resolve)), 0);
    const csv = readFileSync(path.join(derived, 'participants.csv'), 'utf8').trim().split('\n');
    const head = JSON.parse(`[${csv[0]}]`);
    const row = JSON.parse(`[${csv[1]}]`);
    assert.deepEqual([row[head.indexOf('final_score')], row[head.indexOf('final_score_source')]], ['35', 'server']);
    assert.deepEqual(errors.filter((e) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(e)), []);
    await page.close();
  });
});
