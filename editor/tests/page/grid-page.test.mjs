// @ts-check
// The grid in headless Chromium, driven with the keyboard and the mouse like a person: typing
// values and formulas, moving around, picking references, the formula bar, merged cells, frozen
// panes, links, the stand-in for assistive technology, and one picture against its reference.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import pixelmatch from 'pixelmatch';
import { PNG } from 'pngjs';
import { cell, COL, frame, gridSession, ROW } from './support/grid-session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { openGrid } = gridSession();

/** The name box's text once a paint has shown the expected one (it follows the selection by frame). */
async function nameBoxSoon(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ expected) {
  const input = page.locator('.name-box');
  for (let i = 0; i < 60 && (await input.inputValue()) !== expected; i++) await frame(page);
  return input.inputValue();
}

/** The centre of a cell on a sheet of default sizes, from the canvas origin. */
function centre(/** @type {{x: number, y: number}} */ box, /** @type {number} */ row, /** @type {number} */ col) {
  return { x: box.x + col * COL + COL / 2, y: box.y + row * ROW + ROW / 2 };
}

/** @param {import('playwright-core').Page} page */
function state(page) {
  return page.evaluate(() => {
    const w = /** @type {any} */ (window);
    const s = w.TavroSheetsApp.selection();
    return {
      active: `${s.active.row}:${s.active.col}`,
      range: s.range,
      extra: (s.extra ?? []).length,
      history: w.TavroSheetsApp.historyCounts().undo,
      focus: document.activeElement?.className ?? '',
    };
  });
}

/** @param {import('playwright-core').Page} page @param {string[]} keys */
async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

