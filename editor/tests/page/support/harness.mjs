// @ts-check
// Starts the static server and a headless Chromium for page tests.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const editorDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

export const CHROMIUM = process.env['TAVRO_CHROMIUM'] ?? '/usr/bin/chromium';

export function siteDir() {
  const fromEnv = process.env['TAVRO_SITE_DIR'];
  return path.resolve(fromEnv && fromEnv.length > 0 ? fromEnv : path.join(editorDir, '..', 'build', 'site'));
}

/** Fails early with the command that is missing rather than with a blank page. */
export function requireBuiltSite(/** @type {string} */ site) {
  const needed = [
    ['editor/index-study.html', 'npm run build'],
    ['editor/app.js', 'npm run build'],
    ['engine/tavro-engine.js', 'scripts/build-wasm.sh'],
    ['engine/tavro-engine.wasm', 'scripts/build-wasm.sh'],
  ];
  for (const [file, command] of needed) {
    if (!existsSync(path.join(site, file ?? ''))) throw new Error(`${path.join(site, file ?? '')} is missing; run ${command}`);
  }
}

/**
 * Runs tools/serve.mjs on an ephemeral port.
 * @param {string} root
 * @returns {Promise<{ url: string, origin: string, stop: () => Promise<void> }>}
 */
export async function startServer(root) {
  const child = spawn(process.execPath, [path.join(editorDir, 'tools', 'serve.mjs'), '--port', '0', '--root', root], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (/** @type {Buffer} */ chunk) => {
      out += chunk.toString('utf8');
      const end = out.indexOf('\n');
      if (end >= 0) resolve(out.slice(0, end));
    });
    child.on('exit', (code) => reject(new Error(`serve.mjs exited with ${code}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    url,
    origin: new URL(url).origin,
    stop: async () => {
      child.kill();
      await exited;
    },
  };
}

/**
 * @param {string[]} [extraArgs]
 * @returns {Promise<{ context: import('playwright-core').BrowserContext, close: () => Promise<void> }>}
 */
export async function launchBrowser(extraArgs = []) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'tavro-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      ...extraArgs,
    ],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * Opens a page that records console errors, uncaught errors and policy violations from the start.
 * @param {import('playwright-core').BrowserContext} context
 */
export async function openRecordedPage(context) {
  const page = await context.newPage();
  /** @type {string[]} */
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(() => {
    /** @type {{ directive: string, blocked: string, sample: string }[]} */
    const violations = [];
    Object.defineProperty(window, '__cspViolations', { value: violations });
    document.addEventListener('securitypolicyviolation', (event) => {
      violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI, sample: event.sample });
    });
  });
  const violations = () => page.evaluate(() => /** @type {any} */ (window).__cspViolations.slice());
  return { page, errors, violations };
}

/** Two animation frames: whatever a change scheduled has been painted. */
export function twoFrames(/** @type {import('playwright-core').Page} */ page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(null)))));
}

/**
 * The editor page at `url` with a workbook loaded (when given), and the cell canvas's box.
 * `prepare` runs before the page loads (init scripts).
 * @param {import('playwright-core').BrowserContext} context
 * @param {string} url
 * @param {{ workbook?: unknown, width: number, height: number, prepare?: (page: import('playwright-core').Page) => Promise<unknown> }} options
 */
export async function openEditorGrid(context, url, options) {
  const recorded = await openRecordedPage(context);
  const { page } = recorded;
  await page.setViewportSize({ width: options.width, height: options.height });
  await options.prepare?.(page);
  await page.goto(url);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 15000 });
  if (options.workbook) {
    await page.evaluate((data) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(data), options.workbook);
  }
  await twoFrames(page);
  const box = await page.locator('.grid-cells').boundingBox();
  if (!box) throw new Error('the grid has no cell canvas');
  return { ...recorded, box };
}

/**
 * One server and one browser for a test file, started before its tests and stopped after them.
 * @param {string[]} [flags] extra browser flags
 */
export function usePageSuite(flags = ['--force-device-scale-factor=1', '--font-render-hinting=none']) {
  /** @type {Awaited<ReturnType<typeof launchBrowser>> | null} */
  let browser = null;
  /** @type {Awaited<ReturnType<typeof startServer>> | null} */
  let server = null;
  before(async () => {
    requireBuiltSite(siteDir());
    server = await startServer(siteDir());
    browser = await launchBrowser(flags);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });
  const need = (/** @type {unknown} */ v) => {
    if (!v) throw new Error('the page suite has not started');
    return v;
  };
  return {
    context: () => /** @type {Awaited<ReturnType<typeof launchBrowser>>} */ (need(browser)).context,
    url: () => /** @type {Awaited<ReturnType<typeof startServer>>} */ (need(server)).url,
  };
}

/**
 * Clicks a ribbon command, first showing the tab whose panel holds it.
 * @param {import('playwright-core').Page} page
 * @param {string} id the action's id (data-tavro-action)
 */
export async function clickRibbonAction(page, id) {
  const tab = await page.evaluate(
    (action) => document.querySelector(`[data-tavro-action="${action}"]`)?.closest('[data-ribbon-panel]')?.getAttribute('data-ribbon-panel') ?? null,
    id,
  );
  if (tab) await page.click(`[data-ribbon-tab="${tab}"]`);
  // The panel fits itself once it is shown: wait for that frame before looking.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const button = page.locator(`[data-tavro-action="${id}"]`);
  if (await button.isVisible()) {
    await button.click();
    return;
  }
  // A group that did not fit waits in the panel's More menu, as it does for a person.
  const label = await button.getAttribute('aria-label');
  await page.click(`[data-ribbon-panel="${tab}"] .tavro-ribbon-overflow-button`);
  // The whole caption, so "Format" does not pick "Conditional Formatting".
  const exact = new RegExp(`^\\s*${(label ?? id).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\s*$`);
  await page.locator('.tavro-ribbon-overflow-menu [role="menuitem"]', { hasText: exact }).first().click();
}
