// @ts-check
// A participant's whole study session in Chromium, typed and clicked: intake, an offline technical
// pilot that assigns locally, the practice with both instructor messages and the questionnaire,
// a reload in the middle, the graded final test, the post-check, and a shared computer left
// without answers.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';
import { clickCell, openMessage, press, STUDY_TIMEOUT, studyState, typeDown, waitPhase } from './support/study-steps.mjs';

const TIMEOUT = STUDY_TIMEOUT;
const suite = usePageSuite(['--force-device-scale-factor=1', '--autoplay-policy=no-user-gesture-required']);

describe('research study session', () => {
  test('an offline technical pilot runs from consent to completion and survives a reload', async () => {
    const context = suite.context();
    const { page, errors } = await openRecordedPage(context);
    await page.setViewportSize({ width: 1280, height: 860 });
    // The network to the study server is cut for the whole session.
    await page.route('**/api/orv/**', (route) => route.abort('internetdisconnected'));
    const url = `${suite.url()}?orvResearch=1&activity=1&activityConfig=../research-orv/activity-config.json&participant=P-T1&session=S-T1`;
    await page.goto(url);
    await waitPhase(page, 'Informirani pristanak');
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).overflow), 'hidden');

    await press(page, 'Nastavi');
    assert.equal(await page.locator('#orvResearchPanel [role="alert"]').textContent(), 'Potvrdite sve stavke prije nastavka.');
    for (const box of await page.locator('#orvResearchPanel input[type="checkbox"]').all()) await box.check();
    await press(page, 'Nastavi');
    await waitPhase(page, 'Kriteriji uključivanja');

    const questions = page.locator('#orvResearchPanel fieldset');
    for (let i = 0; i < 4; i++) await questions.nth(i).locator('input[value="yes"]').check();
    await questions.nth(4).locator('input[value="no"]').check();
    await press(page, 'Nastavi');
    await waitPhase(page, 'Prethodno iskustvo');

    for (let i = 0; i < 4; i++) await page.locator('#orvResearchPanel fieldset').nth(i).locator('input').nth(1).check();
    await press(page, 'Nastavi');
    await waitPhase(page, 'Tehnička provjera');

    await press(page, 'Provjeri i nastavi');
    assert.equal(await page.locator('#orvResearchPanel [role="alert"]').textContent(), 'Potvrdite računalo i rezultat provjere zvuka.');
    await page.locator('#orvResearchPanel input[name="orv-desktop"][value="yes"]').check();
    await press(page, 'Reproduciraj testni ton');
    await page.locator('#orvResearchPanel', { hasText: 'Testni ton je pokrenut.' }).waitFor({ timeout: TIMEOUT });
    await page.locator('#orvResearchPanel input[name="orv-audio"][value="yes"]').check();
    await press(page, 'Provjeri i nastavi');
    await waitPhase(page, 'Zajednička instrukcija');

    await press(page, 'Tehnički označi instrukciju kao pregledanu');
    await waitPhase(page, 'Poruka instruktora');
    let state = await studyState(page);
    assert.ok(['C0', 'C1', 'C2'].includes(state.condition));
    assert.equal(state.experienceStratum, 'moderate', 'four answers scoring 1 each');
    assert.ok(state.intakeEvents.some((/** @type {any} */ e) => e.type === 'technical_local_randomization'));
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).overflow), 'visible', 'the editor is usable after assignment');
    assert.equal(await page.locator('[data-tavro-ribbon-group="authoring"]').evaluate((g) => getComputedStyle(g).display), 'none', 'no authoring during the study');

    await openMessage(page);
    await press(page, 'Nastavi');
    await waitPhase(page, 'Praktični rad');
    assert.match((await page.locator('#orvResearchPanel').textContent()) ?? '', /1\. Izračun iznosa stavki/);
    assert.match((await page.locator('#orvResearchPanel .tavro-orv-timer').textContent()) ?? '', /(29:5\d|30:00)/);

    // p01 is done with typed formulas from D2.
    await clickCell(page, 'D2');
    await typeDown(page, ['=B2*C2', '=B3*C3', '=C4*B4', '=B5*C5']);
    await press(page, 'Nastavi na sljedeću aktivnost');
    await page.locator('#orvResearchPanel', { hasText: '2. Zbroj iznosa' }).waitFor({ timeout: TIMEOUT });
    state = await studyState(page);
    assert.deepEqual([state.submittedActivityIds, state.completedActivityIds], [['p01'], ['p01']]);
    const deadline = state.practiceDeadline;

    // A reload in the middle keeps the activity, the deadline and the typed work.
    await page.waitForTimeout(200);
    await page.reload();
    await page.locator('#orvResearchPanel', { hasText: '2. Zbroj iznosa' }).waitFor({ timeout: TIMEOUT });
    state = await studyState(page);
    assert.equal(state.practiceDeadline, deadline);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Vježba', 3, 3)?.f), '=C4*B4');

    // p02 left undone: the path does not depend on it.
    await press(page, 'Nastavi na sljedeću aktivnost');
    await waitPhase(page, 'Upitnik');
    await press(page, 'Nastavi');
    assert.equal(await page.locator('#orvResearchPanel [role="alert"]').textContent(), 'Odgovorite na svih 14 čestica.');
    const scales = page.locator('#orvResearchPanel fieldset');
    assert.equal(await scales.count(), 14);
    for (let i = 0; i < 14; i++) await scales.nth(i).locator(`input[value="${(i % 7) + 1}"]`).check();
    await press(page, 'Nastavi');
    await page.locator('#orvResearchPanel', { hasText: '3. PDV uz fiksnu referencu' }).waitFor({ timeout: TIMEOUT });

    await press(page, 'Nastavi na sljedeću aktivnost');
    await page.waitForFunction(() => document.querySelectorAll('#tavroActivityPanel [data-action="open-message"]').length > 0, null, { timeout: TIMEOUT });
    await waitPhase(page, 'Poruka instruktora');
    await openMessage(page);
    await press(page, 'Nastavi');
    await page.locator('#orvResearchPanel', { hasText: '4. Ukupno s PDV-om' }).waitFor({ timeout: TIMEOUT });
    for (const next of ['5. Završni zbroj', '6. Prosječna jedinična cijena']) {
      await page.waitForTimeout(250);
      await press(page, 'Nastavi na sljedeću aktivnost');
      await page.locator('#orvResearchPanel', { hasText: next }).waitFor({ timeout: TIMEOUT });
    }
    await page.waitForTimeout(250);
    await press(page, 'Nastavi na sljedeću aktivnost');
    await waitPhase(page, 'Završni praktični test');
    state = await studyState(page);
    assert.equal(state.submittedActivityIds.length, 6);
    assert.ok(state.events.some((/** @type {any} */ e) => e.type === 'final_test_started' && e.data.reason === 'all_activities_submitted'));

    // The final test: FT01 and FT02 by formulas, FT06 by a typed number.
    await clickCell(page, 'D2');
    await typeDown(page, ['=B2*C2', '=B3*C3', '=B4*C4', '=B5*C5', '=SUM(D2:D5)']);
    // The panel covers C7 until it is folded to its heading.
    await page.locator('#orvResearchPanel .tavro-orv-fold').click();
    await clickCell(page, 'C7');
    await typeDown(page, ['47.5']);
    await page.locator('#orvResearchPanel .tavro-orv-fold').click();
    await press(page, 'Predaj završni zadatak');
    await waitPhase(page, 'Završna provjera');
    state = await studyState(page);
    assert.equal(state.finalScore, 40, JSON.stringify([state.finalCriteria, await page.evaluate(() => [/** @type {any} */ (window).TavroCalculateActivityBridge.cell('Završni test', 6, 2), /** @type {any} */ (window).TavroCalculateActivityBridge.value('Završni test', 6, 2)])]));
    assert.doesNotMatch((await page.locator('#orvResearchPanel').textContent()) ?? '', /\b40\b/, 'the score is not shown');

    const items = page.locator('#orvResearchPanel fieldset');
    for (let i = 0; i < (await items.count()); i++) await items.nth(i).locator('input').nth(1).check();
    await press(page, 'Nastavi');
    await waitPhase(page, 'Završetak');
    await press(page, 'Završi sesiju');
    await waitPhase(page, 'Dovršeno');

    // No answers or workbooks stay on the computer; what the server has not yet received stays
    // until it can be sent.
    const stored = await page.evaluate(() => {
      const key = Object.keys(localStorage).find((k) => k.startsWith('tavro.orv.runtime.v2.'));
      return JSON.parse(localStorage.getItem(key ?? '') ?? '{}');
    });
    assert.equal(stored.phase, 'COMPLETE');
    assert.deepEqual([stored.practiceWorkbookSnapshot, stored.finalTestWorkbookSnapshot, stored.simsResponses, stored.postCheckResponses, stored.consentResponses, stored.finalScore],
      [null, null, {}, {}, {}, null]);
    assert.ok(stored.pendingEvents.length > 0 && stored.pendingIntakeEvents.length > 0, 'unsent events are kept');
    assert.deepEqual(errors.filter((e) => !/net::ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(e)), []);
    await page.close();
  });

  test('a manifest with the conditions in another order is refused on the page', async () => {
    const { page } = await openRecordedPage(suite.context());
    await page.route('**/research-orv/study-manifest.json', async (route) => {
      const response = await route.fetch();
      const manifest = await response.json();
      manifest.randomization.conditions = ['C1', 'C0', 'C2'];
      await route.fulfill({ response, json: manifest });
    });
    await page.goto(`${suite.url()}?orvResearch=1&activity=1&activityConfig=../research-orv/activity-config.json&participant=P-T2`);
    await page.locator('#orvResearchPanel', { hasText: 'Tehnička pogreška' }).waitFor({ timeout: TIMEOUT });
    assert.match((await page.locator('#orvResearchPanel').textContent()) ?? '', /Orv manifest mora sadržavati C0\/C1\/C2\./);
    await page.close();
  });
});