describe('typing into the grid', () => {
  test('values and formulas typed with the keyboard are stored, calculated and announced', async () => {
    const { page, errors } = await openGrid();
    await page.keyboard.type('12');
    await page.keyboard.press('Enter');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.type('=A1+A2');
    await page.keyboard.press('Enter');
    assert.deepEqual(await cell(page, 2, 0), { cell: { f: '=A1+A2' }, value: 42 });
    assert.equal((await state(page)).active, '3:0');
    assert.equal((await state(page)).history, 3);
    await page.keyboard.press('ArrowUp');
    await frame(page);
    const label = await page.locator('.grid-focus').getAttribute('aria-label');
    assert.equal(label, 'Cell A3. Formula =A1+A2. Result 42');
    assert.equal(await page.locator('.grid-live').textContent(), 'Cell A3. Formula =A1+A2. Result 42');
    assert.equal(await page.locator('.formula-input textarea').inputValue(), '=A1+A2');
    assert.equal(await nameBoxSoon(page, 'A3'), 'A3');
    assert.deepEqual(errors, []);
  });

  test('Escape cancels, F2 keeps the text, the same text again records nothing, Delete clears', async () => {
    const { page } = await openGrid();
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.type('99');
    assert.equal(await page.locator('.cell-editor').isVisible(), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.cell-editor').isVisible(), false);
    assert.deepEqual((await cell(page, 0, 0)).value, 7);
    await page.keyboard.press('F2');
    await page.keyboard.type('5');
    await page.keyboard.press('Tab');
    assert.deepEqual((await cell(page, 0, 0)).value, 75);
    assert.equal((await state(page)).active, '0:1');
    await page.keyboard.press('ArrowLeft');
    const before = (await state(page)).history;
    await page.keyboard.press('F2');
    await page.keyboard.press('Enter');
    assert.equal((await state(page)).history, before);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Delete');
    assert.equal((await cell(page, 0, 0)).cell, null);
  });

  test('Alt+Enter puts a line break into the text; Shift+Enter commits and moves up', async () => {
    const { page } = await openGrid();
    await press(page, ['ArrowDown', 'ArrowDown']);
    await page.keyboard.type('one');
    await page.keyboard.press('Alt+Enter');
    await page.keyboard.type('two');
    await page.keyboard.press('Shift+Enter');
    assert.equal((await cell(page, 2, 0)).value, 'one\ntwo');
    assert.equal((await state(page)).active, '1:0');
  });

  test('Enter after a run of Tab entries goes to the row below the run\'s first column', async () => {
    const { page } = await openGrid();
    await press(page, ['ArrowRight']);
    for (const [name, price] of [['Pen', '1.5'], ['Book', '2.25']]) {
      await page.keyboard.type(String(name));
      await page.keyboard.press('Tab');
      await page.keyboard.type(String(price));
      await page.keyboard.press('Enter');
    }
    assert.equal((await cell(page, 1, 2)).value, 2.25);
    assert.equal((await state(page)).active, '2:1');
    // A move between the Tab and the Enter ends the run: Enter then goes straight down.
    await page.keyboard.type('x');
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.type('y');
    await page.keyboard.press('Enter');
    assert.equal((await state(page)).active, '3:3');
  });

  test('a cell text that looks like markup stays text in the grid, the bar and the editor', async () => {
    const { page, errors } = await openGrid();
    const text = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('F2');
    await frame(page);
    const seen = await page.evaluate(() => ({
      images: document.querySelectorAll('img, b').length,
      pwned: /** @type {any} */ (window).__pwned ?? 0,
      mirror: document.querySelector('.formula-input .field-mirror')?.textContent,
    }));
    assert.deepEqual(seen, { images: 0, pwned: 0, mirror: text });
    assert.equal((await cell(page, 0, 0)).value, text);
    assert.deepEqual(errors, []);
  });
});

describe('moving around', () => {
  const data = {
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [
          ...Array.from({ length: 5 }, (_, r) => [r, 0, { v: r + 1 }]),
          [0, 2, { v: 'x' }],
          [40, 3, { v: 'far' }],
        ],
      },
    ],
  };
  const cases = [
    { name: 'Ctrl+Down to the end of a block', keys: ['Control+ArrowDown'], active: '4:0' },
    { name: 'Ctrl+Right to the next filled cell', keys: ['Control+ArrowRight'], active: '0:2' },
    { name: 'Ctrl+End to the end of the used range', keys: ['Control+End'], active: '40:3' },
    { name: 'Ctrl+End then Ctrl+Home back to A1', keys: ['Control+End', 'Control+Home'], active: '0:0' },
    { name: 'Home goes to the row start', keys: ['ArrowDown', 'ArrowRight', 'ArrowRight', 'Home'], active: '1:0' },
    { name: 'Tab right, Shift+Tab left, Enter down', keys: ['Tab', 'Tab', 'Shift+Tab', 'Enter'], active: '1:1' },
    { name: 'Shift+arrows extend from the anchor', keys: ['Shift+ArrowDown', 'Shift+ArrowDown', 'Shift+ArrowRight'], active: '0:0', range: [0, 2, 0, 1] },
    { name: 'Shift+Ctrl+Down extends to the block end', keys: ['Shift+Control+ArrowDown'], active: '0:0', range: [0, 4, 0, 0] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page } = await openGrid(data);
      await press(page, c.keys);
      const s = await state(page);
      assert.equal(s.active, c.active);
      if (c.range) assert.deepEqual(s.range, { minRow: c.range[0], maxRow: c.range[1], minCol: c.range[2], maxCol: c.range[3] });
    });
  }

  test('Page Down moves by the rows that fit in the view and scrolls with them', async () => {
    const { page } = await openGrid();
    const height = await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).clientHeight);
    const rows = Math.max(1, Math.floor(height / ROW));
    await page.keyboard.press('PageDown');
    assert.equal((await state(page)).active, `${rows}:0`);
    const scrolled = await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop);
    assert.ok(scrolled > 0);
    await page.keyboard.press('PageUp');
    assert.equal((await state(page)).active, '0:0');
  });

  test('click, Shift+click, drag, Ctrl+click and header clicks select with the mouse', async () => {
    const { page, box } = await openGrid();
    const b2 = centre(box, 1, 1);
    await page.mouse.click(b2.x, b2.y);
    assert.equal((await state(page)).active, '1:1');
    const d4 = centre(box, 3, 3);
    await page.keyboard.down('Shift');
    await page.mouse.click(d4.x, d4.y);
    await page.keyboard.up('Shift');
    assert.deepEqual((await state(page)).range, { minRow: 1, maxRow: 3, minCol: 1, maxCol: 3 });
    await page.mouse.move(centre(box, 5, 0).x, centre(box, 5, 0).y);
    await page.mouse.down();
    await page.mouse.move(centre(box, 7, 2).x, centre(box, 7, 2).y, { steps: 4 });
    await page.mouse.up();
    let s = await state(page);
    assert.equal(s.active, '5:0');
    assert.deepEqual(s.range, { minRow: 5, maxRow: 7, minCol: 0, maxCol: 2 });
    await page.keyboard.down('Control');
    await page.mouse.click(centre(box, 10, 4).x, centre(box, 10, 4).y);
    await page.keyboard.up('Control');
    s = await state(page);
    assert.equal(s.extra, 1);
    assert.equal(s.active, '10:4');
    // The column header of C, then the row header of row 4.
    await page.mouse.click(box.x + 2 * COL + 10, box.y - 12);
    s = await state(page);
    assert.deepEqual([s.range.minCol, s.range.maxCol, s.range.minRow, s.range.maxRow], [2, 2, 0, 1048575]);
    assert.equal(await nameBoxSoon(page, 'C:C'), 'C:C');
    await page.mouse.click(box.x - 20, box.y + 3 * ROW + ROW / 2);
    s = await state(page);
    assert.deepEqual([s.range.minRow, s.range.maxRow, s.range.minCol, s.range.maxCol], [3, 3, 0, 16383]);
    await page.locator('.grid-corner').click();
    assert.equal(await nameBoxSoon(page, 'All cells'), 'All cells');
  });

  test('the scroll track of an empty sheet is the view; a value in A1 grows it to 31 rows and 11 columns', async () => {
    const { page } = await openGrid();
    const track = () =>
      page.evaluate(() => {
        const scroller = /** @type {HTMLElement} */ (document.querySelector('.grid-scroll'));
        return { w: scroller.scrollWidth, h: scroller.scrollHeight, cw: scroller.clientWidth, ch: scroller.clientHeight };
      });
    let t = await track();
    assert.deepEqual([t.w, t.h], [t.cw, t.ch]);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    t = await track();
    assert.deepEqual([t.w, t.h], [Math.max(t.cw, 11 * COL), Math.max(t.ch, 31 * ROW)]);
  });

  test('the name box goes to a typed reference and refuses nonsense', async () => {
    const { page } = await openGrid();
    await page.locator('.name-box').fill('C200');
    await page.locator('.name-box').press('Enter');
    assert.equal((await state(page)).active, '199:2');
    assert.equal((await state(page)).focus, 'grid-focus');
    await page.locator('.name-box').fill('not a ref');
    await page.locator('.name-box').press('Enter');
    assert.equal(await page.locator('#toast').textContent(), 'Invalid cell, range, or name.');
  });
});

