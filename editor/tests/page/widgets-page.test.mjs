// @ts-check
// The widget kit in headless Chromium on its own page: texts stay text on every path, floating
// nodes stay inside the window, dialogs trap and return focus, arrow keys move through lists,
// grids, toolbars and tab lists, the kit's menus replace the platform's only where offered, and
// axe-core finds no serious or critical problem on the main widgets.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openRecordedPage, siteDir, startServer } from './support/harness.mjs';

const FIXTURES = path.join(siteDir(), '..', 'page-fixtures');
const PAYLOAD = '<img src=x onerror="window.__xss=(window.__xss||0)+1">';

/** @type {Awaited<ReturnType<typeof launchBrowser>>} */
let browser;
/** @type {Awaited<ReturnType<typeof startServer>>} */
let server;

before(async () => {
  if (!existsSync(path.join(FIXTURES, 'widgets', 'widgets.js'))) throw new Error(`${FIXTURES}/widgets is missing; run npm run build`);
  server = await startServer(FIXTURES);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** @type {import('playwright-core').Page | null} */
let previous = null;

/** @param {{ width: number, height: number }} [viewport] */
async function openWidgets(viewport = { width: 1280, height: 800 }) {
  await previous?.close();
  const recorded = await openRecordedPage(browser.context);
  previous = recorded.page;
  await recorded.page.setViewportSize(viewport);
  await recorded.page.goto(`${server.origin}/widgets/index.html`);
  await recorded.page.locator('html[data-fixture="ready"]').waitFor({ state: 'attached', timeout: 10000 });
  return recorded;
}

/** @param {import('playwright-core').Page} page */
const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e ? e.id || e.getAttribute('aria-label') || e.getAttribute('data-ribbon-tab') || (e.textContent ?? '').trim() : '';
  });

/** @param {import('playwright-core').Page} page */
const fixtureLog = (page) => page.evaluate(() => /** @type {any} */ (window).__fixture.log.slice());

