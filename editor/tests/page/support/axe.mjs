// @ts-check
// axe-core inside a page test: loads it from the page's own origin (as the page's policy asks of
// every script) and lists the serious or critical violations inside one element.
import { createRequire } from 'node:module';

/**
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 * @returns {Promise<{ id: string, impact: string, nodes: string[] }[]>}
 */
export async function seriousViolations(page, selector) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    const file = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
    await page.route('**/__axe.min.js', (route) => route.fulfill({ path: file, contentType: 'text/javascript' }));
    await page.addScriptTag({ url: `${new URL(page.url()).origin}/__axe.min.js` });
  }
  const found = await page.evaluate(async (scope) => {
    const result = await /** @type {any} */ (window).axe.run(scope, { resultTypes: ['violations'] });
    return result.violations.map((/** @type {any} */ v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((/** @type {any} */ n) => n.target.join(' ')).slice(0, 3) }));
  }, selector);
  return found.filter((/** @type {{ impact: string }} */ v) => v.impact === 'serious' || v.impact === 'critical');
}
