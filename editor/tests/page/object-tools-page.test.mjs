// @ts-check
// Object tools in headless Chromium, driven with the mouse and keyboard: ink strokes with the pen
// and marker and the eraser, rotating with Shift snapping, cropping a picture (and what is drawn),
// grouping and moving a group, a connector following the object it is attached to, editing a
// text frame in place, and the cell hyperlink dialog with its checks when followed; undo after
// each.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { COL, frame, gridSession, ROW, TIMEOUT } from './support/grid-session.mjs';
import { clickRibbonAction } from './support/harness.mjs';

const { openGrid } = gridSession();

/** @param {import('playwright-core').Page} page @returns {Promise<any[]>} */
function objects(page) {
  return page.evaluate(() => JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).sheets[0].objects ?? []);
}

// The labels of the entries pushed since the page opened, as the activity bridge announces them.
/** @param {import('playwright-core').Page} page */
function recordLabels(page) {
  return page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.__labels = [];
    w.addEventListener('tavro:activity-mutation', (/** @type {CustomEvent} */ e) => w.__labels.push(e.detail.label));
  });
}

/** @param {import('playwright-core').Page} page */
function lastLabel(page) {
  return page.evaluate(() => {
    const w = /** @type {any} */ (window);
    return { counts: w.TavroSheetsApp.historyCounts(), label: String(w.__labels.at(-1) ?? '') };
  });
}

/** @param {import('playwright-core').Page} page */
async function undo(page) {
  await page.keyboard.press('Control+z');
  await frame(page);
}

/** The largest alpha of a picture object's pixels, read back in the page. @param {import('playwright-core').Page} page @param {string} id */
function maxAlpha(page, id) {
  return page.evaluate(async (objectId) => {
    const img = /** @type {HTMLImageElement} */ (document.querySelector(`img.sheet-object[data-object-id="${objectId}"]`));
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    ctx.drawImage(img, 0, 0);
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    let max = 0;
    for (let i = 3; i < data.length; i += 4) max = Math.max(max, data[i] ?? 0);
    return max;
  }, id);
}

/** @param {import('playwright-core').Page} page @param {number} x @param {number} y @param {[number, number][]} path */
async function drag(page, x, y, path) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (const [px, py] of path) await page.mouse.move(px, py);
  await page.mouse.up();
  await frame(page);
}

// A workbook of one sheet holding these objects (and cells).
/** @param {unknown[]} objects @param {unknown[]} [cells] */
const oneSheet = (objects, cells = []) => ({ sheets: [{ id: 's1', name: 'Sheet1', cells, objects }] });

// A 200 × 100 picture: the left half red, the right half blue.
const halves = new PNG({ width: 200, height: 100 });
for (let y = 0; y < 100; y++) for (let x = 0; x < 200; x++) halves.data.set(x < 100 ? [220, 30, 30, 255] : [30, 30, 220, 255], (y * 200 + x) * 4);
const HALVES = `data:image/png;base64,${PNG.sync.write(halves).toString('base64')}`;

