// @ts-check
// Charts and sparklines in headless Chromium, used like a person would: inserting every chart
// type from a selection, moving and resizing with the mouse, the chart dialog's fields by type
// and its write → read round trip, charts following edits of their data, names shown as text,
// sparklines drawn in cells, and a reference picture of each chart type.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import pixelmatch from 'pixelmatch';
import { PNG } from 'pngjs';
import { openRecordedPage, clickRibbonAction, usePageSuite } from './support/harness.mjs';

const TIMEOUT = 15000;
const COL = 96;
const ROW = 22;
const here = path.dirname(fileURLToPath(import.meta.url));
const TYPES = ['column', 'bar', 'line', 'pie', 'area', 'doughnut', 'scatter', 'combo', 'radar'];

const suite = usePageSuite();

// Sales by month with a blank (B4) and a text (C5) among the numbers.
const SALES = [
  ['Month', 'North', 'South', 'West'],
  ['Jan', 12, 8, 5],
  ['Feb', 19, 13, -3],
  ['Mar', null, 18, 7],
  ['Apr', 24, 'n/a', 9],
  ['May', 17, 21, 11],
  ['Jun', 28, 16, 14],
];

async function openSheet() {
  const recorded = await openRecordedPage(suite.context());
  const { page } = recorded;
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(`${suite.url()}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  await page.evaluate((rows) => {
    const app = /** @type {any} */ (window).TavroSheetsApp;
    app.dispatch({ type: 'setCells', sheet: app.selection().sheetId, row: 0, col: 0, rows });
    app.dispatch({ type: 'setCells', sheet: app.selection().sheetId, row: 0, col: 6, rows: [['x', 'y'], [1, 2], [2, 4.5], [3, 5.8], [4, 8.1], [5, 9.7], [6, 12.2]] });
  }, SALES);
  await frame(page);
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  return { ...recorded, box };
}

/** @param {import('playwright-core').Page} page */
function frame(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(null)))));
}

/** Chooses an entry of a ribbon menu: Chart (a type or "dialog") or Sparklines (a kind). */
async function ribbonMenu(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ action, /** @type {string} */ key) {
  await clickRibbonAction(page, action);
  await page.locator(`.chart-ribbon-menu [data-menu-key="${key}"]`).click();
}

/** @param {import('playwright-core').Page} page */
function charts(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsCharts.charts());
}

/** @param {import('playwright-core').Page} page */
function undoCount(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
}

/** Selects a range with a click and a Shift+click, like a person. */
async function selectRange(/** @type {import('playwright-core').Page} */ page, /** @type {{x:number,y:number}} */ box, /** @type {[number, number, number, number]} */ [r1, c1, r2, c2]) {
  await page.mouse.click(box.x + c1 * COL + COL / 2, box.y + r1 * ROW + ROW / 2);
  await page.keyboard.down('Shift');
  await page.mouse.click(box.x + c2 * COL + COL / 2, box.y + r2 * ROW + ROW / 2);
  await page.keyboard.up('Shift');
}

/** @param {string} name @param {Buffer} png */
function compareWithReference(name, png) {
  const shot = PNG.sync.read(png);
  const referencePath = path.join(here, 'references', `${name}.png`);
  if (!existsSync(referencePath) || process.env['TAVRO_UPDATE_REFERENCES'] === '1') {
    mkdirSync(path.dirname(referencePath), { recursive: true });
    writeFileSync(referencePath, PNG.sync.write(shot));
  }
  const reference = PNG.sync.read(readFileSync(referencePath));
  assert.deepEqual([shot.width, shot.height], [reference.width, reference.height], name);
  const diff = new PNG({ width: shot.width, height: shot.height });
  const differing = pixelmatch(shot.data, reference.data, diff.data, shot.width, shot.height, { threshold: 0.2 });
  if (differing > 0) writeFileSync(path.join(os.tmpdir(), `${name}.diff.png`), PNG.sync.write(diff));
  assert.ok(differing < shot.width * shot.height * 0.005, `${name}: ${differing} pixels differ`);
}

describe('inserting charts', () => {
  test('Insert > Chart from the selection works for every type and undoes', async () => {
    const { page, box, errors } = await openSheet();
    await selectRange(page, box, [0, 0, 6, 3]);
    for (const type of TYPES) {
      const before = await undoCount(page);
      await ribbonMenu(page, 'insert-chart', type);
      await frame(page);
      const list = await charts(page);
      const made = list[list.length - 1];
      assert.equal(made.type, type);
      assert.deepEqual(made.sourceRange, { minRow: 0, maxRow: 6, minCol: 0, maxCol: 3 });
      assert.equal(made.firstRowHeaders, true, `${type}: a text corner makes row 1 the series names`);
      assert.equal(await undoCount(page), before + 1, `${type}: one history entry`);
    }
    assert.equal(await page.locator('.chart-box:not([hidden])').count(), TYPES.length);
    await page.keyboard.press('Escape');
    for (let i = 0; i < TYPES.length; i++) await page.keyboard.press('Control+z');
    assert.equal((await charts(page)).length, 0);
    assert.deepEqual(errors, []);
  });

  test('one selected cell uses the used range; an empty sheet refuses with a message', async () => {
    const { page, box } = await openSheet();
    await page.mouse.click(box.x + 10 * COL + 10, box.y + 20 * ROW + 10);
    await ribbonMenu(page, 'insert-chart', 'column');
    const [made] = await charts(page);
    assert.deepEqual(made.sourceRange, { minRow: 0, maxRow: 6, minCol: 0, maxCol: 7 });
    await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] }));
    await frame(page);
    await ribbonMenu(page, 'insert-chart', 'line');
    await page.locator('#toast', { hasText: 'Select a data range for the chart.' }).waitFor({ timeout: TIMEOUT });
  });
});

describe('the chart over the grid', () => {
  test('moving and resizing with the mouse are one entry each, kept in the chart record', async () => {
    const { page, box } = await openSheet();
    await selectRange(page, box, [0, 0, 6, 3]);
    await ribbonMenu(page, 'insert-chart', 'column');
    await frame(page);
    const chartBox = page.locator('.chart-box').first();
    const at = await chartBox.boundingBox();
    assert.ok(at);
    const [before] = await charts(page);
    assert.deepEqual(before.anchor, { row: 8, col: 0, offsetX: 0, offsetY: 0 });
    const entries = await undoCount(page);
    await page.mouse.move(at.x + 100, at.y + 100);
    await page.mouse.down();
    await page.mouse.move(at.x + 200, at.y + 130, { steps: 5 });
    await page.mouse.move(at.x + 100 + 2 * COL + 10, at.y + 100 + 3 * ROW + 5, { steps: 5 });
    await page.mouse.up();
    await frame(page);
    const [moved] = await charts(page);
    assert.deepEqual(moved.anchor, { row: 11, col: 2, offsetX: 10, offsetY: 5 });
    assert.equal(await undoCount(page), entries + 1);
    const after = await chartBox.boundingBox();
    assert.ok(after && Math.abs(after.x - (at.x + 2 * COL + 10)) < 1.5 && Math.abs(after.y - (at.y + 3 * ROW + 5)) < 1.5, 'the box follows its anchor');

    const handle = page.locator('.chart-box .chart-resize');
    const h = await handle.boundingBox();
    assert.ok(h);
    await page.mouse.move(h.x + h.width / 2, h.y + h.height / 2);
    await page.mouse.down();
    await page.mouse.move(h.x + 2000, h.y + h.height / 2 + 60, { steps: 4 });
    await page.mouse.up();
    const [sized] = await charts(page);
    assert.deepEqual([sized.width, sized.height], [1200, 340], 'width is capped at 1200');
    const saved = await page.evaluate(() => {
      const text = /** @type {any} */ (window).TavroSheetsApp.workbookDocument();
      return JSON.parse(typeof text === 'string' ? text : JSON.stringify(text)).sheets[0].charts[0];
    });
    assert.deepEqual([saved.width, saved.height, saved.anchor.row], [1200, 340, 11], 'the saved document carries the new size and place');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    const [back] = await charts(page);
    assert.deepEqual([back.anchor, back.width, back.height], [before.anchor, 440, 280]);
  });

  test('the chart follows zoom and scrolling, is skipped far outside the view; Delete removes it', async () => {
    const { page, box } = await openSheet();
    await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.dispatch({ type: 'insertChart', sheet: app.selection().sheetId, range: { minRow: 0, maxRow: 6, minCol: 0, maxCol: 3 }, options: { type: 'line', anchor: { row: 10, col: 1, offsetX: 0, offsetY: 0 } } });
      // Something far down, so the sheet scrolls that far.
      app.dispatch({ type: 'setCells', sheet: app.selection().sheetId, row: 200, col: 0, rows: [['end']] });
    });
    await frame(page);
    const chartBox = page.locator('.chart-box').first();
    let at = await chartBox.boundingBox();
    assert.ok(at && Math.abs(at.x - (box.x + COL)) < 1.5 && Math.abs(at.y - (box.y + 10 * ROW)) < 1.5);
    await page.evaluate(() => /** @type {any} */ (window).TavroGrid.setZoom(1.5));
    await frame(page);
    at = await chartBox.boundingBox();
    assert.ok(at && Math.abs(at.width - 440 * 1.5) < 1.5 && Math.abs(at.x - (box.x + COL * 1.5)) < 1.5, JSON.stringify(at));
    await page.evaluate(() => /** @type {any} */ (window).TavroGrid.setZoom(1));
    await page.evaluate(() => {
      /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop = 5 * 22;
    });
    await frame(page);
    at = await chartBox.boundingBox();
    assert.ok(at && Math.abs(at.y - (box.y + 5 * ROW)) < 1.5, 'scrolled up by five rows');
    await page.evaluate(() => {
      /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop = 60 * 22;
    });
    await frame(page);
    assert.equal(await chartBox.isHidden(), true, 'a chart far outside the view is not laid out');
    await page.evaluate(() => {
      /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop = 0;
    });
    await frame(page);
    await chartBox.click({ position: { x: 200, y: 150 } });
    // The keyboard moves and resizes the chart too.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    const [keyed] = await charts(page);
    assert.deepEqual([keyed.anchor.col, keyed.anchor.offsetX, keyed.height], [1, 8, 288]);
    const picture = await page.evaluate((id) => /** @type {any} */ (window).TavroSheetsCharts.picture(id), keyed.id);
    assert.match(picture, /^data:image\/png;base64,/);
    await page.keyboard.press('Delete');
    assert.equal((await charts(page)).length, 0);
  });

  test('a chart below frozen rows passes under them when scrolled', async () => {
    const { page, box } = await openSheet();
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const cells = [[0, 0, { v: 'k' }], [0, 1, { v: 'v' }], [1, 0, { v: 'a' }], [1, 1, { v: 3 }], [2, 0, { v: 'b' }], [2, 1, { v: 5 }], [300, 0, { v: 'end' }]];
      const chart = { id: 'c1', type: 'column', sourceRange: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 }, anchor: { row: 6, col: 1, offsetX: 0, offsetY: 0 } };
      return w.TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells, freeze: { rows: 3, cols: 0 }, charts: [chart] }] });
    });
    await frame(page);
    await page.evaluate(() => {
      /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop = 5 * 22;
    });
    await frame(page);
    const placed = await page.locator('.chart-box').first().evaluate((el) => ({ clip: /** @type {HTMLElement} */ (el).style.clipPath, top: el.getBoundingClientRect().top }));
    assert.ok(Math.abs(placed.top - (box.y + (6 - 5) * ROW)) < 1.5, JSON.stringify(placed));
    // Two rows of the chart lie under the three frozen rows.
    assert.equal(placed.clip, `inset(${2 * ROW}px 0px 0px)`);
  });

  test('a chart repaints when its data changes and reads its data again only then', async () => {
    const { page } = await openSheet();
    await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.dispatch({ type: 'insertChart', sheet: app.selection().sheetId, range: { minRow: 0, maxRow: 6, minCol: 0, maxCol: 1 }, options: { type: 'column', anchor: { row: 8, col: 0, offsetX: 0, offsetY: 0 } } });
    });
    await frame(page);
    const canvas = page.locator('.chart-box canvas').first();
    const first = await canvas.screenshot();
    const stats = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsCharts.stats());
    const s0 = await stats();
    // An edit outside the chart's (formula-free) source reads nothing and paints nothing.
    await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.dispatch({ type: 'setCells', sheet: app.selection().sheetId, row: 30, col: 10, rows: [[5]] });
    });
    await frame(page);
    const s1 = await stats();
    assert.deepEqual([s1.reads, s1.paints], [s0.reads, s0.paints]);
    await page.evaluate(() => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.dispatch({ type: 'setCells', sheet: app.selection().sheetId, row: 2, col: 1, rows: [[2]] });
    });
    await frame(page);
    const s2 = await stats();
    assert.equal(s2.reads, s1.reads + 1);
    assert.equal(s2.paints, s1.paints + 1);
    assert.notDeepEqual(await canvas.screenshot(), first, 'the Feb column changed height');
  });

  test('names from the workbook are shown as text in the manager and in the vector form', async () => {
    const { page } = await openSheet();
    const title = '<img src=x onerror="window.__owned=1">&"\'';
    await page.evaluate((title) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      app.dispatch({ type: 'setCells', sheet: app.selection().sheetId, row: 0, col: 1, rows: [['<b>North</b>']] });
      app.dispatch({ type: 'insertChart', sheet: app.selection().sheetId, range: { minRow: 0, maxRow: 6, minCol: 0, maxCol: 3 }, options: { type: 'column', title } });
    }, title);
    await ribbonMenu(page, 'insert-chart', 'manager');
    const name = page.locator('.chart-manager-list .name').first();
    assert.equal(await name.textContent(), title);
    const svg = await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const element = w.TavroSheetsCharts.svg(w.TavroSheetsCharts.charts()[0].id);
      return {
        role: element.getAttribute('role'),
        title: element.querySelector('title').textContent,
        texts: [...element.querySelectorAll('text')].map((t) => t.textContent),
        foreign: element.querySelectorAll('img, b, foreignObject').length,
      };
    });
    assert.equal(svg.role, 'img');
    assert.ok(svg.title.startsWith(title));
    assert.ok(svg.texts.includes(title));
    assert.ok(svg.texts.includes('<b>North</b>'));
    assert.equal(svg.foreign, 0);
    const embedded = await page.evaluate(() => {
      const host = document.createElement('div');
      const charts = /** @type {any} */ (window).TavroCharts;
      charts.renderEmbeddedChartSvg(host, { chartType: 'doughnut', title: '<i>Share</i>', categories: ['<a>', 'b'], series: [{ name: 's', values: [1, 3] }] });
      const svg = host.querySelector('svg');
      return { slices: svg?.querySelectorAll('.slices path').length, legend: [...(svg?.querySelectorAll('.legend text') ?? [])].map((t) => t.textContent), label: svg?.getAttribute('aria-label') };
    });
    assert.deepEqual(embedded, { slices: 2, legend: ['<a>', 'b'], label: embedded.label });
    assert.ok(String(embedded.label).startsWith('<i>Share</i>'));
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__owned), undefined);
  });
});

describe('the chart dialog', () => {
  test('shows the fields each type uses', async () => {
    const { page, box } = await openSheet();
    await selectRange(page, box, [0, 0, 6, 3]);
    await ribbonMenu(page, 'insert-chart', 'dialog');
    const dialog = page.locator('[data-tavro-chart-editor="worksheet"]');
    await dialog.waitFor();
    const shown = async (/** @type {string} */ id) => !(await page.locator(`#${id}`).evaluate((el) => el.classList.contains('hidden')));
    const cases = [
      { type: 'pie', visible: [], hidden: ['chartAxisScaleSection', 'chartAxisTitlesSection', 'chartShowGridlinesWrap', 'chartSeriesAppearanceSection'] },
      { type: 'line', visible: ['chartYMinimumWrap', 'chartYMinorWrap', 'chartTrendlineOrderWrap', 'chartSeriesLineWidthWrap'], hidden: ['chartXMinimumWrap', 'chartSecondaryMinimumWrap'] },
      { type: 'bar', visible: ['chartXMinimumWrap', 'chartAxisTickPositionWrap'], hidden: ['chartYMinimumWrap', 'chartSeriesAppearanceSection'] },
      { type: 'combo', visible: ['chartSecondaryMinimumWrap', 'chartSecondaryYAxisTitleWrap', 'chartTrendlinePeriodWrap'], hidden: ['chartXMinimumWrap'] },
      { type: 'radar', visible: ['chartYMinimumWrap', 'chartSeriesLineWidthWrap'], hidden: ['chartYMinorWrap', 'chartAxisTitlesSection', 'chartAxisTickPositionWrap'] },
      { type: 'scatter', visible: ['chartXMinimumWrap', 'chartYMinimumWrap', 'chartXMinorWrap'], hidden: ['chartSecondaryMinimumWrap'] },
    ];
    for (const c of cases) {
      await page.locator('#chartType').selectOption(c.type);
      for (const id of c.visible) assert.equal(await shown(id), true, `${c.type}: ${id} shown`);
      for (const id of c.hidden) assert.equal(await shown(id), false, `${c.type}: ${id} hidden`);
    }
    assert.equal(await page.locator('#chartFirstColLabels').isDisabled(), true, 'scatter locks the first column as labels');
    assert.equal(await page.locator('#chartFirstColLabels').isChecked(), true);
    await page.locator('#chartType').selectOption('column');
    assert.equal(await page.locator('#chartFirstColLabels').isDisabled(), false);
    // The live preview paints something.
    await frame(page);
    const painted = await page.locator('#chartPreviewCanvas').evaluate((canvas) => {
      const c = /** @type {HTMLCanvasElement} */ (canvas);
      const data = c.getContext('2d')?.getImageData(0, 0, c.width, c.height).data ?? [];
      let coloured = 0;
      for (let i = 0; i < data.length; i += 4) if (Math.abs((data[i] ?? 0) - (data[i + 2] ?? 0)) > 40) coloured++;
      return coloured;
    });
    assert.ok(painted > 100, `preview shows coloured columns (${painted})`);
    await page.locator('#chartTitle').fill('Quarterly sales');
    await page.locator('[data-tavro-chart-editor="worksheet"] .tavro-ui-button-primary').click();
    const [made] = await charts(page);
    assert.equal(made.title, 'Quarterly sales');
  });

  test('writing a chart into the dialog and reading it back gives the same record', async () => {
    const { page } = await openSheet();
    const result = await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const app = w.TavroSheetsApp;
      app.dispatch({
        type: 'insertChart',
        sheet: app.selection().sheetId,
        range: { minRow: 0, maxRow: 6, minCol: 0, maxCol: 3 },
        options: {
          type: 'combo', title: 'Mix', legendPosition: 'bottom', chartStyleId: 17, dataLabelMode: 'category', showGridlines: false,
          xAxisTitle: 'Month', yAxisTitle: 'Units', secondaryYAxisTitle: 'West', yAxisMinimum: -10, yAxisMaximum: 40, yAxisMajorUnit: 10,
          secondaryAxisMinimum: 0, secondaryAxisMaximum: 20, axisTickPosition: 'cross', seriesLineWidth: 3.5, seriesLineStyle: 'dash',
          trendlineOrder: 4, trendlinePeriod: 5, seriesTypes: ['column', 'line', 'line'], secondaryAxisSeries: [2], trendlineTypes: ['none', 'linear', 'none'],
          seriesColors: ['#112233', '#445566', '#778899'], titleFontSize: 24, titleFontStyle: 'italic', titleAlign: 'left', titleColor: '#aa0000',
          chartBackground: 'transparent', chartBorderWidth: 2.5, chartPadding: 12, legendFontSize: 11, labelFontFamily: 'Georgia',
        },
      });
      const chart = w.TavroSheetsCharts.charts()[0];
      const handle = w.TavroSheetsCharts.openDialog(chart.id);
      const read = handle.read();
      // Another style resets every picked colour to the new palette.
      const style = /** @type {HTMLSelectElement} */ (document.querySelector('#chartStyleId'));
      style.value = '3';
      style.dispatchEvent(new Event('change', { bubbles: true }));
      const restyled = handle.read();
      handle.close();
      return { chart, read, restyled: { style: restyled.chartStyleId, colors: restyled.seriesColors } };
    });
    const ignored = new Set(['id', 'anchor', 'zIndex', 'sourceSheetId', 'sourceRange', 'seriesColorRefs', 'seriesLineWidths', 'seriesLineStyles']);
    for (const [key, value] of Object.entries(result.chart)) {
      if (ignored.has(key)) continue;
      assert.deepEqual(result.read[key], value, key);
    }
    assert.deepEqual(result.read.seriesLineWidths, [3.5, 3.5, 3.5]);
    assert.deepEqual(result.restyled, { style: 3, colors: [] });
  });

  test('a source over 50,000 cells is refused and its preview stays blank', async () => {
    const { page, box } = await openSheet();
    await selectRange(page, box, [0, 0, 6, 3]);
    await ribbonMenu(page, 'insert-chart', 'dialog');
    await page.locator('#chartRange').fill('A1:B25001');
    await frame(page);
    await frame(page);
    const blank = await page.locator('#chartPreviewCanvas').evaluate((canvas) => {
      const c = /** @type {HTMLCanvasElement} */ (canvas);
      const data = c.getContext('2d')?.getImageData(0, 0, c.width, c.height).data ?? [];
      return data.every((v, i) => i % 4 !== 3 || v === 0);
    });
    assert.equal(blank, true);
    await page.locator('[data-tavro-chart-editor="worksheet"] .tavro-ui-button-primary').click();
    assert.equal(await page.locator('#chartError').textContent(), 'Charts are limited to 50,000 source cells.');
    assert.equal((await charts(page)).length, 0);
  });
});

