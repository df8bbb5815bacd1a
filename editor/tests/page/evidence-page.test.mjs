// @ts-check
// The evidence viewer on packages made in the page, and the way out for a workbook whose
// signing key is on another computer.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openRecordedPage, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;
const SHOTS = process.env['TAVRO_SCREENSHOTS'];

const suite = usePageSuite([]);

/** @param {((...args: any[]) => void) | null} [init] */
async function openShell(init = null) {
  const recorded = await openRecordedPage(suite.context());
  if (init) await recorded.page.addInitScript(init);
  await recorded.page.goto(suite.url());
  await recorded.page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  await recorded.page.waitForFunction(() => 'TavroStudyPackageBrowser' in window && 'TavroStudyEvidenceUI' in window, null, { timeout: TIMEOUT });
  return recorded;
}

// Three evidence states made with the package code: a signed package (with a paste whose author
// name is markup), the same record with one event changed, and a record never sealed.
function makeEvidence() {
  return /** @type {any} */ (window).__evidence ??= (async () => {
    const p = /** @type {any} */ (window).TavroStudyPackageBrowser;
    const content = { schema: 'tavro.calculate.workbook', title: 'Test', sheets: [{ name: 'Sheet1', cells: { '0:0': 1 } }] };
    const built = await p.build(content, {
      ...p.WORKBOOK_OPTIONS,
      studentOwnerMode: 'required',
      studentOwner: { firstName: 'A', lastName: 'Kovač' },
      extraEvidenceEvents: [{ type: 'foreign-document-paste', label: 'Paste', details: { sourceAuthor: '<img src=x onerror="window.__xss=1">' } }],
    });
    const signed = { available: true, dirty: false, manifest: built.manifest, authorship: built.authorship, verification: built.verification };
    const changed = structuredClone(built.authorship);
    changed.events[0].time = '2020-01-01T00:00:00.000Z';
    const modified = { ...signed, authorship: changed, verification: await p.verify(changed) };
    const bare = p.appendEvent(p.createRecord(), { type: 'save', label: 'Saved' });
    const unsigned = { available: true, dirty: true, manifest: { projectId: 'x' }, authorship: bare, verification: await p.verify(bare) };
    return { signed, modified, unsigned };
  })();
}

/** @param {import('playwright-core').Page} page @param {'signed' | 'modified' | 'unsigned'} which */
async function showEvidence(page, which) {
  await page.evaluate(async ([fn, name]) => {
    const all = await (0, eval)(`(${fn})`)();
    await /** @type {any} */ (window).TavroStudyEvidenceUI.open(all[String(name)]);
  }, [makeEvidence.toString(), which]);
  const card = page.locator('.tavro-evidence-card');
  await card.waitFor({ timeout: TIMEOUT });
  return card.evaluate((node) => ({
    status: node.querySelector('.tavro-evidence-badge')?.getAttribute('data-status'),
    text: /** @type {HTMLElement} */ (node).innerText,
    images: node.querySelectorAll('img').length,
    events: node.querySelectorAll('.tavro-evidence-events li').length,
  }));
}

describe('evidence viewer', () => {
  test('a signed package shows its owner, last save, pastes from other authors and events as text', async () => {
    const { page, errors } = await openShell();
    const shown = await showEvidence(page, 'signed');
    assert.equal(shown.status, 'verified');
    assert.match(shown.text, /Signature valid/);
    assert.match(shown.text, /Signed name\s+A Kovač/);
    assert.match(shown.text, /Last signed save\s+\d/);
    assert.match(shown.text, /Recorded pastes from another author\s+1/);
    await page.locator('.tavro-evidence-details summary').click();
    const open = await page.locator('.tavro-evidence-card').innerText();
    assert.match(open, /Pasted from <img src=x onerror="window.__xss=1">/);
    assert.match(open, /Student name registered/);
    assert.equal(shown.images, 0);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__xss), undefined);
    if (SHOTS) await page.locator('.tavro-evidence-card').screenshot({ path: `${SHOTS}/evidence-signed.png` });
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.tavro-evidence-card').count(), 0);
    assert.deepEqual(errors, []);
  });

  test('a changed record shows the failed signature, without the claimed name', async () => {
    const { page, errors } = await openShell();
    const shown = await showEvidence(page, 'modified');
    assert.equal(shown.status, 'modified');
    assert.match(shown.text, /Signature could not be verified/);
    assert.doesNotMatch(shown.text, /Kovač/);
    if (SHOTS) await page.locator('.tavro-evidence-card').screenshot({ path: `${SHOTS}/evidence-modified.png` });
    assert.deepEqual(errors, []);
  });

  test('an unsigned record says plainly that the content carries no signature', async () => {
    const { page, errors } = await openShell();
    const shown = await showEvidence(page, 'unsigned');
    assert.equal(shown.status, 'unsigned');
    assert.match(shown.text, /Unsigned file/);
    assert.match(shown.text, /carries no signature/);
    assert.match(shown.text, /Unsaved changes/);
    assert.equal(shown.events, 0);
    assert.deepEqual(errors, []);
  });

  test('the Review tab opens the viewer for the current, unsaved workbook', async () => {
    const { page, errors } = await openShell();
    await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('[data-tavro-action="evidence-open"]')).click());
    await page.locator('.tavro-evidence-badge').waitFor({ timeout: TIMEOUT });
    assert.match(await page.locator('.tavro-evidence-card').innerText(), /Save the workbook to sign it with your name/);
    assert.deepEqual(errors, []);
  });
});

function foreignSignerAdapter() {
  const scope = /** @type {any} */ (window);
  scope.__calls = [];
  scope.tavroSheets = {
    generalEdition: true,
    newIdentity: () => scope.__calls.push('new-identity'),
    getCurrentEvidence: () => ({ available: false, reason: 'unsaved' }),
    saveWorkbook: async (/** @type {{ saveAs: boolean }} */ payload) => {
      scope.__calls.push(payload.saveAs ? 'save-as' : 'save');
      if (!payload.saveAs) throw new Error('The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX to continue.');
      return { path: 'Book1.tcalc' };
    },
  };
}

describe('a workbook signed on another computer', () => {
  test('saving explains the missing key and offers a new workbook signed here', async () => {
    const { page, errors } = await openShell(foreignSignerAdapter);
    await page.evaluate(() => void (/** @type {any} */ (window).TavroSheetsApp.saveWorkbook(false)));
    const dialog = page.locator('.tavro-foreign-signer');
    await dialog.waitFor({ timeout: TIMEOUT });
    assert.equal(await dialog.getAttribute('role'), 'alertdialog');
    assert.match(await dialog.innerText(), /key that this computer does not hold/);
    if (SHOTS) await dialog.screenshot({ path: `${SHOTS}/foreign-signer.png` });
    await dialog.getByRole('button', { name: 'Save as a new workbook' }).click();
    await page.waitForFunction(() => /** @type {any} */ (window).__calls.length === 3);
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__calls), ['save', 'new-identity', 'save-as']);
    assert.deepEqual(errors, []);
  });

  test('cancelling keeps the workbook as it was and saves nothing', async () => {
    const { page } = await openShell(foreignSignerAdapter);
    const saved = page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.saveWorkbook(false));
    await page.locator('.tavro-foreign-signer').waitFor({ timeout: TIMEOUT });
    await page.getByRole('button', { name: 'Cancel' }).click();
    assert.equal(await saved, false);
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__calls), ['save']);
  });
});