describe('widget kit page', () => {
  test('texts reach every widget as text, never as markup', async () => {
    const { page, errors, violations } = await openWidgets();
    await page.evaluate((text) => /** @type {any} */ (window).__fixture.renderAll(text), PAYLOAD);
    await page.waitForFunction(() => document.getElementById('tavro-a11y-live-region')?.textContent !== '');
    const result = await page.evaluate((text) => ({
      images: document.querySelectorAll('img').length,
      ran: /** @type {any} */ (window).__xss ?? 0,
      title: document.title,
      shown: [...document.querySelectorAll('body *')].filter((e) => [...e.childNodes].some((n) => n.nodeType === 3 && (n.textContent ?? '').includes(text))).length,
      attributes: [...document.querySelectorAll('[aria-label], [title], [placeholder]')].filter((e) =>
        [e.getAttribute('aria-label'), e.getAttribute('title'), e.getAttribute('placeholder')].some((v) => (v ?? '').includes(text)),
      ).length,
      liveRegion: document.getElementById('tavro-a11y-live-region')?.textContent ?? '',
      localized: [document.querySelector('[data-ribbon-tab="insert"]')?.textContent, document.querySelector('[data-ribbon-tab="insert"]')?.getAttribute('title'), document.getElementById('area-text')?.getAttribute('placeholder')],
    }), PAYLOAD);
    assert.equal(result.images, 0, 'no element was made from the text');
    assert.equal(result.ran, 0);
    assert.ok(result.shown >= 20, `the text is visible in ${result.shown} places`);
    assert.ok(result.attributes >= 5, `the text is an attribute value in ${result.attributes} places`);
    assert.ok(result.title.startsWith(`• ${PAYLOAD}`));
    assert.equal(result.liveRegion, PAYLOAD);
    assert.deepEqual(result.localized, [PAYLOAD, PAYLOAD, PAYLOAD], 'texts from a loaded file');
    assert.deepEqual(await violations(), []);
    assert.deepEqual(errors, []);
  });

  test('popovers, pickers and menus stay 8 px inside the window near its edges', async () => {
    const { page } = await openWidgets({ width: 640, height: 480 });
    const corners = [
      { left: 600, top: 440 },
      { left: 2, top: 440 },
      { left: 600, top: 2 },
      { left: 2, top: 2 },
    ];
    for (const corner of corners) {
      const rect = await page.evaluate(({ left, top }) => {
        const anchor = /** @type {HTMLElement} */ (document.getElementById('anchor'));
        Object.assign(anchor.style, { left: `${left}px`, top: `${top}px`, bottom: 'auto' });
        const popover = /** @type {HTMLElement} */ (document.getElementById('popover'));
        const ui = /** @type {any} */ (window).TavroUI;
        ui.openPopover(popover, { anchor, placement: 'bottom-start' });
        const r = popover.getBoundingClientRect();
        ui.closePopover(popover);
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
      }, corner);
      assert.ok(rect.width > 100, 'measured with its content');
      assert.ok(rect.left >= 8 && rect.top >= 8 && rect.right <= 632 && rect.bottom <= 472, `${JSON.stringify(corner)} → ${JSON.stringify(rect)}`);
    }
    const corner = await page.evaluate(() => {
      const anchor = /** @type {HTMLElement} */ (document.getElementById('anchor'));
      Object.assign(anchor.style, { left: '610px', top: '450px', bottom: 'auto' });
      const ui = /** @type {any} */ (window).TavroUI;
      const node = ui.openSymbolPicker(anchor, {});
      const r = node.getBoundingClientRect();
      return { right: r.right, bottom: r.bottom, gapRight: 640 - r.right, gapBottom: 480 - r.bottom };
    });
    assert.equal(Math.round(corner.gapRight), 8, 'a picker at the bottom-right corner is shifted to 8 px from the right');
    assert.equal(Math.round(corner.gapBottom), 8, 'and 8 px from the bottom');
    await page.keyboard.press('Escape');
    await page.mouse.click(630, 470, { button: 'right' });
    const menu = await page.evaluate(() => {
      const ui = /** @type {any} */ (window).TavroUI;
      const cellMenu = /** @type {HTMLElement} */ (document.getElementById('cell-menu'));
      ui.openContextMenu(cellMenu, { x: 630, y: 470 });
      const r = cellMenu.getBoundingClientRect();
      return { right: r.right, bottom: r.bottom };
    });
    assert.ok(menu.right <= 632 && menu.bottom <= 472, JSON.stringify(menu));
  });

  test('dialogs trap Tab and give focus back; Escape cancels', async () => {
    const { page } = await openWidgets();
    await page.focus('#open-dialog');
    await page.keyboard.press('Enter');
    await page.locator('.tavro-ui-dialog').waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('.tavro-ui-dialog'));
    assert.equal(await page.evaluate(() => /** @type {HTMLInputElement} */ (document.activeElement).value), 'Sheet1', 'the first field has focus');
    const seen = [];
    for (let i = 0; i < 7; i += 1) {
      await page.keyboard.press('Tab');
      seen.push(await page.evaluate(() => [document.activeElement?.closest('.tavro-ui-dialog') !== null, document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent ?? '']));
    }
    assert.ok(seen.every(([inside]) => inside), `focus stayed inside: ${JSON.stringify(seen)}`);
    // Field, check box, Cancel, Apply, then around to the close button and the field again.
    assert.deepEqual(seen.slice(0, 4).map(([, name]) => name), ['', 'Cancel', 'Apply', 'Close']);
    await page.focus('.tavro-ui-dialog-close');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Apply', 'Shift+Tab wraps from the first to the last');
    await page.mouse.click(5, 790);
    await page.locator('.tavro-ui-dialog').waitFor({ state: 'detached' });
    assert.equal(await focused(page), 'open-dialog', 'backdrop click cancels and focus returns');
    await page.keyboard.press('Enter');
    await page.locator('.tavro-ui-dialog').waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.tavro-ui-dialog').waitFor({ state: 'detached' });
    assert.equal(await focused(page), 'open-dialog');
    assert.deepEqual(await fixtureLog(page), ['dialog:cancel', 'dialog:cancel']);
    await page.click('#open-properties');
    await page.locator('.tavro-ui-properties-dialog').waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('name') === 'title');
    // A picker opened from the dialog takes focus; closing it hands focus back to the dialog.
    await page.evaluate(() => /** @type {any} */ (window).TavroUI.openSelectPicker(document.querySelector('select[name="kind"]')));
    await page.locator('.tavro-ui-select-picker').waitFor();
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'A');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('name')), 'kind');
    await page.fill('input[name="size"]', '14');
    await page.click('.tavro-ui-font-visibility-row:has-text("Caveat") input');
    await page.click('.tavro-ui-properties-dialog .tavro-ui-button-primary');
    await page.locator('.tavro-ui-properties-dialog').waitFor({ state: 'detached' });
    assert.deepEqual(await fixtureLog(page), ['dialog:cancel', 'dialog:cancel', 'properties:{"title":"Marks","size":14,"kind":"A","notes":"","fonts":["Caveat"]}']);
    assert.equal(await focused(page), 'open-properties');
  });

  test('side panels: one at a time, Escape cancels', async () => {
    const { page } = await openWidgets();
    await page.click('#open-panel');
    await page.click('#open-panel');
    assert.equal(await page.locator('.tavro-ui-side-panel').count(), 1);
    assert.ok(await page.evaluate(() => document.body.classList.contains('tavro-ui-side-panel-open')));
    await page.focus('.tavro-ui-side-panel input');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.tavro-ui-side-panel').count(), 0);
    assert.deepEqual(await fixtureLog(page), ['panel:cancel', 'panel:cancel']);
  });

  test('arrow keys in toolbars and tab lists', async () => {
    const { page } = await openWidgets();
    await page.focus('#group-clipboard [data-command="paste"]');
    const toolbar = [];
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowLeft', 'End', 'Home', 'ArrowLeft']) {
      await page.keyboard.press(key);
      toolbar.push(await page.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).dataset['command']));
    }
    // The disabled Format Painter is skipped; moves wrap at both ends.
    assert.deepEqual(toolbar, ['cut', 'copy', 'borders', 'paste', 'borders', 'borders', 'paste', 'borders']);
    const tabStops = await page.evaluate(() => [...document.querySelectorAll('#group-clipboard button')].filter((b) => /** @type {HTMLElement} */ (b).tabIndex === 0).length);
    assert.equal(tabStops, 1, 'one item of a toolbar is in the tab order');
    assert.equal(await page.getAttribute('#group-font', 'aria-label'), 'Character');
    assert.equal(await page.getAttribute('#group-font', 'data-ribbon-group-key'), 'font');

    await page.focus('[data-ribbon-tab="home"]');
    const tabs = [];
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowLeft', 'Control+PageDown', 'End', 'Home']) {
      await page.keyboard.press(key);
      tabs.push(
        await page.evaluate(() => {
          const tab = /** @type {HTMLElement} */ (document.activeElement);
          const panel = document.getElementById(tab.getAttribute('aria-controls') ?? '');
          return `${tab.dataset['ribbonTab']}:${tab.getAttribute('aria-selected')}:${panel ? !panel.hidden : 'none'}`;
        }),
      );
    }
    assert.deepEqual(tabs, ['insert:true:true', 'review:true:true', 'home:true:true', 'review:true:true', 'home:true:true', 'review:true:true', 'home:true:true']);
    assert.equal(await page.getAttribute('[data-ribbon-tab="insert"]', 'id'), 'tavro-ribbon-tab-insert-1');

    // A contextual tab shows up, is activated, and falls back to Home when it goes.
    await page.evaluate(() => {
      const ui = /** @type {any} */ (window).TavroUI;
      const controller = ui.createContextualRibbonController({ root: document.getElementById('ribbon') });
      /** @type {any} */ (window).__contextual = controller;
      controller.sync({ picture: true }, 'picture');
    });
    assert.equal(await page.getAttribute('[data-ribbon-tab="picture"]', 'aria-selected'), 'true');
    await page.evaluate(() => /** @type {any} */ (window).__contextual.sync({}));
    assert.equal(await page.getAttribute('[data-ribbon-tab="home"]', 'aria-selected'), 'true');
    assert.equal(await page.isVisible('[data-ribbon-tab="picture"]'), false);
  });

  test('arrow keys, Home/End and type-ahead in lists; choosing from the select picker', async () => {
    const { page } = await openWidgets();
    await page.focus('#colour-list [role="option"]');
    const moves = [];
    for (const key of ['ArrowDown', 'ArrowDown', 'End', 'ArrowDown', 'ArrowUp', 'b', 'b', 'b', 'Home']) {
      await page.keyboard.press(key);
      moves.push(await page.evaluate(() => document.activeElement?.textContent));
      if (key === 'b') await page.waitForTimeout(750);
    }
    assert.deepEqual(moves, ['Green', 'Blue', 'Brown', 'Red', 'Brown', 'Blue', 'Black', 'Brown', 'Red']);
    await page.keyboard.type('bl', { delay: 50 });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Blue', 'typed letters form a prefix');
    await page.keyboard.press('Enter');
    assert.deepEqual(await fixtureLog(page), ['colour:Blue']);

    await page.click('#open-select');
    await page.locator('.tavro-ui-select-picker').waitFor();
    assert.deepEqual(
      await page.evaluate(() => [document.activeElement?.textContent, document.activeElement?.getAttribute('aria-selected'), document.activeElement?.querySelector('svg') !== null]),
      ['A4', 'true', true],
      'the current value is marked, checked and focused',
    );
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#paper'), 'a3');
    assert.equal(await page.locator('.tavro-ui-select-picker').count(), 0);
    assert.equal(await focused(page), 'paper');
  });

  test('arrow keys in grids: symbols and table sizes', async () => {
    const { page } = await openWidgets();
    await page.click('#symbol-button');
    await page.locator('.tavro-ui-symbol-picker').waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-symbol') === '©');
    const cells = [];
    for (const key of ['ArrowRight', 'ArrowDown', 'ArrowUp', 'ArrowUp', 'ArrowLeft', 'Home', 'ArrowLeft', 'End']) {
      await page.keyboard.press(key);
      cells.push(await page.evaluate(() => document.activeElement?.getAttribute('data-symbol')));
    }
    // 8 columns: ® then ≤ below it, back up, wrap to the bottom of the column, wrap left along the row.
    assert.deepEqual(cells, ['®', '≤', '®', '”', '“', '©', '≠', '¶']);
    await page.keyboard.press('Enter');
    assert.deepEqual((await fixtureLog(page)).slice(-1), ['symbol:¶']);
    assert.equal(await page.locator('.tavro-ui-symbol-picker').count(), 0);

    await page.click('#table-button');
    await page.locator('.tavro-ui-table-size-picker').waitFor();
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft']) await page.keyboard.press(key);
    assert.equal(await page.textContent('.tavro-ui-table-size-status'), '1 × 2');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.deepEqual((await fixtureLog(page)).slice(-1), ['table:3x2']);
    await page.click('#table-button');
    await page.hover('.tavro-ui-table-size-cell[data-row="3"][data-col="4"]');
    assert.equal(await page.textContent('.tavro-ui-table-size-status'), '5 × 4');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.tavro-ui-table-size-picker').count(), 0);
    assert.equal(await focused(page), 'table-button', 'focus returns to the trigger');
  });

  test('the kit replaces the context menu only where it offers one', async () => {
    const { page } = await openWidgets();
    await page.evaluate(() => {
      /** @type {any} */ (window).__menus = [];
      window.addEventListener('contextmenu', (event) => /** @type {any} */ (window).__menus.push(`${/** @type {Element} */ (event.target).id}:${event.defaultPrevented}`));
    });
    await page.click('#kit-area', { button: 'right', position: { x: 20, y: 50 } });
    assert.equal(await page.isVisible('#cell-menu'), true);
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Cut');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Copy');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#cell-menu'), false);
    await page.click('#area-text', { button: 'right' });
    await page.click('#plain-area', { button: 'right' });
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__menus), ['kit-area:true', 'area-text:false', 'plain-area:false']);
  });

  test('ribbon menus, font sizes, live inputs and overflow', async () => {
    const { page } = await openWidgets();
    await page.click('[data-command="borders"]');
    assert.equal(await page.getAttribute('[data-command="borders"]', 'aria-expanded'), 'true');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual((await fixtureLog(page)).slice(-2), ['command:borders', 'border:outside']);
    assert.equal(await page.getAttribute('[data-command="borders"]', 'aria-expanded'), 'false');

    await page.evaluate(() => {
      const input = /** @type {HTMLInputElement} */ (document.querySelector('[data-ribbon-font-size]'));
      /** @type {any} */ (window).__changes = [];
      input.addEventListener('change', () => /** @type {any} */ (window).__changes.push(input.value));
    });
    await page.fill('[data-ribbon-font-size]', '300');
    await page.focus('[data-ribbon-font-size]');
    await page.keyboard.press('Tab');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__changes), ['240'], 'one change per value, clamped to 240');
    await page.focus('[data-ribbon-font-size]');
    await page.keyboard.press('Alt+ArrowDown');
    await page.locator('.tavro-ui-font-size-list').waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('[data-ribbon-font-size]'), '9');

    await page.setViewportSize({ width: 520, height: 700 });
    await page.waitForFunction(() => !(/** @type {HTMLElement} */ (document.querySelector('[data-ribbon-panel="home"] .tavro-ribbon-overflow-button')).hidden));
    const hidden = await page.evaluate(() => [...document.querySelectorAll('[data-ribbon-panel="home"] [data-ribbon-overflow="true"]')].map((g) => g.id));
    assert.ok(hidden.includes('group-insert'), `the last groups go to the overflow menu: ${hidden}`);
    await page.click('[data-ribbon-panel="home"] .tavro-ribbon-overflow-button');
    await page.locator('.tavro-ribbon-overflow-menu [role="menuitem"]:has-text("Symbol")').click();
    await page.locator('.tavro-ui-symbol-picker').waitFor();
    assert.deepEqual((await fixtureLog(page)).slice(-1), ['command:symbol']);
  });

  test('colour menu: swatches, recent colours, hexadecimal entry and extras', async () => {
    const { page } = await openWidgets();
    await page.evaluate(() => {
      const input = /** @type {HTMLInputElement} */ (document.getElementById('text-color'));
      /** @type {any} */ (window).__colour = [];
      for (const type of ['input', 'change', 'tavro:color-extra']) input.addEventListener(type, (e) => /** @type {any} */ (window).__colour.push(`${type}:${input.value}:${/** @type {any} */ (e).detail?.kind ?? ''}`));
    });
    const swatch = '#text-color + .tavro-ui-color-swatch-button';
    await page.click(swatch);
    await page.click('.tavro-ui-standard-colors [aria-label="#0070c0"]');
    assert.equal(await page.inputValue('#text-color'), '#0070c0');
    await page.click(swatch);
    await page.click('.tavro-ui-standard-colors [aria-label="#0070c0"]');
    await page.click(swatch);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.tavro-ui-recent-colors [role="option"]')].map((o) => o.getAttribute('aria-label'))), ['#0070c0'], 'chosen twice, kept once');
    await page.click('.tavro-ui-more-colors');
    await page.fill('.tavro-ui-hex', '#12');
    assert.equal(await page.getAttribute('.tavro-ui-hex', 'aria-invalid'), 'true');
    await page.fill('.tavro-ui-hex', '#abc');
    await page.press('.tavro-ui-hex', 'Enter');
    assert.equal(await page.inputValue('#text-color'), '#aabbcc');
    assert.equal(await page.locator('.tavro-ui-color-menu').count(), 0);
    await page.click(swatch);
    await page.click('.tavro-ui-color-gradient');
    const events = await page.evaluate(() => /** @type {any} */ (window).__colour);
    assert.deepEqual(events.slice(-1), ['tavro:color-extra:#aabbcc:gradient']);
    assert.ok(events.includes('change:#0070c0:'));
    assert.equal(await page.getAttribute(swatch, 'aria-label'), 'Text colour: #aabbcc');
  });

  test('apply waits for its handler and a refusal keeps the dialog open', async () => {
    const { page } = await openWidgets();
    const states = await page.evaluate(async () => {
      const ui = /** @type {any} */ (window).TavroUI;
      /** @type {(value: unknown) => void} */
      let release = () => undefined;
      let answer = false;
      const dialog = ui.createDialog({ title: 'Check', onApply: () => new Promise((resolve) => (release = () => resolve(answer))) });
      const frame = () => new Promise((resolve) => setTimeout(resolve, 20));
      dialog.applyButton.click();
      await frame();
      const whileRunning = [dialog.applyButton.disabled, dialog.open];
      release(false);
      await frame();
      const refused = [dialog.applyButton.disabled, dialog.open];
      answer = true;
      dialog.applyButton.click();
      await frame();
      release(true);
      await frame();
      return { whileRunning, refused, after: [dialog.open, document.querySelectorAll('.tavro-ui-dialog').length] };
    });
    assert.deepEqual(states, { whileRunning: [true, true], refused: [false, true], after: [false, 0] });
  });

  test('gradient stops move by keyboard; object controls report their kind', async () => {
    const { page } = await openWidgets();
    const handle = '.tavro-ui-gradient-handle';
    await page.locator(handle).nth(1).focus();
    const offsets = [];
    for (const key of ['ArrowRight', 'PageDown', 'Home', 'End', 'ArrowLeft']) {
      await page.keyboard.press(key);
      offsets.push(await page.evaluate(() => document.activeElement?.getAttribute('aria-valuenow')));
    }
    assert.deepEqual(offsets, ['61', '56', '1', '99', '98']);
    await page.locator(handle).first().focus();
    await page.keyboard.press('Delete');
    assert.equal(await page.locator(handle).count(), 3, 'end stops cannot be removed');
    await page.locator(handle).nth(1).focus();
    await page.keyboard.press('Delete');
    assert.equal(await page.locator(handle).count(), 2);
    await page.click('.tavro-ui-gradient-editor button:has-text("Save gradient")');
    assert.equal(await page.locator('.tavro-ui-gradient-preset').count(), 1);
    await page.fill('[data-object-control="line-width"]', '2.5');
    await page.selectOption('[data-object-control="line-style"]', 'dashed');
    const log = await fixtureLog(page);
    assert.deepEqual(log.filter((/** @type {string} */ e) => e.startsWith('gradient:')), ['gradient:offset-keyboard', 'gradient:offset-keyboard', 'gradient:offset-keyboard', 'gradient:offset-keyboard', 'gradient:offset-keyboard', 'gradient:remove-stop-keyboard']);
    assert.ok(log.includes('object:line-width=2.5') && log.includes('object:line-style=dashed'), JSON.stringify(log));
  });

  test('the canvas grid stand-in announces each new cell once', async () => {
    const { page } = await openWidgets();
    const spoken = await page.evaluate(async () => {
      const grid = /** @type {any} */ (window).__fixture.grid;
      const region = document.getElementById('tavro-a11y-live-region') ?? /** @type {any} */ (window).TavroAccessibility.ensureLiveRegion();
      /** @type {string[]} */
      const heard = [];
      new MutationObserver(() => {
        if (region.textContent) heard.push(region.textContent);
      }).observe(region, { childList: true, characterData: true, subtree: true });
      /** @type {HTMLElement} */ (document.getElementById('virtual-grid')).focus();
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      for (const [row, col, label] of [[1, 1, 'B2 12'], [1, 1, 'B2 12'], [2, 1, 'B3 empty']]) {
        grid.update({ row, col, label });
        await frame();
      }
      const host = /** @type {HTMLElement} */ (document.getElementById('virtual-grid'));
      const proxy = /** @type {HTMLElement} */ (document.getElementById('virtual-grid-active-cell'));
      return { heard, role: host.getAttribute('role'), rows: host.getAttribute('aria-rowcount'), active: host.getAttribute('aria-activedescendant'), row: proxy.getAttribute('aria-rowindex'), col: proxy.getAttribute('aria-colindex') };
    });
    assert.deepEqual(spoken, { heard: ['B2 12', 'B3 empty'], role: 'grid', rows: '1048576', active: 'virtual-grid-active-cell', row: '3', col: '2' });
  });

  test('the text loader reads over the page origin and reports a missing file', async () => {
    const { page, violations } = await openWidgets();
    const result = await page.evaluate(async () => {
      const i18n = /** @type {any} */ (window).TavroOfficeI18n;
      /** @type {string[]} */
      const events = [];
      document.addEventListener('tavro:locale-changed', (e) => events.push(/** @type {CustomEvent} */ (e).detail.locale));
      const loader = i18n.createLoader('texts/');
      const outcome = await loader.load('hr-HR');
      return { failures: outcome.failures.map((/** @type {any} */ f) => `${new URL(f.url).pathname} ${f.reason}`), fixture: loader.t('fixtureText'), lang: document.documentElement.lang, events };
    });
    assert.deepEqual(result, { failures: ['/widgets/texts/hr.json HTTP 404'], fixture: 'Insert', lang: 'hr', events: ['hr'] });
    assert.deepEqual(await violations(), []);
  });

  test('axe-core finds no serious or critical violations on the main widgets', async () => {
    const { page } = await openWidgets();
    await page.addScriptTag({ url: `${server.origin}/widgets/axe.min.js` });
    /** @param {string} state */
    const audit = async (state) => {
      const found = await page.evaluate(async () => {
        const axe = /** @type {any} */ (window).axe;
        const result = await axe.run(document, { resultTypes: ['violations'] });
        return result.violations.map((/** @type {any} */ v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((/** @type {any} */ n) => n.target.join(' ')).slice(0, 3) }));
      });
      const bad = found.filter((/** @type {{ impact: string }} */ v) => v.impact === 'serious' || v.impact === 'critical');
      assert.deepEqual(bad, [], `${state}: ${JSON.stringify(bad)}`);
      return found.length;
    };
    await audit('page');
    const states = [
      ['#open-dialog', '.tavro-ui-dialog'],
      ['#open-properties', '.tavro-ui-properties-dialog'],
      ['#text-color + .tavro-ui-color-swatch-button', '.tavro-ui-color-menu'],
      ['#font-family', '.tavro-ui-font-picker'],
      ['#symbol-button', '.tavro-ui-symbol-picker'],
      ['#table-button', '.tavro-ui-table-size-picker'],
      ['#find-button', '.tavro-ui-search-dialog'],
      ['#open-panel', '.tavro-ui-side-panel'],
    ];
    mkdirSync(path.join(FIXTURES, 'screenshots'), { recursive: true });
    for (const [opener, widget] of states) {
      await page.click(opener ?? '');
      await page.locator(widget ?? '').first().waitFor();
      await audit(widget ?? '');
      await page.screenshot({ path: path.join(FIXTURES, 'screenshots', `${(widget ?? '').replace(/[^a-z-]/g, '')}.png`) });
      await page.keyboard.press('Escape');
      await page.locator(widget ?? '').first().waitFor({ state: 'detached' });
    }
    await page.evaluate(() => document.querySelector('[data-ribbon-tab="review"]')?.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    await page.click('#audit-button');
    await page.locator('.tavro-a11y-report').waitFor();
    await audit('report');
    const messages = await page.locator('.tavro-a11y-issue').allTextContents();
    assert.deepEqual(messages, [
      'WarningsSales: add alternative text/description or mark the object decorative.',
      'Warningsimage: add alternative text/description or mark the object decorative.',
    ]);
  });
});