describe('quick elements and styles', () => {
  test('a quick element is one entry; a hovered style shows until the pointer leaves', async () => {
    const { page, box } = await openSheet();
    await selectRange(page, box, [0, 0, 6, 3]);
    await ribbonMenu(page, 'insert-chart', 'column');
    await frame(page);
    const canvas = page.locator('.chart-box canvas').first();
    const pixels = () => canvas.evaluate((c) => /** @type {HTMLCanvasElement} */ (c).toDataURL());
    const plain = await pixels();
    const entries = await undoCount(page);
    await page.locator('.chart-tool-elements').click();
    await page.locator('.chart-menu [data-element="labels"]').check();
    const [labelled] = await charts(page);
    assert.deepEqual([labelled.dataLabelMode, labelled.showDataLabels], ['value', true]);
    assert.equal(await undoCount(page), entries + 1);
    await page.keyboard.press('Escape');
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.TavroSheetsCharts.openFormat(w.TavroSheetsCharts.charts()[0].id);
    });
    await page.locator('[data-field="tab-style"]').click();
    await frame(page);
    const before = await pixels();
    assert.notEqual(before, plain, 'the labels show');
    await page.locator('[data-field="style-5"]').hover();
    await frame(page);
    assert.notEqual(await pixels(), before, 'the hovered style shows on the chart');
    assert.equal((await charts(page))[0].chartStyleId, 10, 'and is not recorded');
    await page.mouse.move(5, 5);
    await frame(page);
    assert.equal(await pixels(), before);
    await page.locator('[data-field="style-5"]').click();
    const [styled] = await charts(page);
    assert.equal(styled.chartStyleId, 5);
    assert.equal(await undoCount(page), entries + 2);
  });
});