describe('picking references with the mouse', () => {
  test('"=" then a drag from B3 to C5 leaves =B3:C5; the edit stays open until Enter', async () => {
    const { page, box } = await openGrid();
    await page.keyboard.type('=');
    await page.mouse.move(centre(box, 2, 1).x, centre(box, 2, 1).y);
    await page.mouse.down();
    await page.mouse.move(centre(box, 4, 2).x, centre(box, 4, 2).y, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.locator('.cell-editor textarea').inputValue(), '=B3:C5');
    assert.equal(await page.locator('.formula-input textarea').inputValue(), '=B3:C5');
    assert.equal((await state(page)).focus, 'field-input');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 0)).cell?.f, '=B3:C5');
  });

  test('=SUM( then a click on A2 leaves =SUM(A2, and the formula is completed by typing', async () => {
    const { page, box } = await openGrid();
    await page.keyboard.type('4');
    await page.keyboard.press('Enter');
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    await page.keyboard.type('=SUM(');
    await page.mouse.click(centre(box, 0, 0).x, centre(box, 0, 0).y);
    await page.keyboard.type(',');
    await page.mouse.click(centre(box, 1, 0).x, centre(box, 1, 0).y);
    await page.keyboard.type(')');
    assert.equal(await page.locator('.cell-editor textarea').inputValue(), '=SUM(A1,A2)');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 2, 0)).value, 9);
  });

  test('right after a reference a click ends the edit and selects the cell instead', async () => {
    const { page, box } = await openGrid();
    await page.keyboard.type('=B1');
    await page.mouse.click(centre(box, 3, 3).x, centre(box, 3, 3).y);
    assert.equal(await page.locator('.cell-editor').isVisible(), false);
    assert.equal((await cell(page, 0, 0)).cell?.f, '=B1');
    assert.equal((await state(page)).active, '3:3');
  });

  test('references are coloured in the editor and outlined on the grid while typing', async () => {
    const { page } = await openGrid();
    await page.keyboard.type('=A2+B3*A2');
    const colours = await page.evaluate(() =>
      [...document.querySelectorAll('.cell-editor .field-mirror span')].map((s) => [s.textContent, /** @type {HTMLElement} */ (s).style.color]),
    );
    assert.deepEqual(colours, [
      ['A2', 'rgb(38, 118, 220)'],
      ['B3', 'rgb(208, 77, 138)'],
      ['A2', 'rgb(38, 118, 220)'],
    ]);
  });
});

