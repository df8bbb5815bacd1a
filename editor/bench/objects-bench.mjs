// @ts-check
// Floating objects in headless Chromium: the work per frame while scrolling a sheet of 200
// objects (pictures, shapes and text frames spread over 2,000 rows; every fourth turned, pairs
// grouped, some pictures cropped, gradient fills and ink strokes among them): the intervals between
// scrolled display frames (16.7 ms when none is dropped) and the grid's own paint time. Prints figures; it is not a test and asserts nothing.
// Needs the built site (npm run build, and the engine module in build/site/engine).
import os from 'node:os';
import { PNG } from 'pngjs';
import { scrollFrames, summary } from './grid-measures.mjs';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const OBJECTS = Number(process.env['TAVRO_BENCH_OBJECTS'] ?? 200);
const FRAMES = Number(process.env['TAVRO_BENCH_FRAMES'] ?? 300);

const picture = new PNG({ width: 64, height: 48 });
for (let i = 0; i < picture.data.length; i += 4) picture.data.set([i % 251, 120, 200, 255], i);
const src = `data:image/png;base64,${PNG.sync.write(picture).toString('base64')}`;

/** @type {Record<string, unknown>[]} */
const objects = [];
for (let i = 0; i < OBJECTS; i++) {
  const anchor = { row: i * 10, col: i % 6, offsetX: 6, offsetY: 6 };
  const kind = i % 3;
  const common = { anchor, zIndex: i + 1, rotation: i % 4 === 0 ? 15 * (i % 24) : 0, groupId: `group-${Math.floor(i / 2)}` };
  const gradient = { fillType: 'gradient', gradientStops: [{ color: '#ffd966', offset: 0 }, { color: '#1f7a55', offset: 100 }] };
  if (kind === 0 && i % 5 === 0) objects.push({ ...common, type: 'image', src, width: 120, height: 40, inkStroke: { width: 2, points: [[0, 0.5], [0.5, 0], [1, 1]] } });
  else if (kind === 0) objects.push({ ...common, type: 'image', src, width: 120, height: 90, ...(i % 2 ? { crop: { left: 10, top: 5, right: 20, bottom: 0 } } : {}) });
  else if (kind === 1) objects.push({ ...common, type: 'shape', shape: i % 2 ? 'oval' : 'rectangle', fillColor: '#ffd966', ...(i % 2 ? gradient : {}), width: 140, height: 80 });
  else objects.push({ ...common, type: 'text', html: `<b>Frame ${i}</b> with <i>rich</i> text`, ...(i % 2 ? gradient : {}), width: 160, height: 70 });
}

requireBuiltSite(siteDir());
const server = await startServer(siteDir());
const browser = await launchBrowser(['--force-device-scale-factor=1']);
try {
  const { page } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activity=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 60000 });
  await page.evaluate(({ list, rows }) => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells: [[rows, 0, { v: 1 }]], objects: list }] }), { list: objects, rows: OBJECTS * 10 + 20 });
  await page.waitForTimeout(500);
  // The page's main-thread work over the run (scripts, style, layout, paint), from the browser.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metrics();
  const scrolled = await scrollFrames(page, FRAMES, true);
  const after = await metrics();
  const perStep = (/** @type {string} */ k) => (((after[k] ?? 0) - (before[k] ?? 0)) * 1000) / FRAMES;
  const laidOut = await page.evaluate(() => document.querySelectorAll('.sheet-object').length);
  console.log(`objects ${OBJECTS}, ${FRAMES} scrolled frames: frame intervals ${JSON.stringify(summary(scrolled.intervals))} ms; grid paint ${JSON.stringify(summary(scrolled.paint))} ms; objects laid out at the end ${laidOut}`);
  console.log(`main-thread work per scroll step (mean): all tasks ${perStep('TaskDuration').toFixed(2)} ms, scripts ${perStep('ScriptDuration').toFixed(2)} ms, style ${perStep('RecalcStyleDuration').toFixed(2)} ms, layout ${perStep('LayoutDuration').toFixed(2)} ms`);
  console.log(`load average ${os.loadavg().map((v) => v.toFixed(1)).join(' ')} on ${os.cpus().length} cores`);
} finally {
  await browser.close();
  await server.stop();
}