describe('sparklines', () => {
  test('a line sparkline per row drawn in its cell; taken locations are refused', async () => {
    const { page, box } = await openSheet();
    await selectRange(page, box, [1, 1, 6, 3]);
    const blank = await page.screenshot({ clip: { x: box.x + 4 * COL, y: box.y + ROW, width: COL, height: 6 * ROW } });
    await ribbonMenu(page, 'insert-sparklines', 'line');
    assert.equal(await page.locator('#sparkLocation').inputValue(), 'E2:E7');
    await page.locator('.sparkline-dialog .tavro-ui-button-primary').click();
    await frame(page);
    const group = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().sparklines[0]);
    assert.equal(group.items.length, 6);
    assert.deepEqual(group.items[1].sourceRange, { minRow: 2, maxRow: 2, minCol: 1, maxCol: 3 });
    const drawn = await page.screenshot({ clip: { x: box.x + 4 * COL, y: box.y + ROW, width: COL, height: 6 * ROW } });
    assert.notDeepEqual(drawn, blank);
    await selectRange(page, box, [1, 1, 6, 2]);
    await ribbonMenu(page, 'insert-sparklines', 'column');
    await page.locator('#sparkLocation').fill('D2:D7');
    await page.locator('.sparkline-dialog .tavro-ui-button-primary').click();
    assert.equal(await page.locator('.sparkline-dialog .chart-error').textContent(), 'A destination cell already contains data or another sparkline.');
  });
});