describe('the formula bar', () => {
  test('typing in the bar and Enter commits as "Formula bar edit" and returns to the grid', async () => {
    const { page, box } = await openGrid();
    await page.mouse.click(centre(box, 1, 1).x, centre(box, 1, 1).y);
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.__labels = [];
      w.addEventListener('tavro:activity-mutation', (/** @type {CustomEvent} */ e) => w.__labels.push(e.detail.label));
    });
    await page.locator('.formula-input textarea').click();
    await page.keyboard.type('=6*7');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 1, 1)).value, 42);
    const s = await state(page);
    assert.equal(s.focus, 'grid-focus');
    assert.equal(s.active, '1:1');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__labels), ['Formula bar edit']);
  });

  test('Escape in the bar restores its text and changes nothing', async () => {
    const { page } = await openGrid();
    await page.keyboard.type('abc');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    const bar = page.locator('.formula-input textarea');
    await bar.click();
    await page.keyboard.press('End');
    await page.keyboard.type('def');
    await page.keyboard.press('Escape');
    assert.equal(await bar.inputValue(), 'abc');
    assert.equal((await cell(page, 0, 0)).value, 'abc');
  });

  test('leaving the bar by clicking another cell commits to the cell the bar showed', async () => {
    const { page, box } = await openGrid();
    await page.mouse.click(centre(box, 2, 2).x, centre(box, 2, 2).y);
    await page.locator('.formula-input textarea').click();
    await page.keyboard.type('hello');
    await page.mouse.click(centre(box, 5, 0).x, centre(box, 5, 0).y);
    assert.equal((await cell(page, 2, 2)).value, 'hello');
    assert.equal((await cell(page, 5, 0)).cell, null);
    assert.equal((await state(page)).active, '5:0');
  });

  test('picking a reference works from the bar too', async () => {
    const { page, box } = await openGrid();
    await page.locator('.formula-input textarea').click();
    await page.keyboard.type('=10+');
    await page.mouse.click(centre(box, 2, 2).x, centre(box, 2, 2).y);
    assert.equal(await page.locator('.formula-input textarea').inputValue(), '=10+C3');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 0)).cell?.f, '=10+C3');
  });
});

const MERGED = {
  sheets: [
    {
      id: 's1',
      name: 'Sheet1',
      cells: [
        [0, 0, { v: 'Title', s: { align: 'center', bold: true } }],
        [3, 0, { v: 'Head' }],
        [3, 1, { v: 'Side' }],
        [20, 0, { v: 'r21' }],
      ],
      merges: [{ minRow: 0, maxRow: 1, minCol: 0, maxCol: 2 }],
      freeze: { rows: 4, cols: 1 },
    },
  ],
};

