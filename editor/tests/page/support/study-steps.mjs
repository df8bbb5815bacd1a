// @ts-check
// What a participant does on the study panel, for the study page tests.
import { twoFrames } from './harness.mjs';

export const STUDY_TIMEOUT = 15000;

/** @param {import('playwright-core').Page} page @param {string} label */
export function waitPhase(page, label) {
  return page.waitForFunction((want) => document.querySelector('#orvResearchPanel .tavro-orv-phase')?.textContent === want, label, { timeout: STUDY_TIMEOUT });
}

/** @param {import('playwright-core').Page} page @param {string} name */
export const press = (page, name) => page.locator('#orvResearchPanel button', { hasText: name }).click();

/** @param {import('playwright-core').Page} page */
export const studyState = (page) => page.evaluate(() => /** @type {any} */ (window).TavroCalculateOrv.state);

/** Types formulas down a column from the active cell. @param {import('playwright-core').Page} page @param {string[]} formulas */
export async function typeDown(page, formulas) {
  for (const f of formulas) {
    await page.keyboard.type(f);
    await page.keyboard.press('Enter');
  }
  await twoFrames(page);
}

/** Clicks a cell of the grid at default sizes. @param {import('playwright-core').Page} page @param {string} cell */
export async function clickCell(page, cell) {
  const box = await page.locator('.grid-cells').boundingBox();
  if (!box) throw new Error('no grid');
  await page.mouse.click(box.x + (cell.charCodeAt(0) - 65) * 96 + 48, box.y + (Number(cell.slice(1)) - 1) * 22 + 11);
  await twoFrames(page);
}

/** Opens the instructor's message in the activity panel and waits for the study's Continue. @param {import('playwright-core').Page} page */
export async function openMessage(page) {
  await page.locator('#tavroActivityPanel [data-action="open-message"]').click();
  await page.locator('#orvResearchPanel button', { hasText: 'Nastavi' }).waitFor({ timeout: STUDY_TIMEOUT });
}

/**
 * Consent, eligibility, screening (each item's option at `option`), the technical check and the
 * placeholder instruction, up to the first message.
 * @param {import('playwright-core').Page} page
 * @param {number} option
 */
export async function intake(page, option) {
  await waitPhase(page, 'Informirani pristanak');
  for (const box of await page.locator('#orvResearchPanel input[type="checkbox"]').all()) await box.check();
  await press(page, 'Nastavi');
  await waitPhase(page, 'Kriteriji uključivanja');
  const q = page.locator('#orvResearchPanel fieldset');
  for (let i = 0; i < 4; i++) await q.nth(i).locator('input[value="yes"]').check();
  await q.nth(4).locator('input[value="no"]').check();
  await press(page, 'Nastavi');
  await waitPhase(page, 'Prethodno iskustvo');
  for (let i = 0; i < 4; i++) await page.locator('#orvResearchPanel fieldset').nth(i).locator('input').nth(option).check();
  await press(page, 'Nastavi');
  await waitPhase(page, 'Tehnička provjera');
  await page.locator('#orvResearchPanel input[name="orv-desktop"][value="yes"]').check();
  await page.locator('#orvResearchPanel input[name="orv-audio"][value="yes"]').check();
  await press(page, 'Provjeri i nastavi');
  await waitPhase(page, 'Zajednička instrukcija');
  await press(page, 'Tehnički označi instrukciju kao pregledanu');
  await waitPhase(page, 'Poruka instruktora');
}