describe('object tools', { timeout: 180000 }, () => {
  test('ink: a pen stroke and a marker stroke become pictures, the eraser removes one, undo brings it back', async () => {
    const { page, errors, box } = await openGrid();
    await recordLabels(page);
    await clickRibbonAction(page, 'ink-pen');
    const wave = (/** @type {number} */ y0) => Array.from({ length: 24 }, (_, i) => /** @type {[number, number]} */ ([box.x + 300 + i * 8, box.y + y0 + Math.sin(i / 3) * 25]));
    await drag(page, box.x + 300, box.y + 60, wave(60));
    // The marker in red at 4 px: drawn 16 px wide.
    await clickRibbonAction(page, 'ink-marker');
    await clickRibbonAction(page, 'ink-thickness');
    await page.locator('[data-command="ink-width-4"]').click();
    await clickRibbonAction(page, 'ink-color');
    await page.locator('[data-command="ink-color-dc2626"]').click();
    await drag(page, box.x + 300, box.y + 200, wave(200));
    const list = await objects(page);
    assert.equal(list.length, 2);
    const [pen, marker] = list;
    assert.deepEqual([pen.type, pen.inkStroke.width, pen.inkStroke.color, marker.inkStroke.width, marker.inkStroke.color], ['image', 2, '#2563eb', 16, '#dc2626']);
    assert.ok(pen.inkStroke.points.length > 10 && pen.inkStroke.points.every((/** @type {[number, number]} */ p) => p.every((v) => v >= 0 && v <= 1)));
    // The stroke's box: its bounds plus half the width plus 2 (the wave spans 184 × ~50 px).
    assert.ok(Math.abs(pen.width - (184 + 2 + 4)) < 2, String(pen.width));
    assert.equal(await maxAlpha(page, pen.id), 255);
    const markerAlpha = await maxAlpha(page, marker.id);
    assert.ok(markerAlpha > 70 && markerAlpha < 95, `marker alpha ${markerAlpha}`);
    assert.equal((await lastLabel(page)).counts.undo, 2);
    await page.screenshot({ path: '/tmp/object-tools-ink.png' });

    // The eraser misses empty paper and removes the stroke it touches.
    await clickRibbonAction(page, 'ink-eraser');
    await page.mouse.click(box.x + 600, box.y + 120);
    await frame(page);
    assert.equal((await objects(page)).length, 2);
    await page.mouse.click(box.x + 300 + 12 * 8, box.y + 60 + Math.sin(4) * 25);
    await frame(page);
    assert.deepEqual((await objects(page)).map((o) => o.id), [marker.id]);
    // Escape puts the pen down; the grid takes clicks again.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.ink-surface').isHidden(), true);
    await undo(page);
    assert.deepEqual((await objects(page)).map((o) => o.id), [pen.id, marker.id]);
    assert.deepEqual(errors, []);
  });

  test('rotate with Shift snapping to 15°, crop a picture and see only the kept part, undo', async () => {
    const workbook = oneSheet([{ id: 'p1', type: 'image', src: HALVES, anchor: { row: 2, col: 1 }, width: 200, height: 100 }]);
    const { page, errors, box } = await openGrid(workbook);
    await recordLabels(page);
    const picture = page.locator('img.sheet-object');
    await picture.waitFor({ timeout: TIMEOUT });
    // The picture's centre on the page: B3 + 100, 50.
    const cx = box.x + COL + 100;
    const cy = box.y + 2 * ROW + 50;
    await page.mouse.click(cx, cy);
    const handle = await page.locator('.object-handle[data-handle="rotate"]').boundingBox();
    assert.ok(handle);
    // To 40° clockwise from straight up, with Shift: 45°.
    const r = 80;
    await page.keyboard.down('Shift');
    await drag(page, handle.x + handle.width / 2, handle.y + handle.height / 2, [
      [cx + 20, cy - r],
      [cx + r * Math.sin((40 * Math.PI) / 180), cy - r * Math.cos((40 * Math.PI) / 180)],
    ]);
    await page.keyboard.up('Shift');
    assert.equal((await objects(page))[0].rotation, 45);
    assert.match((await picture.getAttribute('style')) ?? '', /rotate\(45deg\)/);
    assert.match((await lastLabel(page)).label, /Rotate object/);
    await page.screenshot({ path: '/tmp/object-tools-rotated.png' });
    await undo(page);
    assert.equal((await objects(page))[0].rotation ?? 0, 0);

    // Crop the right half away: the box narrows to the red half, the picture keeps its scale.
    await page.mouse.click(cx, cy);
    await clickRibbonAction(page, 'object-crop');
    const edge = await page.locator('.object-handle[data-handle="crop-right"]').boundingBox();
    assert.ok(edge);
    await drag(page, edge.x + edge.width / 2, edge.y + edge.height / 2, [
      [edge.x - 50, edge.y + edge.height / 2],
      [edge.x + edge.width / 2 - 100, edge.y + edge.height / 2],
    ]);
    const cropped = (await objects(page))[0];
    assert.deepEqual(cropped.crop, { left: 0, top: 0, right: 50, bottom: 0 });
    assert.equal(cropped.width, 100);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await frame(page);
    const shot = PNG.sync.read(await page.screenshot({ clip: { x: box.x + COL, y: box.y + 2 * ROW, width: 200, height: 100 } }));
    const at = (/** @type {number} */ x, /** @type {number} */ y) => Array.from(shot.data.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3));
    assert.deepEqual(at(90, 50), [220, 30, 30], 'the kept half is drawn');
    const blank = at(150, 50);
    assert.ok(blank.every((v) => v > 200), `the cropped half is not drawn: ${blank}`);
    await page.screenshot({ path: '/tmp/object-tools-cropped.png' });
    await undo(page);
    assert.equal((await objects(page))[0].crop, undefined);
    assert.deepEqual(errors, []);
  });

  test('at 200 % a turned, cropped picture is drawn twice as large on its anchor cell, and still selectable', async () => {
    const workbook = oneSheet([{ id: 'p1', type: 'image', src: HALVES, anchor: { row: 1, col: 1, offsetX: 10, offsetY: 0 }, width: 100, height: 100, crop: { left: 0, top: 0, right: 50, bottom: 0 }, rotation: 30 }]);
    const { page, errors, box } = await openGrid(workbook);
    await page.locator('img.sheet-object').waitFor({ timeout: TIMEOUT });
    await page.evaluate(() => /** @type {any} */ (window).TavroGrid.setZoom(2));
    await frame(page);
    const style = await page.locator('img.sheet-object').evaluate((el) => ({ left: el.style.left, top: el.style.top, width: el.style.width, height: el.style.height, transform: el.style.transform, origin: el.style.transformOrigin }));
    // The whole picture is 200 × 100 units at 2×; the kept left half's centre is the turning point.
    assert.deepEqual(style, { left: `${2 * COL + 20}px`, top: `${2 * ROW}px`, width: '400px', height: '200px', transform: 'rotate(30deg)', origin: '100px 100px' });
    // The picture's centre on the page takes the click.
    await page.mouse.click(box.x + 2 * COL + 20 + 100, box.y + 2 * ROW + 100);
    assert.equal(await page.locator('img.sheet-object[data-selected="true"]').count(), 1);
    await page.screenshot({ path: '/tmp/object-tools-zoom.png' });
    assert.deepEqual(errors, []);
  });

  test('charts and objects share one stacking order: Bring to Front lifts a shape over a chart above it', async () => {
    const cells = [[0, 0, { v: 'k' }], [0, 1, { v: 'v' }], [1, 0, { v: 'a' }], [1, 1, { v: 3 }], [2, 0, { v: 'b' }], [2, 1, { v: 5 }]];
    const workbook = {
      sheets: [
        {
          id: 's1',
          name: 'Sheet1',
          cells,
          charts: [{ id: 'c1', type: 'column', sourceRange: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 }, anchor: { row: 4, col: 1, offsetX: 0, offsetY: 0 }, zIndex: 2 }],
          objects: [{ id: 'r', type: 'shape', shape: 'rectangle', anchor: { row: 3, col: 0, offsetX: 0, offsetY: 0 }, width: 200, height: 120, zIndex: 1 }],
        },
      ],
    };
    const { page, errors, box } = await openGrid(workbook);
    await page.locator('.chart-box').waitFor({ timeout: TIMEOUT });
    const top = () => page.evaluate(({ x, y }) => {
      const hit = document.elementFromPoint(x, y);
      return hit?.closest('.chart-box') ? 'chart' : hit?.closest('.sheet-object') ? 'object' : hit?.className ?? '';
    }, { x: box.x + COL + 40, y: box.y + 4 * ROW + 40 });
    assert.equal(await top(), 'chart', 'the chart has the higher z');
    await page.mouse.click(box.x + 20, box.y + 3 * ROW + 20);
    await clickRibbonAction(page, 'arrange-front');
    await frame(page);
    assert.equal(await top(), 'object');
    const stored = JSON.parse(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookDocument())).sheets[0];
    assert.deepEqual([stored.charts[0].zIndex, stored.objects[0].zIndex], [1, 2]);
    // Handles and the quick toolbar stay under an open menu.
    await clickRibbonAction(page, 'ink-thickness');
    const item = page.locator('[data-command="ink-width-8"]');
    const at = await item.boundingBox();
    assert.ok(at);
    const hit = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest('[data-command]')?.getAttribute('data-command') ?? '', { x: at.x + 5, y: at.y + at.height / 2 });
    assert.equal(hit, 'ink-width-8');
    await page.keyboard.press('Escape');
    assert.deepEqual(errors, []);
  });

  test('Shift-click selects two shapes, Group joins them, a press on one moves both, Ungroup and undo', async () => {
    const shape = (/** @type {string} */ id, /** @type {number} */ row, /** @type {number} */ col) => ({ id, type: 'shape', shape: 'rectangle', anchor: { row, col, offsetX: 0, offsetY: 0 }, width: 90, height: 40, zIndex: row });
    const workbook = oneSheet([shape('a', 1, 1), shape('b', 6, 3), shape('c', 10, 6)]);
    const { page, errors, box } = await openGrid(workbook);
    await recordLabels(page);
    await page.locator('img.sheet-object').nth(2).waitFor({ timeout: TIMEOUT });
    const centre = (/** @type {number} */ row, /** @type {number} */ col) => /** @type {[number, number]} */ ([box.x + col * COL + 45, box.y + row * ROW + 20]);
    await page.mouse.click(...centre(1, 1));
    await page.keyboard.down('Shift');
    await page.mouse.click(...centre(6, 3));
    await page.keyboard.up('Shift');
    const selected = () => page.evaluate(() => [...document.querySelectorAll('.sheet-object[data-selected="true"]')].map((e) => /** @type {HTMLElement} */ (e).dataset['objectId']));
    assert.deepEqual(await selected(), ['a', 'b']);
    await clickRibbonAction(page, 'object-group');
    const grouped = await objects(page);
    assert.ok(/^group-[0-9a-z]+$/.test(grouped[0].groupId));
    assert.equal(grouped[1].groupId, grouped[0].groupId);
    assert.equal(grouped[2].groupId, undefined);
    // A press on the grid leaves the objects; a press on one member takes the whole group.
    await page.mouse.click(box.x + 40, box.y + 15 * ROW);
    assert.deepEqual(await selected(), []);
    const [ax, ay] = centre(1, 1);
    await drag(page, ax, ay, [
      [ax + 50, ay + 10],
      [ax + 2 * COL, ay + 2 * ROW],
    ]);
    const moved = await objects(page);
    assert.deepEqual(moved.map((o) => [o.id, o.anchor.row, o.anchor.col]), [['a', 3, 3], ['b', 8, 5], ['c', 10, 6]]);
    const entries = (await lastLabel(page)).counts.undo;
    // Bring to Front takes the group as one, keeping its inner order.
    await clickRibbonAction(page, 'arrange-front');
    assert.deepEqual((await objects(page)).map((o) => [o.id, o.zIndex]), [['a', 2], ['b', 3], ['c', 1]]);
    await clickRibbonAction(page, 'object-ungroup');
    assert.deepEqual((await objects(page)).map((o) => o.groupId ?? null), [null, null, null]);
    await page.screenshot({ path: '/tmp/object-tools-group.png' });
    await page.mouse.click(box.x + 40, box.y + 15 * ROW);
    await undo(page);
    await undo(page);
    assert.equal((await lastLabel(page)).counts.undo, entries);
    await undo(page);
    assert.deepEqual((await objects(page)).map((o) => [o.anchor.row, o.anchor.col]), [[1, 1], [6, 3], [10, 6]]);
    assert.deepEqual(errors, []);
  });

  test('the quick toolbar duplicates and deletes; a locked text frame can be selected but not moved', async () => {
    const workbook = oneSheet(
      [
        { id: 'a', type: 'shape', shape: 'oval', anchor: { row: 1, col: 1, offsetX: 0, offsetY: 0 }, width: 90, height: 40 },
        { id: 't', type: 'text', text: 'Fixed', anchor: { row: 8, col: 1, offsetX: 0, offsetY: 0 }, width: 120, height: 40 },
      ],
    );
    const { page, errors, box } = await openGrid(workbook);
    await recordLabels(page);
    await page.locator('img.sheet-object').waitFor({ timeout: TIMEOUT });
    await page.mouse.click(box.x + COL + 45, box.y + ROW + 20);
    const bar = page.locator('.object-quick-bar');
    await bar.waitFor({ timeout: TIMEOUT });
    await bar.locator('[data-action="duplicate"]').click();
    let list = await objects(page);
    assert.deepEqual(list.map((o) => [o.id === 'a' || o.id === 't' ? o.id : 'copy', o.anchor.offsetX, o.anchor.offsetY]), [['a', 0, 0], ['t', 0, 0], ['copy', 10, 10]]);
    assert.equal(list[2].shape, 'oval');
    assert.match((await lastLabel(page)).label, /Duplicate object/);
    // The copy is the selection: Delete removes it and nothing else.
    await page.keyboard.press('Delete');
    assert.deepEqual((await objects(page)).map((o) => o.id), ['a', 't']);
    // Arrow keys nudge a selected object (Shift: ten units), not the active cell.
    await frame(page);
    await page.mouse.click(box.x + COL + 45, box.y + ROW + 20);
    await page.locator('img.sheet-object[data-object-id="a"][data-selected="true"]').waitFor({ timeout: TIMEOUT });
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual((await objects(page))[0].anchor, { row: 1, col: 1, offsetX: 10, offsetY: 1 });
    assert.equal(await page.locator('.name-box').inputValue(), 'A1');
    // Lock the text frame from its toolbar; dragging it then changes nothing.
    await page.mouse.click(box.x + COL + 60, box.y + 8 * ROW + 20);
    await bar.locator('[data-action="lock"]').click();
    assert.equal((await objects(page))[1].locked, true);
    const entries = (await lastLabel(page)).counts.undo;
    await drag(page, box.x + COL + 60, box.y + 8 * ROW + 20, [
      [box.x + COL + 100, box.y + 8 * ROW + 40],
      [box.x + 3 * COL, box.y + 10 * ROW],
    ]);
    await page.keyboard.press('Delete');
    list = await objects(page);
    assert.deepEqual([list.length, list[1].anchor.row, list[1].anchor.col], [2, 8, 1]);
    assert.equal((await lastLabel(page)).counts.undo, entries);
    assert.deepEqual(errors, []);
  });

  test('a connector attached to a shape follows it; its free end attaches when dragged onto another', async () => {
    const rect = (/** @type {string} */ id, /** @type {number} */ col) => ({ id, type: 'shape', shape: 'rectangle', anchor: { row: 2, col, offsetX: 0, offsetY: 0 }, width: 96, height: 44 });
    const workbook = oneSheet(
      [
        rect('a', 1),
        rect('b', 5),
        // From a's right edge middle to a free point below.
        { id: 'k', type: 'line', lineKind: 'connector', anchor: { row: 3, col: 2, offsetX: 0, offsetY: 0 }, width: 192, height: 110, content: { routing: 'straight', startX: 0, startY: 0, endX: 100, endY: 100, fromId: 'a', fromAnchor: { x: 1, y: 0.5 } } },
      ],
    );
    const { page, errors, box } = await openGrid(workbook);
    await recordLabels(page);
    await page.locator('img.sheet-object').nth(2).waitFor({ timeout: TIMEOUT });
    // Drag the connector's free end onto b's left edge (a little off it: it snaps).
    const k = await page.locator('img.sheet-object[data-object-id="k"]').boundingBox();
    assert.ok(k);
    await page.mouse.click(k.x + k.width * 0.6, k.y + k.height * 0.6);
    const end = await page.locator('.object-handle[data-handle="end"]').boundingBox();
    assert.ok(end);
    await drag(page, end.x + 5, end.y + 5, [
      [end.x + 50, end.y - 40],
      [box.x + 5 * COL - 6, box.y + 2 * ROW + 22],
    ]);
    let connector = (await objects(page))[2];
    assert.equal(connector.content.toId, 'b');
    assert.deepEqual(connector.content.toAnchor, { x: 0, y: 0.5 });
    assert.match((await lastLabel(page)).label, /Reconnect connector/);
    // Moving b two rows down carries the connector's end with it, in the same entry.
    const entries = (await lastLabel(page)).counts.undo;
    const bx = box.x + 5 * COL + 48;
    const by = box.y + 2 * ROW + 22;
    await drag(page, bx, by, [
      [bx, by + 20],
      [bx, by + 2 * ROW],
    ]);
    connector = (await objects(page))[2];
    assert.equal((await lastLabel(page)).counts.undo, entries + 1);
    // The end is b's left middle, now at row 4: (5 × 96, 4 × 22 + 22) in sheet units.
    const endX = connector.anchor.offsetX + (connector.content.endX / 100) * connector.width;
    const endY = (connector.content.endY / 100) * connector.height;
    assert.equal(connector.anchor.row * ROW + connector.anchor.offsetY + endY, 4 * ROW + 22);
    assert.equal(connector.anchor.col * COL + endX, 5 * COL);
    // Elbow routing from the Layout tab, one entry.
    const line = await page.locator('img.sheet-object[data-object-id="k"]').boundingBox();
    assert.ok(line);
    await page.mouse.click(line.x + line.width / 2, line.y + line.height / 2);
    assert.equal(await page.locator('img.sheet-object[data-selected="true"]').getAttribute('data-object-id'), 'k');
    await clickRibbonAction(page, 'object-routing');
    assert.equal((await objects(page))[2].content.routing, 'elbow');
    assert.equal((await lastLabel(page)).label, 'Connector routing');
    await page.screenshot({ path: '/tmp/object-tools-connector.png' });
    await undo(page);
    await undo(page);
    assert.equal((await objects(page))[1].anchor.row, 2);
    assert.deepEqual(errors, []);
  });

  test('shapes, lines and text boxes are drawn by dragging; Shift snaps a line to 45°; Escape disarms', async () => {
    const { page, errors, box } = await openGrid();
    await recordLabels(page);
    await clickRibbonAction(page, 'insert-line');
    await page.keyboard.down('Shift');
    await drag(page, box.x + 100, box.y + 200, [
      [box.x + 150, box.y + 170],
      [box.x + 220, box.y + 95],
    ]);
    await page.keyboard.up('Shift');
    const [line] = await objects(page);
    assert.equal(line.type, 'line');
    // From the lower left up to the right at exactly 45°.
    const dx = ((line.content.endX - line.content.startX) / 100) * line.width;
    const dy = ((line.content.endY - line.content.startY) / 100) * line.height;
    assert.ok(dx > 0 && Math.abs(dx + dy) < 0.5, `${dx} ${dy}`);
    assert.equal(await page.locator('.draw-surface').isHidden(), true, 'the tool is one-shot');
    // A line is changed by its ends: dragging the end handle moves that end only, and it does
    // not attach (only connectors do).
    await page.mouse.click(box.x + 160, box.y + 200 - 60 + 2);
    const endHandle = await page.locator('.object-handle[data-handle="end"]').boundingBox();
    assert.ok(endHandle);
    await drag(page, endHandle.x + 5, endHandle.y + 5, [
      [endHandle.x + 40, endHandle.y + 5],
      [endHandle.x + 85, endHandle.y + 5],
    ]);
    const stretched = (await objects(page))[0];
    assert.ok(Math.abs(((stretched.content.endX - stretched.content.startX) / 100) * stretched.width - (dx + 80)) < 1.5);
    assert.equal(stretched.content.toId ?? null, null);
    assert.equal((await lastLabel(page)).label, 'Resize object');
    await clickRibbonAction(page, 'insert-text-frame');
    await drag(page, box.x + 400, box.y + 50, [
      [box.x + 450, box.y + 80],
      [box.x + 640, box.y + 130],
    ]);
    const frameRecord = (await objects(page))[1];
    assert.deepEqual([frameRecord.type, frameRecord.text, frameRecord.width, frameRecord.height, frameRecord.anchor.col], ['text', 'Text', 240, 80, 4]);
    await page.locator('.text-frame').waitFor({ timeout: TIMEOUT });
    await clickRibbonAction(page, 'insert-rectangle');
    await page.keyboard.press('Escape');
    await page.mouse.click(box.x + 40, box.y + 300);
    await frame(page);
    assert.equal((await objects(page)).length, 2);
    assert.equal(await page.locator('.name-box').inputValue(), 'A14');
    await page.screenshot({ path: '/tmp/object-tools-drawn.png' });
    assert.deepEqual(errors, []);
  });

  test('gradient fill previews until Apply, a picture fill is checked by its bytes, symbols go into the cell', async () => {
    const workbook = oneSheet(
      [
        { id: 's', type: 'shape', shape: 'rectangle', anchor: { row: 1, col: 1, offsetX: 0, offsetY: 0 }, width: 120, height: 60, fillColor: '#ffd966' },
        { id: 't', type: 'text', text: 'Photo', anchor: { row: 1, col: 5, offsetX: 0, offsetY: 0 }, width: 120, height: 80 },
      ],
      [[12, 0, { f: '=1+1' }]],
    );
    const { page, errors, box } = await openGrid(workbook);
    await recordLabels(page);
    await page.locator('img.sheet-object').waitFor({ timeout: TIMEOUT });
    const shapeSrc = () => page.locator('img.sheet-object[data-object-id="s"]').getAttribute('src').then((src) => decodeURIComponent(src ?? ''));
    await page.mouse.click(box.x + COL + 60, box.y + ROW + 30);
    await clickRibbonAction(page, 'object-gradient');
    const panel = page.locator('.gradient-fill-panel');
    await panel.waitFor({ timeout: TIMEOUT });
    assert.match(await shapeSrc(), /linearGradient/, 'the draft shows at once');
    await panel.locator('select').first().selectOption('radial');
    assert.match(await shapeSrc(), /radialGradient/);
    assert.equal((await lastLabel(page)).counts.undo, 0, 'previews are not recorded');
    await panel.locator('.tavro-ui-side-panel-footer button').first().click();
    assert.doesNotMatch(await shapeSrc(), /Gradient/, 'Cancel drops the preview');
    await clickRibbonAction(page, 'object-gradient');
    await panel.locator('select').first().selectOption('radial');
    await panel.locator('.tavro-ui-button-primary').click();
    const filled = (await objects(page))[0];
    assert.deepEqual([filled.fillType, filled.gradientType, filled.fillColor1], ['gradient', 'radial', '#ffd966']);
    assert.equal((await lastLabel(page)).label, 'Gradient fill');

    // A picture fill: the SVG named .png is refused, the PNG fills the frame.
    await page.mouse.click(box.x + 5 * COL + 60, box.y + ROW + 40);
    const fill = async (/** @type {{ name: string, mimeType: string, buffer: Buffer }} */ file) => {
      const chooser = page.waitForEvent('filechooser', { timeout: TIMEOUT });
      await clickRibbonAction(page, 'object-picture-fill');
      await (await chooser).setFiles(file);
    };
    await fill({ name: 'x.png', mimeType: 'image/png', buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>') });
    await page.locator('#toast', { hasText: 'Choose a PNG, JPEG, GIF, WEBP or BMP picture.' }).waitFor({ timeout: TIMEOUT });
    await fill({ name: 'halves.png', mimeType: 'image/png', buffer: PNG.sync.write(halves) });
    await page.waitForFunction(() => /** @type {HTMLElement} */ (document.querySelector('.text-frame')).style.backgroundImage.startsWith('url("data:image/png;base64,'), null, { timeout: TIMEOUT });
    const framed = (await objects(page))[1];
    assert.deepEqual([framed.fillType, framed.fillImageFit, framed.fillImageName], ['image', 'cover', 'halves.png']);
    assert.equal((await lastLabel(page)).label, 'Picture fill');
    await page.screenshot({ path: '/tmp/object-tools-fills.png' });

    // Symbols: appended to the cell's text; refused on a formula cell.
    await page.mouse.click(box.x + 30, box.y + 10 * ROW + 11);
    await page.keyboard.type('Price ');
    await page.keyboard.press('Enter');
    await page.mouse.click(box.x + 30, box.y + 10 * ROW + 11);
    await clickRibbonAction(page, 'insert-symbol');
    await page.locator('.tavro-ui-symbol-picker [data-symbol="€"]').click();
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Sheet1', 10, 0)?.v === 'Price €', null, { timeout: TIMEOUT });
    assert.equal((await lastLabel(page)).label, 'Insert symbol');
    await page.mouse.click(box.x + 30, box.y + 12 * ROW + 11);
    await clickRibbonAction(page, 'insert-symbol');
    await page.locator('.tavro-ui-symbol-picker [data-symbol="€"]').click();
    await page.locator('#toast', { hasText: 'Choose a cell without a formula to insert a symbol.' }).waitFor({ timeout: TIMEOUT });
    assert.deepEqual(errors, []);
  });

  test('a text frame is edited in place; what is stored is the allow-listed text', async () => {
    const workbook = oneSheet([{ id: 't', type: 'text', text: 'Plan', anchor: { row: 1, col: 1 }, width: 200, height: 60 }]);
    const { page, errors, box } = await openGrid(workbook);
    await recordLabels(page);
    const frameEl = page.locator('.text-frame');
    await frameEl.waitFor({ timeout: TIMEOUT });
    await frameEl.dblclick();
    await page.keyboard.press('End');
    await page.keyboard.type(' for ');
    await page.keyboard.press('Control+b');
    await page.keyboard.type('Monday');
    // Pasted markup arrives as plain text.
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/html', '<img src=x onerror="window.__pwned=1">');
      data.setData('text/plain', ' <i>!</i>');
      document.querySelector('.text-frame')?.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    // The ribbon keeps the edit going: Italic from the Home tab goes to the selected word.
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+ArrowRight');
    await clickRibbonAction(page, 'italic');
    assert.equal(await page.locator('.text-frame[data-editing="true"]').count(), 1);
    await page.keyboard.press('Escape');
    await frame(page);
    const object = (await objects(page))[0];
    assert.equal(object.text, 'Plan for Monday <i>!</i>');
    assert.match(object.html, /^<span style="font-style: italic;">Plan<\/span> for <b>Monday( &lt;i&gt;!&lt;\/i&gt;)?<\/b>( &lt;i&gt;!&lt;\/i&gt;)?$/);
    assert.match((await lastLabel(page)).label, /Edit text frame/);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__pwned), undefined);
    // Nothing changed, nothing recorded.
    const entries = (await lastLabel(page)).counts.undo;
    await frameEl.dblclick();
    await page.mouse.click(box.x + 40, box.y + 300);
    await frame(page);
    assert.equal((await lastLabel(page)).counts.undo, entries);
    await undo(page);
    assert.equal((await objects(page))[0].text, 'Plan');
    assert.deepEqual(errors, []);
  });

  test('Ctrl+K links a cell: bad addresses refused in the dialog, links checked again when followed, a place in the workbook', async () => {
    const workbook = {
      sheets: [
        { id: 's1', name: 'Sheet1', cells: [[5, 0, { v: 'trap', s: { link: 'javascript:alert(1)' } }], [0, 3, { f: '=SEQUENCE(3)' }]] },
        { id: 's2', name: 'Marks 2024', cells: [] },
      ],
    };
    const { page, errors, box } = await openGrid(workbook);
    const at = (/** @type {number} */ row, /** @type {number} */ col) => /** @type {[number, number]} */ ([box.x + col * COL + 30, box.y + row * ROW + 11]);
    await page.mouse.click(...at(2, 0));
    await page.keyboard.press('Control+k');
    const dialog = page.locator('.hyperlink-dialog');
    await dialog.waitFor({ timeout: TIMEOUT });
    await dialog.locator('.hyperlink-display').fill('School site');
    for (const bad of ['https://', 'javascript:alert(1)', 'mailto:nobody']) {
      await dialog.locator('.hyperlink-address').fill(bad);
      await dialog.locator('.tavro-ui-button-primary').click();
      await dialog.locator('.what-if-status', { hasText: 'Enter a valid HTTP, HTTPS or email address.' }).waitFor({ timeout: TIMEOUT });
    }
    await dialog.locator('.hyperlink-address').fill('https://example.org/plan');
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached', timeout: TIMEOUT });
    const stored = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookDocument());
    const cellA3 = JSON.parse(stored).sheets[0].cells.find((/** @type {any[]} */ c) => c[0] === 2 && c[1] === 0)[2];
    assert.equal(cellA3.v, 'School site');
    assert.equal(cellA3.s.link, 'https://example.org/plan');
    // A second click on the active cell follows its link.
    await page.mouse.click(...at(2, 0));
    await page.waitForFunction(() => /** @type {any} */ (window).__opened.length === 1, null, { timeout: TIMEOUT });
    // A link from a file is checked when followed: refused, nothing opened.
    await page.mouse.click(...at(5, 0));
    await page.mouse.click(...at(5, 0));
    await page.locator('#toast', { hasText: 'This link cannot be opened' }).waitFor({ timeout: TIMEOUT });
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__opened), ['https://example.org/plan']);

    // A spilled result cannot take a link.
    await page.mouse.click(box.x + 3 * COL + 30, box.y + ROW + 11);
    await page.keyboard.press('Control+k');
    await page.locator('#toast', { hasText: 'Choose a cell outside spilled results and Pivot Table output.' }).waitFor({ timeout: TIMEOUT });
    assert.equal(await dialog.count(), 0);

    // A place in this workbook: following it selects that cell on that sheet.
    await page.mouse.click(...at(8, 0));
    await page.keyboard.press('Control+k');
    await dialog.waitFor({ timeout: TIMEOUT });
    await dialog.locator('.hyperlink-sheet').selectOption('s2');
    await dialog.locator('.hyperlink-ref').fill('C4');
    await dialog.locator('.tavro-ui-button-primary').click();
    await dialog.waitFor({ state: 'detached', timeout: TIMEOUT });
    await page.screenshot({ path: '/tmp/object-tools-link.png' });
    await page.mouse.click(...at(8, 0));
    await page.waitForFunction(() => /** @type {HTMLInputElement} */ (document.querySelector('.name-box')).value === 'C4', null, { timeout: TIMEOUT });
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.workbookDocument && JSON.parse(/** @type {any} */ (window).TavroSheetsApp.workbookDocument()).activeSheetId), 's2');
    assert.deepEqual(errors, []);
  });
});