describe('merged cells and frozen panes', () => {
  test('a click inside a merge selects it all; typing goes to its top-left cell; arrows leave from its edge', async () => {
    const { page, box } = await openGrid(MERGED);
    await page.mouse.click(centre(box, 1, 2).x, centre(box, 1, 2).y);
    let s = await state(page);
    assert.equal(s.active, '0:0');
    assert.deepEqual(s.range, { minRow: 0, maxRow: 1, minCol: 0, maxCol: 2 });
    assert.equal(await nameBoxSoon(page, 'A1:C2'), 'A1:C2');
    await page.keyboard.type('New title');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 0)).value, 'New title');
    assert.equal((await state(page)).active, '2:0');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowRight');
    assert.equal((await state(page)).active, '0:3');
  });

  test('frozen rows and columns stay in place while the rest scrolls, and hits land on them', async () => {
    const { page, box } = await openGrid(MERGED);
    await page.mouse.move(centre(box, 10, 4).x, centre(box, 10, 4).y);
    for (let i = 0; i < 10; i++) await page.mouse.wheel(0, 100);
    await frame(page);
    const top = await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop);
    assert.ok(top > 0);
    assert.equal(top % ROW, 0, 'a wheel step scrolls by whole rows');
    // Row 4 (frozen) is still under the same pixels.
    await page.mouse.click(centre(box, 3, 1).x, centre(box, 3, 1).y);
    assert.equal((await state(page)).active, '3:1');
    // The first scrolled row below the frozen strip is row 5 plus the rows scrolled.
    await page.mouse.click(centre(box, 4, 1).x, centre(box, 4, 1).y);
    assert.equal((await state(page)).active, `${4 + top / ROW}:1`);
    // Moving up into the frozen strip scrolls nothing back.
    await page.keyboard.press('Control+Home');
    assert.equal((await state(page)).active, '0:0');
  });
});

describe('commit rules', () => {
  const validated = {
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [[0, 3, { f: '=SEQUENCE(3)' }]],
        dataValidations: [
          { id: 'v1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, type: 'whole', operator: 'between', formula1: '1', formula2: '10', errorStyle: 'stop', errorMessage: 'From 1 to 10.' },
          { id: 'v2', range: { minRow: 0, maxRow: 0, minCol: 1, maxCol: 1 }, type: 'whole', operator: 'between', formula1: '1', formula2: '10', errorStyle: 'warning' },
        ],
      },
    ],
  };

  test('a "stop" rule refuses with its alert; a "warning" rule shows it and stores the value', async () => {
    const { page } = await openGrid(validated);
    await page.keyboard.type('50');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 0)).cell, null);
    const card = page.locator('.tavro-notice-card');
    assert.equal(await card.getAttribute('data-kind'), 'stop');
    assert.equal(await card.locator('.tavro-notice-title').textContent(), 'Error alert');
    assert.equal(await card.locator('.tavro-notice-message').textContent(), 'From 1 to 10.');
    assert.equal((await state(page)).active, '0:0');
    await page.keyboard.type('7');
    await page.keyboard.press('Tab');
    assert.equal((await cell(page, 0, 0)).value, 7);
    await page.keyboard.type('50');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 1)).value, 50);
    assert.equal(await card.getAttribute('data-kind'), 'warning');
    assert.equal(await card.locator('.tavro-notice-message').textContent(), 'The value is not allowed by data validation.');
  });

  test('a cell inside a spilled array refuses editing; its anchor can be edited', async () => {
    const { page, box } = await openGrid(validated);
    await page.mouse.click(centre(box, 1, 3).x, centre(box, 1, 3).y);
    await frame(page);
    // The bar shows the spilled value of the empty cell.
    assert.equal(await page.locator('.formula-input textarea').inputValue(), '2');
    await page.keyboard.type('9');
    assert.equal(await page.locator('.cell-editor').isVisible(), false);
    assert.equal(await page.locator('#toast').textContent(), 'You cannot change part of a spill range. Edit the source formula.');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('F2');
    assert.equal(await page.locator('.cell-editor textarea').inputValue(), '=SEQUENCE(3)');
  });
});