describe('reference pictures', () => {
  test('each chart type matches its reference', async () => {
    const { page } = await openSheet();
    for (const type of TYPES) {
      await page.evaluate((type) => {
        const app = /** @type {any} */ (window).TavroSheetsApp;
        const sheet = app.selection().sheetId;
        for (const c of /** @type {any} */ (window).TavroSheetsCharts.charts()) app.dispatch({ type: 'deleteChart', sheet, id: c.id });
        const range = type === 'scatter' ? { minRow: 0, maxRow: 6, minCol: 6, maxCol: 7 } : { minRow: 0, maxRow: 6, minCol: 0, maxCol: 3 };
        app.dispatch({
          type: 'insertChart',
          sheet,
          range,
          options: {
            type,
            title: `${type} chart`,
            anchor: { row: 8, col: 0, offsetX: 0, offsetY: 0 },
            secondaryAxisSeries: type === 'combo' ? [2] : [],
            trendlineTypes: type === 'line' || type === 'scatter' ? ['linear'] : [],
            dataLabelMode: type === 'pie' || type === 'doughnut' ? 'percentage' : type === 'column' ? 'value' : 'none',
          },
        });
      }, type);
      await frame(page);
      // The canvas's own pixels: the picture does not depend on where the page puts the box.
      const url = await page.locator('.chart-box canvas').first().evaluate((canvas) => /** @type {HTMLCanvasElement} */ (canvas).toDataURL('image/png'));
      compareWithReference(`chart-${type}`, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
    }
  });
});
