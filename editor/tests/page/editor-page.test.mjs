// @ts-check
// The editor page in headless Chromium, served with the desktop host's content-security policy.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { openRecordedPage, siteDir, startServer, usePageSuite } from './support/harness.mjs';

const FAILED_TEXT = 'Tavro Calculate engine/shared charts failed to load.';
const TIMEOUT = 15000;

const suite = usePageSuite([]);

describe('editor page', () => {
  test('starts the engine and publishes a frozen TavroFormulaEngine without errors', async () => {
    const { page, errors, violations } = await openRecordedPage(suite.context());
    const response = await page.goto(suite.url());
    assert.ok(response);
    assert.match(response.headers()['content-security-policy'] ?? '', /script-src 'self' 'wasm-unsafe-eval'/);

    const status = page.locator('#engine-status[data-state="ready"]');
    await status.waitFor({ timeout: TIMEOUT });
    assert.equal(await status.textContent(), 'Engine 0.9.1 ready');

    const service = await page.evaluate(() => {
      const engine = /** @type {any} */ (window).TavroFormulaEngine;
      const descriptor = Object.getOwnPropertyDescriptor(window, 'TavroFormulaEngine');
      let replaced = false;
      try {
        /** @type {any} */ (window).TavroFormulaEngine = {};
        replaced = /** @type {any} */ (window).TavroFormulaEngine !== engine;
      } catch {
        replaced = false;
      }
      return {
        frozen: Object.isFrozen(engine),
        errFrozen: Object.isFrozen(engine.ERR),
        version: engine.engineVersion(),
        writable: descriptor?.writable,
        configurable: descriptor?.configurable,
        replaced,
        maxRows: engine.MAX_ROWS,
        host: document.documentElement.dataset['host'],
        hostOnlyHidden: [...document.querySelectorAll('[data-host-only]')].every(
          (element) => element instanceof HTMLElement && element.hidden,
        ),
      };
    });
    assert.deepEqual(service, {
      frozen: true,
      errFrozen: true,
      version: '0.9.1',
      writable: false,
      configurable: false,
      replaced: false,
      maxRows: 1048576,
      host: 'browser',
      hostOnlyHidden: true,
    });
    assert.deepEqual(errors, []);
    assert.deepEqual(await violations(), []);
    await page.close();
  });

  // Each probe tries to run code the policy forbids; the marker must stay unset.
  const probes = [
    {
      name: 'an inline script',
      directive: 'script-src-elem',
      inject: () => {
        const script = document.createElement('script');
        script.textContent = 'window.__probeRan = true;';
        document.body.append(script);
      },
    },
    {
      name: 'an inline event handler',
      directive: 'script-src-attr',
      inject: () => {
        const button = document.createElement('button');
        button.setAttribute('onclick', 'window.__probeRan = true;');
        document.body.append(button);
        button.click();
      },
    },
    {
      name: 'a string timer (eval)',
      directive: 'script-src',
      inject: () => {
        // A string argument is compiled like eval; the DOM typings only allow a function.
        /** @type {(code: string, delay: number) => number} */ (/** @type {unknown} */ (setTimeout))(
          'window.__probeRan = true;',
          0,
        );
      },
    },
  ];
  for (const probe of probes) {
    test(`the policy refuses ${probe.name}`, async () => {
      const { page, violations } = await openRecordedPage(suite.context());
      await page.goto(suite.url());
      await page.locator('#engine-status[data-state="ready"]').waitFor({ timeout: TIMEOUT });
      await page.evaluate(probe.inject);
      await page.waitForFunction(() => /** @type {any} */ (window).__cspViolations.length > 0, null, {
        timeout: TIMEOUT,
      });
      // Give a refused-but-queued script a chance to run anyway before checking the marker.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      assert.equal(await page.evaluate(() => /** @type {any} */ (window).__probeRan), undefined);
      const seen = await violations();
      assert.equal(seen.length, 1);
      assert.equal(seen[0]?.directive, probe.directive);
      await page.close();
    });
  }

  test('shows host-only parts when the desktop host is present', async () => {
    const { page, errors } = await openRecordedPage(suite.context());
    await page.addInitScript(() => {
      Object.defineProperty(window, 'webkit', {
        value: { messageHandlers: { tavro: { postMessage: async () => null } } },
      });
    });
    await page.goto(suite.url());
    await page.locator('#engine-status[data-state="ready"]').waitFor({ timeout: TIMEOUT });
    assert.equal(await page.evaluate(() => document.documentElement.dataset['host']), 'desktop');
    assert.equal(await page.locator('[data-host-only]').isVisible(), true);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('editor page without a working engine', () => {
  const broken = [
    { name: 'the engine folder is missing', remove: ['engine'] },
    { name: 'the .wasm file is missing', remove: ['engine/tavro-engine.wasm'] },
  ];
  for (const { name, remove } of broken) {
    test(`reports the failure when ${name}`, async () => {
      const site = mkdtempSync(path.join(os.tmpdir(), 'tavro-broken-site-'));
      const brokenServer = await startServer(site);
      try {
        cpSync(siteDir(), site, { recursive: true });
        for (const part of remove) rmSync(path.join(site, part), { recursive: true, force: true });
        const { page } = await openRecordedPage(suite.context());
        await page.goto(brokenServer.url);
        const status = page.locator('#engine-status[data-state="error"]');
        await status.waitFor({ timeout: TIMEOUT });
        assert.equal(await status.textContent(), FAILED_TEXT);
        assert.equal(await page.evaluate(() => 'TavroFormulaEngine' in window), false);
        await page.close();
      } finally {
        await brokenServer.stop();
        rmSync(site, { recursive: true, force: true });
      }
    });
  }
});