describe('error help', () => {
  test('an error result offers its explanation in the formula bar; moving away closes it', async () => {
    const { page, box } = await openGrid();
    await page.keyboard.type('=1/0');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    await frame(page);
    const button = page.getByRole('button', { name: 'Explain error #DIV/0!' });
    await button.click();
    assert.equal(
      await page.locator('.error-help-popup').textContent(),
      '#DIV/0! — A formula divides by zero or by an empty cell. Check the denominator.',
    );
    await page.mouse.click(centre(box, 1, 0).x, centre(box, 1, 0).y);
    await frame(page);
    assert.equal(await page.locator('.error-help-popup').isVisible(), false);
    assert.equal(await button.isVisible(), false);
  });
});

describe('links', () => {
  const linked = {
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [
          [0, 0, { v: 'site', s: { link: 'https://example.org/page' } }],
          [1, 0, { v: 'bad', s: { link: 'javascript:window.__pwned=1' } }],
          [2, 0, { v: 'mail', s: { link: 'mailto:teacher@school.example' } }],
        ],
      },
    ],
  };

  test('Ctrl+click follows web and mail links and refuses any other', async () => {
    const { page, box } = await openGrid(linked);
    for (const row of [0, 1, 2]) {
      await page.keyboard.down('Control');
      await page.mouse.click(centre(box, row, 0).x, centre(box, row, 0).y);
      await page.keyboard.up('Control');
    }
    const opened = await page.evaluate(() => /** @type {any} */ (window).__opened);
    assert.deepEqual(opened, ['https://example.org/page', 'mailto:teacher@school.example']);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__pwned ?? 0), 0);
  });
});

describe('header edges', () => {
  test('dragging a column edge resizes it as one history entry; a tiny drag records nothing; undo restores', async () => {
    const { page, box } = await openGrid();
    const widths = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().colWidths);
    const edge = { x: box.x + 2 * COL - 1, y: box.y - 12 };
    await page.mouse.move(edge.x, edge.y);
    assert.equal(await page.locator('.grid-col-headers').evaluate((el) => /** @type {HTMLElement} */ (el).style.cursor), 'col-resize');
    await page.mouse.down();
    await page.mouse.move(edge.x + 50, edge.y, { steps: 5 });
    await page.mouse.up();
    assert.deepEqual(await widths(), [[1, 146]]);
    assert.equal((await state(page)).history, 1);
    // A click now lands in C where D used to start.
    await page.mouse.click(box.x + 3 * COL + 20, box.y + 5);
    assert.equal((await state(page)).active, '0:2');
    await page.mouse.move(box.x + 2 * COL + 49, edge.y);
    await page.mouse.down();
    await page.mouse.move(box.x + 2 * COL + 49.3, edge.y);
    await page.mouse.up();
    assert.equal((await state(page)).history, 1);
    await page.keyboard.press('Control+z');
    assert.deepEqual(await widths(), []);
    await page.mouse.click(box.x + 3 * COL + 20, box.y + 5);
    assert.equal((await state(page)).active, '0:3');
  });

  test('row heights are limited to 16..546', async () => {
    const { page, box } = await openGrid();
    const edge = { x: box.x - 20, y: box.y + ROW - 1 };
    await page.mouse.move(edge.x, edge.y);
    await page.mouse.down();
    await page.mouse.move(edge.x, edge.y - 40, { steps: 4 });
    await page.mouse.up();
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().rowHeights), [[0, 16]]);
  });
});

