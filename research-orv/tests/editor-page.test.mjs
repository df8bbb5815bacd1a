// The editor as participants get it: opened through "/orv" from the study server in headless
// Chromium, it must load and start its engine under the server's content-security policy.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { PACKAGE_DIR, startServer } from './support/server-process.mjs';

const REPO = path.resolve(PACKAGE_DIR, '..');
const SITE = path.join(REPO, 'build', 'site');
const PLAYWRIGHT = path.join(REPO, 'editor', 'node_modules', 'playwright-core', 'index.mjs');
const missing = ['editor/index-study.html', 'engine/tavro-engine.wasm']
  .map((f) => path.join(SITE, f))
  .concat(PLAYWRIGHT)
  .filter((f) => !fs.existsSync(f));
const skip = missing.length > 0 && `needs the built site and the editor's packages: ${missing.join(', ')}`;

let server;
let context;
let profile;

before(async () => {
  if (skip) return;
  const { chromium } = await import(PLAYWRIGHT);
  server = await startServer({ TAVRO_ORV_SITE_DIR: SITE });
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-chromium-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.TAVRO_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
});

after(async () => {
  await context?.close();
  await server?.stop();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

test('the study link opens the editor with its engine and no policy violation', { skip }, async () => {
  const page = await context.newPage();
  const violations = [];
  const failures = [];
  page.on('console', (m) => {
    if (/Content Security Policy|Refused to/.test(m.text())) violations.push(m.text());
  });
  page.on('response', (r) => {
    if (r.status() >= 400) failures.push(`${r.status()} ${r.url()}`);
  });
  const wasm = page.waitForResponse((r) => r.url().endsWith('.wasm'));
  await page.goto(`${server.base}/orv?participant=P1&session=S1&orvApi=https://elsewhere.example/api`);
  const wasmResponse = await wasm;
  assert.equal(wasmResponse.headers()['content-type'], 'application/wasm');
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 20000 });
  const url = new URL(page.url());
  assert.equal(url.pathname, '/editor/index-study.html');
  assert.equal(url.searchParams.get('orvApi'), null);
  assert.equal(url.searchParams.get('participant'), 'P1');
  assert.deepEqual(violations, []);
  assert.deepEqual(failures, []);
  await page.close();
});
