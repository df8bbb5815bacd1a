// @ts-check
// A teacher builds an activity in the author beside the grid: captures the solved state, adds
// a sound to the media library, groups two criteria with ALL, draws a branch through a message
// node in the flow designer, saves the starting template and exports the portable file. A clean
// page imports it and previews it; the runtime runs it like a student through both branches,
// and the way back to the author brings the teacher's workbook back.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';
import { wavTone } from './support/sound.mjs';
import { seriousViolations } from './support/axe.mjs';

const TIMEOUT = 15000;
const COL = 96;
const ROW = 22;
const shots = process.env['TAVRO_SHOTS'] ?? '';
const suite = usePageSuite(['--force-device-scale-factor=1', '--autoplay-policy=no-user-gesture-required']);

/** @typedef {import('playwright-core').Page} Page */

async function shot(/** @type {Page} */ page, /** @type {string} */ name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

async function cellPoint(/** @type {Page} */ page, /** @type {string} */ a1) {
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  return { x: box.x + (a1.charCodeAt(0) - 65) * COL + COL / 2, y: box.y + (Number(a1.slice(1)) - 1) * ROW + ROW / 2 };
}

async function enter(/** @type {Page} */ page, /** @type {string} */ a1, /** @type {string} */ text) {
  const p = await cellPoint(page, a1);
  await page.mouse.click(p.x, p.y);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function select(/** @type {Page} */ page, /** @type {string} */ a1) {
  const p = await cellPoint(page, a1);
  await page.mouse.click(p.x, p.y);
}

const author = (/** @type {Page} */ page) => page.locator('#tavroActivityAuthor');
const editor = (/** @type {Page} */ page) => page.locator('#tavroActivityAuthor [data-section="editor"]');
const status = (/** @type {Page} */ page) => page.locator('#tavroActivityAuthor .tavro-author-status');

async function waitStatus(/** @type {Page} */ page, /** @type {string} */ text) {
  await page.waitForFunction((t) => document.querySelector('#tavroActivityAuthor .tavro-author-status')?.textContent?.includes(t), text, { timeout: TIMEOUT });
}

async function click(/** @type {Page} */ page, /** @type {string} */ name, scope = author(page)) {
  await scope.getByRole('button', { name, exact: true }).click();
}

async function openAuthor(/** @type {import('playwright-core').BrowserContext} */ context) {
  const recorded = await openRecordedPage(context);
  await recorded.page.setViewportSize({ width: 1440, height: 900 });
  const url = new URL(suite.url());
  url.search = '?activityAuthor=1';
  await recorded.page.goto(url.href);
  await waitStatus(recorded.page, 'Activity Author je spreman.');
  return recorded;
}

/** Drags from one element to another with the mouse, as a person draws a link. */
async function drag(/** @type {Page} */ page, /** @type {import('playwright-core').Locator} */ from, /** @type {import('playwright-core').Locator} */ to) {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  assert.ok(a && b);
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x + b.width / 2, b.y + 10, { steps: 4 });
  await page.mouse.up();
}

const panelText = (/** @type {Page} */ page) => page.locator('#tavroActivityPanel').evaluate((el) => el.textContent ?? '');
async function waitPanel(/** @type {Page} */ page, /** @type {string} */ text) {
  await page.waitForFunction((t) => document.getElementById('tavroActivityPanel')?.textContent?.includes(t), text, { timeout: TIMEOUT });
}

describe('authoring an activity', () => {
  test('build, export, import into a clean page, preview and run it through the runtime', async () => {
    const { page, errors } = await openAuthor(suite.context());
    const handle = () => page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.config);
    assert.equal((await handle()).activityId, 'new-calculate-activity');
    assert.equal(await page.evaluate(() => document.documentElement.dataset['tavroActivityAuthor']), 'open');

    // The teacher solves the task in the workbook, then captures the solved state.
    await enter(page, 'A1', 'Količina');
    await enter(page, 'B2', '10');
    await enter(page, 'C2', '=B2*2');
    const settings = author(page).locator('[data-section="settings"]');
    await settings.locator('summary').click();
    await settings.getByLabel('Naslov', { exact: true }).fill('Dvostruka <b>količina</b>');
    await settings.getByLabel('ID aktivnosti').fill('Dvostruka Količina');

    await author(page).locator('[data-section="media"] input[type="file"]').setInputFiles({ name: 'Savjet glas.wav', mimeType: 'audio/wav', buffer: wavTone(0.4) });
    await waitStatus(page, 'Dodano u Media Library: 1 datoteka.');
    await author(page).locator('[data-section="media"] input[type="file"]').setInputFiles({ name: 'notes.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF') });
    await waitStatus(page, 'Preskočena datoteka notes.pdf: podržani su audio, video i slike.');
    const media = (await handle()).media;
    assert.equal(media.length, 1);
    assert.match(media[0].id, /^savjet-glas-[a-z0-9]{8}$/);
    assert.equal(media[0].dataUrl, undefined, 'the bytes live in the media store');

    // Step 1: the value of B2, with sound after a wrong attempt and a branch after two.
    await select(page, 'B2');
    await editor(page).getByLabel('Naslov', { exact: true }).fill('Količina');
    await editor(page).getByLabel('Uputa').fill('Upiši 10 u B2.');
    await click(page, 'Snimi trenutno stanje');
    await waitStatus(page, 'Snimljeno trenutno stanje: Sheet1!B2.');
    assert.equal(await editor(page).getByLabel('Očekivano').inputValue(), '10');
    const incorrect = editor(page).locator('fieldset[data-slot="onIncorrect"]');
    await incorrect.getByLabel('Vrsta poruke').selectOption('text');
    await incorrect.getByLabel('Poruka').fill('To još nije <i>10</i>.');
    const complete = editor(page).locator('fieldset[data-slot="onComplete"]');
    await complete.getByLabel('Vrsta poruke').selectOption('audio');
    await complete.getByLabel('Medij').selectOption(media[0].id);
    assert.equal(await complete.getByLabel('Izvor (URL ili putanja)').inputValue(), `media:${media[0].id}`);
    await editor(page).getByLabel('Pogreška nakon N pokušaja (0 = bez grananja)').fill('2');
    await click(page, 'Testiraj uvjet na trenutačnom dokumentu');
    await waitStatus(page, 'Uvjet je trenutačno zadovoljen.');
    await click(page, 'Dodaj kao novi korak');
    await waitStatus(page, 'Korak je dodan.');

    // Step 2: ALL of the formula in C2 and its result.
    await click(page, 'Novi');
    await editor(page).getByLabel('Naslov', { exact: true }).fill('Dvostruko');
    await editor(page).getByLabel('Logika uvjeta').selectOption('all');
    await select(page, 'C2');
    await editor(page).getByLabel('Vrsta kriterija').selectOption('formula');
    await click(page, 'Snimi trenutno stanje');
    await click(page, 'Snimi trenutno stanje');
    assert.equal(await editor(page).getByLabel('Prihvatljive formule (jedna po retku)').inputValue(), '=B2*2', 'a second capture does not repeat the formula');
    await click(page, 'Dodaj kao novi korak');
    await waitStatus(page, 'Za ALL dodajte barem dva kriterija u grupu.');
    assert.equal(await status(page).getAttribute('data-error'), 'true');
    await click(page, 'Dodaj kriterij u grupu');
    await editor(page).getByLabel('Vrsta kriterija').selectOption('formulaResult');
    await click(page, 'Snimi trenutno stanje');
    await click(page, 'Dodaj kriterij u grupu');
    assert.equal((await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.conditionParts())).length, 2);
    await click(page, 'Testiraj uvjet na trenutačnom dokumentu');
    await waitStatus(page, 'Uvjet je trenutačno zadovoljen.');
    await click(page, 'Dodaj kao novi korak');
    await waitStatus(page, 'Korak je dodan.');
    await shot(page, 'author-steps');
    assert.deepEqual(await seriousViolations(page, '#tavroActivityAuthor'), []);

    // The flow designer: a message node with the sound; step 1's mistakes lead there and back.
    await click(page, 'Flow Designer');
    const designer = page.locator('#tavroFlowDesigner');
    await designer.waitFor({ state: 'visible' });
    await click(page, '+ Poruka', designer);
    const node = designer.locator('.tavro-flow-node[data-key="aux:message"]');
    await node.waitFor();
    const side = designer.locator('.tavro-flow-side');
    await side.getByLabel('Naslov').fill('Savjet');
    await side.getByLabel('Vrsta poruke').selectOption('audio');
    await side.getByLabel('Medij').selectOption(media[0].id);
    await side.getByLabel('Automatski reproduciraj').check();
    const step1 = designer.locator('.tavro-flow-node[data-key="step:koli-ina"]');
    await drag(page, step1.locator('[data-port="incorrect"]'), node);
    await drag(page, node.locator('[data-port="next"]'), step1);
    await page.waitForFunction(() => document.querySelectorAll('#tavroFlowDesigner .tavro-flow-link').length >= 5);
    // Moving a box by its head keeps the place; a head reached by the keyboard selects its box.
    const before = (await handle()).flowLayout['aux:message'];
    const head = await node.locator('.tavro-flow-head').boundingBox();
    assert.ok(head);
    await page.mouse.move(head.x + 20, head.y + head.height / 2);
    await page.mouse.down();
    await page.mouse.move(head.x + 80, head.y + head.height / 2 + 40, { steps: 5 });
    await page.mouse.up();
    await page.waitForFunction((x) => /** @type {any} */ (window).TavroCalculateActivityAuthor.config.flowLayout['aux:message'].x === x, before.x + 60);
    assert.equal((await handle()).flowLayout['aux:message'].y, before.y + 40);
    await designer.locator('.tavro-flow-node[data-key="start"] .tavro-flow-head').focus();
    await page.keyboard.press('Enter');
    assert.equal(await side.getByLabel('Početak toka').inputValue(), 'koli-ina');
    await node.locator('.tavro-flow-head').click();
    await shot(page, 'author-designer');
    assert.deepEqual(await seriousViolations(page, '#tavroFlowDesigner'), []);
    await click(page, 'Zatvori', designer);
    let config = await handle();
    assert.deepEqual(config.steps[0].flow.onIncorrect, { afterAttempts: 2, target: 'node:message' });
    assert.deepEqual(config.steps[0].feedback.onComplete, { type: 'audio', src: `media:${media[0].id}` });
    assert.equal(config.flowNodes[0].next, "koli-ina");
    assert.deepEqual(config.flowNodes[0].feedback, { type: 'audio', src: `media:${media[0].id}`, autoplay: true });
    assert.equal(config.flowNodes[0].title, 'Savjet');
    assert.ok((await author(page).locator('[data-section="flow"]').textContent())?.includes('✕ nakon 2 → ✉ Savjet'));

    // The starting template is the workbook without the answers.
    await select(page, 'B2');
    await page.keyboard.press('Delete');
    await select(page, 'C2');
    await page.keyboard.press('Delete');
    await click(page, 'Spremi trenutačnu radnu knjigu kao predložak');
    await waitStatus(page, 'Trenutačna radna knjiga spremljena je kao početni predložak aktivnosti.');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.validate()), []);

    const [download] = await Promise.all([page.waitForEvent('download'), click(page, 'Izvezi JSON')]);
    assert.equal(download.suggestedFilename(), 'dvostruka-koli-ina.json');
    const exported = readFileSync(await download.path(), 'utf8');
    const portable = JSON.parse(exported);
    assert.equal(portable.schema, 'tavro.calculate.activity');
    assert.match(portable.media[0].dataUrl, /^data:audio\/wav;base64,UklGR/);
    assert.ok(portable.initialWorkbook);
    assert.ok(exported.startsWith('{\n  "'), 'indented by two spaces');
    await waitStatus(page, 'Konfiguracija je izvezena kao prijenosni JSON s ugrađenim medijima.');
    assert.deepEqual(errors, []);
    await page.close();

    // A clean page (its own storage) imports the file.
    const clean = await suite.context().browser()?.newContext();
    assert.ok(clean);
    const fresh = await openAuthor(clean);
    const p2 = fresh.page;
    await author(p2).locator('[data-section="config"] input[type="file"]').setInputFiles({ name: 'aktivnost.json', mimeType: 'application/json', buffer: Buffer.from(exported) });
    await waitStatus(p2, 'Konfiguracija je uvezena. Ugrađeni mediji spremljeni su u lokalni Media Library.');
    config = await p2.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.config);
    assert.equal(config.media[0].dataUrl, undefined, 'imported bytes moved into the media store');
    const again = await p2.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.portableConfig());
    assert.equal(again.media[0].dataUrl, portable.media[0].dataUrl, 'exporting again embeds the same media');
    assert.ok((await author(p2).textContent())?.includes('Dvostruka <b>količina</b>'), 'imported texts are shown as text');
    assert.equal(await author(p2).locator('b').count(), 0);

    // The teacher's own work in the clean page survives the preview.
    await enter(p2, 'E5', 'moje');
    await Promise.all([p2.waitForURL(/activityDraft=1/), click(p2, 'Preview aktivnosti')]);
    await p2.locator('#tavroActivityPanel').waitFor({ timeout: TIMEOUT });
    await waitPanel(p2, 'Korak 1 od 2');
    assert.equal(await p2.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Sheet1', 0, 0)?.v), 'Količina', 'the template is loaded');
    assert.ok((await panelText(p2)).includes('Dvostruka <b>količina</b>'));

    // The student: two wrong answers branch through the message with its sound, then both steps.
    await enter(p2, 'B2', '3');
    await waitPanel(p2, 'To još nije <i>10</i>.');
    await enter(p2, 'B2', '4');
    await p2.waitForFunction(() => !!document.querySelector('#tavroActivityPanel audio'), null, { timeout: TIMEOUT });
    await p2.waitForFunction(() => {
      const audio = /** @type {HTMLAudioElement | null} */ (document.querySelector('#tavroActivityPanel audio'));
      return !!audio && (audio.currentTime > 0 || audio.ended);
    }, null, { timeout: TIMEOUT });
    await shot(p2, 'author-preview-branch');
    const state = () => p2.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityEngine.state);
    assert.ok((await state()).events.some((/** @type {any} */ e) => e.type === 'step_branched'));
    await enter(p2, 'B2', '10');
    await waitPanel(p2, 'Korak 2 od 2');
    await enter(p2, 'C2', '=b2*2');
    await waitPanel(p2, 'Aktivnost je dovršena');
    await shot(p2, 'author-preview-complete');

    await Promise.all([p2.waitForURL(/activityAuthor=1/), p2.locator('#tavroActivityPanel [data-action="author"]').click()]);
    await waitStatus(p2, 'Activity Author je spreman.');
    assert.equal(await p2.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Sheet1', 4, 4)?.v), 'moje', 'the teacher workbook is back');
    assert.equal((await p2.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.config)).steps.length, 2, 'and so is the draft');
    assert.deepEqual(fresh.errors, []);
    await clean.close();
  });

  test('a student page runs the exported file unchanged', async () => {
    const { page } = await openAuthor(suite.context());
    // The draft of the first test is in this context; export it again without touching it.
    const definition = await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.portableConfig());
    await page.close();
    const clean = await suite.context().browser()?.newContext();
    assert.ok(clean);
    const student = await clean.newPage();
    await student.setViewportSize({ width: 1280, height: 800 });
    await student.route('**/activity-content/run.json', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(definition) }));
    const url = new URL(suite.url());
    url.search = '?activityConfig=../activity-content/run.json&participant=ivo&session=s1';
    await student.goto(url.href);
    await student.locator('#tavroActivityPanel').waitFor({ timeout: TIMEOUT });
    await waitPanel(student, 'Korak 1 od 2');
    assert.equal(await student.locator('#tavroActivityAuthor').count(), 0, 'no author on a participant page');
    assert.equal(await student.locator('[data-ribbon-tab="activity"]').isHidden(), true);
    await enter(student, 'B2', '10');
    await waitPanel(student, 'Korak 2 od 2');
    await enter(student, 'C2', '=B2*2');
    await waitPanel(student, 'Aktivnost je dovršena');
    await clean.close();
  });

  test('the Activity tab follows the preference; its button opens and closes the author', async () => {
    const { page, errors } = await openRecordedPage(suite.context());
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.goto(suite.url());
    await page.waitForFunction(() => document.documentElement.dataset['shell'] === 'ready');
    const tab = page.locator('[data-ribbon-tab="activity"]');
    assert.equal(await tab.isHidden(), true, 'hidden by default');
    await page.evaluate(() => /** @type {any} */ (window).TavroSuite.settings.update({ ui: { activityTabEnabled: true } }));
    await page.reload();
    await tab.waitFor({ state: 'visible', timeout: TIMEOUT });
    await tab.click();
    const button = page.locator('[data-tavro-action="activity-author"]');
    assert.equal(await button.getAttribute('title'), 'Open Activity Author');
    await button.click();
    await waitStatus(page, 'Activity Author je spreman.');
    assert.equal(await button.getAttribute('aria-pressed'), 'true');
    assert.equal(await button.getAttribute('title'), 'Close Activity Author');
    const sheetWidth = await page.locator('#sheet-area').evaluate((el) => el.getBoundingClientRect().width);
    assert.ok(sheetWidth <= 1440 - 440 + 1, `the grid narrows beside the inspector (${sheetWidth})`);
    await shot(page, 'author-ribbon');
    const width = () => author(page).evaluate((el) => Math.round(el.getBoundingClientRect().width));
    assert.equal(await width(), 440);
    await page.setViewportSize({ width: 1000, height: 760 });
    assert.equal(await width(), 390, 'narrower in a window of at most 1100 px');
    await page.setViewportSize({ width: 1440, height: 900 });
    await author(page).getByRole('button', { name: 'Sažmi panel' }).click();
    assert.equal(await page.evaluate(() => document.documentElement.dataset['tavroActivityAuthor']), 'collapsed');
    await author(page).getByRole('button', { name: 'Sažmi panel' }).click();
    await button.click();
    await page.waitForFunction(() => document.documentElement.dataset['tavroActivityAuthor'] === 'closed');
    assert.equal(await author(page).isHidden(), true);
    assert.equal(await button.getAttribute('aria-pressed'), 'false');
    // Turning the preference off hides the tab it is on and goes back to Home.
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('tavro:office-settings-applied', { detail: { ui: { activityTabEnabled: false } } })));
    assert.equal(await tab.isHidden(), true);
    assert.equal(await page.locator('[data-ribbon-tab="home"]').getAttribute('aria-selected'), 'true');
    await page.evaluate(() => /** @type {any} */ (window).TavroSuite.settings.update({ ui: { activityTabEnabled: false } }));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('when the media store fails the teacher is told and the bytes stay in the draft', async () => {
    const context = await suite.context().browser()?.newContext();
    assert.ok(context);
    await context.addInitScript(() => {
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (/** @type {string} */ name, /** @type {number | undefined} */ version) {
        if (name === 'tavro.calculate.activity.author') throw new DOMException('blocked for the test', 'InvalidStateError');
        return open.call(this, name, version);
      };
    });
    const { page, errors } = await openAuthor(context);
    await author(page).locator('[data-section="media"] input[type="file"]').setInputFiles({ name: 'ton.wav', mimeType: 'audio/wav', buffer: wavTone(0.2) });
    await waitStatus(page, 'Media Library nije dostupna (IndexedDB nije dostupan.); datoteke su ugrađene u skicu.');
    assert.equal(await status(page).getAttribute('data-error'), 'true');
    assert.match((await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.config)).media[0].dataUrl, /^data:audio\/wav;base64,/);
    await click(page, 'Spremi skicu');
    await waitStatus(page, 'Skica je spremljena lokalno.');
    await page.reload();
    await waitStatus(page, 'Activity Author je spreman.');
    const media = (await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.config)).media;
    assert.equal(media.length, 1);
    assert.match(media[0].dataUrl, /^data:audio\/wav;base64,/, 'the draft kept the bytes it could not store');
    await author(page).getByRole('button', { name: 'Pregled' }).click();
    await page.locator('#tavroActivityAuthor audio').waitFor();
    await click(page, 'Izbriši', author(page).locator('[data-section="media"]'));
    await waitStatus(page, 'Medij je uklonjen. Reference u koracima su očišćene.');
    assert.equal((await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityAuthor.config)).media.length, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