describe('zoom', () => {
  test('Ctrl+wheel zooms in 10 % steps within 50 to 200 %', async () => {
    const { page, box } = await openGrid();
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    await frame(page);
    assert.equal(await page.locator('.zoom-label').textContent(), '110%');
    for (let i = 0; i < 12; i++) await page.getByRole('button', { name: 'Zoom in' }).click({ force: true });
    await frame(page);
    assert.equal(await page.locator('.zoom-label').textContent(), '200%');
    assert.equal(await page.getByRole('button', { name: 'Zoom in' }).isDisabled(), true);
    // The slider sets the zoom in steps of 5 %.
    await page.locator('.zoom-slider').fill('145');
    await frame(page);
    assert.equal(await page.locator('.zoom-label').textContent(), '145%');
    await page.getByRole('button', { name: 'Reset zoom' }).click();
    await frame(page);
    assert.equal(await page.locator('.zoom-label').textContent(), '100%');
  });
});

describe('the painted grid', () => {
  const SHOWN = {
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [
          [0, 0, { v: 'Item', s: { bold: true, fillColor: '#fde68a' } }],
          [0, 1, { v: 'Price', s: { bold: true, align: 'center', borderBottom: { color: '#333333', width: 2, style: 'solid' } } }],
          [1, 0, { v: 'Pen' }],
          [1, 1, { v: 1.5, s: { numFormat: 'number', decimals: 2 } }],
          [2, 0, { v: 'Book' }],
          [2, 1, { v: 0.25, s: { numFormat: 'percent', decimals: 1 } }],
          [3, 0, { v: 'Total', s: { italic: true } }],
          [3, 1, { f: '=B2+B3' }],
          [4, 1, { v: 123456789012, s: { numFormat: 'number', decimals: 2 } }],
          [5, 0, { v: 'A long text that spills over its empty neighbours' }],
          [7, 0, { v: 'Merged and centred', s: { align: 'center', textColor: '#1d4ed8' } }],
        ],
        merges: [{ minRow: 7, maxRow: 8, minCol: 0, maxCol: 2 }],
        freeze: { rows: 1, cols: 0 },
      },
    ],
  };

  test('matches its reference picture', async () => {
    const { page } = await openGrid(SHOWN);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Shift+ArrowRight');
    await frame(page);
    const shot = PNG.sync.read(await page.locator('.grid-shell').screenshot());
    const referencePath = path.join(here, 'references', 'grid-basic.png');
    if (!existsSync(referencePath) || process.env['TAVRO_UPDATE_REFERENCES'] === '1') {
      mkdirSync(path.dirname(referencePath), { recursive: true });
      writeFileSync(referencePath, PNG.sync.write(shot));
    }
    const reference = PNG.sync.read(readFileSync(referencePath));
    assert.deepEqual([shot.width, shot.height], [reference.width, reference.height]);
    const diff = new PNG({ width: shot.width, height: shot.height });
    const differing = pixelmatch(shot.data, reference.data, diff.data, shot.width, shot.height, { threshold: 0.2 });
    if (differing > 0) writeFileSync(path.join(os.tmpdir(), 'grid-basic.diff.png'), PNG.sync.write(diff));
    // A small tolerance for anti-aliasing differences between font builds.
    assert.ok(differing < shot.width * shot.height * 0.005, `${differing} pixels differ`);
  });

  test('painting reads whole tiles, never single cells', async () => {
    const { page } = await openGrid(SHOWN);
    const reads = await page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      const proto = w.TavroViewport.Viewport.prototype;
      const original = proto.read;
      /** @type {number[]} */
      const sizes = [];
      proto.read = function (/** @type {unknown} */ sheet, /** @type {any} */ range) {
        sizes.push((range.maxRow - range.minRow + 1) * (range.maxCol - range.minCol + 1));
        return original.call(this, sheet, range);
      };
      w.TavroSheetsApp.dispatch({ type: 'setCells', sheet: 's1', row: 1, col: 1, rows: [[2.5]] });
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      proto.read = original;
      return sizes;
    });
    assert.ok(reads.length >= 1 && reads.length <= 4, `reads: ${reads.length}`);
    assert.ok(reads.every((n) => n === 32 * 32));
  });
});
