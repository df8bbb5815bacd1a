// @ts-check
// The formula aids and pointer edits of the grid in headless Chromium, driven like a person:
// function autocomplete with its keys, the signature hint, dragging and resizing a coloured
// reference, moving and copying a selection by its outline, the status bar figures, a wrapped
// row growing while typed, and defined names in the name box.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { cell, COL, frame, gridSession, ROW } from './support/grid-session.mjs';

const { openGrid } = gridSession();

/** The left, top, right and bottom edges and the centre of a cell, from the canvas origin. */
function cellBox(/** @type {{x: number, y: number}} */ box, /** @type {number} */ row, /** @type {number} */ col) {
  const left = box.x + col * COL;
  const top = box.y + row * ROW;
  return { left, top, right: left + COL, bottom: top + ROW, x: left + COL / 2, y: top + ROW / 2 };
}

/** @param {import('playwright-core').Page} page */
function history(page) {
  return page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.historyCounts().undo);
}

/** @param {import('playwright-core').Page} page */
function suggestions(page) {
  return page.evaluate(() => {
    const lists = [...document.querySelectorAll('.formula-assist-list')].filter((l) => !(/** @type {HTMLElement} */ (l).hidden));
    return lists.flatMap((l) =>
      [...l.querySelectorAll('li')].map((li) => ({
        name: li.querySelector('.assist-signature')?.textContent ?? '',
        selected: li.getAttribute('aria-selected') === 'true',
      })),
    );
  });
}

/** @param {import('playwright-core').Page} page */
function hint(page) {
  return page.evaluate(() => {
    const shown = [...document.querySelectorAll('.formula-assist-hint')].find((h) => !(/** @type {HTMLElement} */ (h).hidden));
    return shown ? { text: shown.textContent ?? '', bold: shown.querySelector('b')?.textContent ?? null } : null;
  });
}

const editorText = (/** @type {import('playwright-core').Page} */ page) => page.locator('.cell-editor textarea').inputValue();

/** Drags with the mouse from one point to another in a few steps. */
async function drag(/** @type {import('playwright-core').Page} */ page, /** @type {{x: number, y: number}} */ from, /** @type {{x: number, y: number}} */ to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
}

describe('function autocomplete', () => {
  test('typing a name lists matching functions; arrows move, Enter and Tab insert the call, Escape closes', async () => {
    const { page, errors } = await openGrid();
    await page.keyboard.type('=sumi');
    let items = await suggestions(page);
    assert.deepEqual(
      items.map((i) => i.name.split('(')[0]),
      ['SUMIF', 'SUMIFS'],
    );
    assert.equal(items[0]?.selected, true);
    assert.equal(items[0]?.name, 'SUMIF(range, criteria, [sum_range])');
    await page.keyboard.press('ArrowDown');
    assert.equal((await suggestions(page))[1]?.selected, true);
    await page.keyboard.press('ArrowDown');
    assert.equal((await suggestions(page))[0]?.selected, true, 'the highlight cycles');
    await page.keyboard.press('Enter');
    assert.equal(await editorText(page), '=SUMIF(');
    assert.equal((await suggestions(page)).length, 0);
    assert.equal(await page.locator('.cell-editor').isVisible(), true, 'Enter took the suggestion, not the edit');

    // A second name inside the call, taken with Tab.
    await page.keyboard.type('A1:A3,">1",ro');
    items = await suggestions(page);
    assert.ok(items.some((i) => i.name.startsWith('ROUND(')));
    await page.keyboard.type('und');
    assert.equal((await suggestions(page))[0]?.name.split('(')[0], 'ROUND', 'an exact match comes first');
    await page.keyboard.press('Tab');
    assert.equal(await editorText(page), '=SUMIF(A1:A3,">1",ROUND(');

    // Escape closes the list and keeps the edit; a second Escape cancels it.
    await page.keyboard.type('ab');
    assert.ok((await suggestions(page)).length > 0);
    await page.keyboard.press('Escape');
    assert.equal((await suggestions(page)).length, 0);
    assert.equal(await page.locator('.cell-editor').isVisible(), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.cell-editor').isVisible(), false);
    assert.equal((await cell(page, 0, 0)).cell, null);
    assert.deepEqual(errors, []);
  });

  test('no list inside a string, before "(" or after a sheet name; the formula bar offers the same', async () => {
    const { page } = await openGrid();
    await page.keyboard.type('="su');
    assert.equal((await suggestions(page)).length, 0, 'inside a string');
    await page.keyboard.press('Escape');
    await page.keyboard.type('=1+Sheet1!A');
    assert.equal((await suggestions(page)).length, 0, 'after a sheet name');
    await page.keyboard.press('Escape');
    await page.locator('.formula-input textarea').click();
    await page.keyboard.type('=aver');
    assert.ok((await suggestions(page)).some((i) => i.name.startsWith('AVERAGE(')));
    await page.keyboard.press('Tab');
    assert.equal(await page.locator('.formula-input textarea').inputValue(), '=AVERAGE(');
    await page.keyboard.type('4,6)');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 0, 0)).value, 5);
  });

  test('defined names are offered with the functions, a LAMBDA name as a function with its parameters', async () => {
    const { page } = await openGrid({
      sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 2 }]] }],
      namedRanges: [
        { name: 'Rate', sheetId: 's1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, description: 'Tax rate' },
        { name: 'RaiseBy', sheetId: 's1', formula: '=LAMBDA(x, step, x+step)' },
      ],
    });
    await page.mouse.click(10 + 48, 300);
    await page.keyboard.type('=ra');
    const items = await suggestions(page);
    assert.deepEqual(items.slice(0, 4).map((i) => i.name), ['RADIANS(angle)', 'RaiseBy(x, step)', 'RAND()', 'RANDARRAY([rows], [columns], [min], [max], [whole_number])']);
    assert.ok(items.some((i) => i.name === 'Rate'), 'a range name is offered as itself');
    await page.keyboard.type('i');
    await page.keyboard.press('Enter');
    assert.equal(await editorText(page), '=RaiseBy(');
    const shown = await hint(page);
    assert.ok(shown?.text.startsWith('RaiseBy(x, step) · Argument 1'), shown?.text);
  });
});

describe('research studies', () => {
  test('switch every formula aid off: no list, no hint, no colours, no picking', async () => {
    const { page, box } = await openGrid(undefined, 'activityBridge=1&orvResearch=1');
    await page.keyboard.type('=SUM(A1,su');
    assert.equal((await suggestions(page)).length, 0);
    assert.equal(await hint(page), null);
    assert.equal(await page.locator('.cell-editor .field-mirror span').count(), 0);
    await page.keyboard.type('m(');
    // A press on the grid ends the edit instead of inserting a reference.
    await page.mouse.click(cellBox(box, 3, 3).x, cellBox(box, 3, 3).y);
    assert.equal(await page.locator('.cell-editor').isVisible(), false);
    assert.equal((await cell(page, 0, 0)).cell?.f, '=SUM(A1,sum(');
  });
});

describe('the formula bar after an edit', () => {
  test('a cancelled edit gives the bar back the cell\'s own text at once, before any paint', async () => {
    const { page } = await openGrid({ sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 'kept' }]] }] });
    await page.keyboard.type('=IF(A1>0,ROU');
    const bar = await page.evaluate(() => {
      const field = /** @type {HTMLTextAreaElement} */ (document.querySelector('.cell-editor textarea'));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
      return /** @type {HTMLTextAreaElement} */ (document.querySelector('.formula-input textarea')).value;
    });
    assert.equal(bar, 'kept');
  });
});

describe('the signature hint', () => {
  test('shows the innermost call with the current argument, and follows the caret', async () => {
    const { page } = await openGrid();
    await page.keyboard.type('=IF(A1>0,ROUND(A1,');
    let shown = await hint(page);
    assert.ok(shown);
    assert.ok(shown.text.startsWith('ROUND(number, num_digits) · Argument 2'), shown.text);
    assert.equal(shown.bold, 'num_digits');
    assert.ok(shown.text.includes('Rounds a number'), 'the description follows');
    await page.keyboard.type('2),');
    shown = await hint(page);
    assert.ok(shown?.text.startsWith('IF(logical_test, value_if_true, [value_if_false]) · Argument 3'), shown?.text);
    assert.equal(shown?.bold, '[value_if_false]');
    // Past the listed arguments of a repeating list, the repeating one stays marked.
    await page.keyboard.press('Escape');
    await page.keyboard.type('=SUM(1,2,3,');
    shown = await hint(page);
    assert.ok(shown?.text.startsWith('SUM(number1, [number2], …) · Argument 4'), shown?.text);
    assert.equal(shown?.bold, '[number2]');
    // A function without arguments shows no argument number.
    await page.keyboard.press('Escape');
    await page.keyboard.type('=TODAY(');
    assert.equal((await hint(page))?.text, 'TODAY()');
  });
});

describe('dragging a coloured reference', () => {
  test('its stroke moves it, a corner resizes it, "$" markers stay; the edit stays open', async () => {
    const { page, box } = await openGrid();
    await page.mouse.click(cellBox(box, 8, 5).x, cellBox(box, 8, 5).y);
    await page.keyboard.type('=A1+B$2:$C3*2');
    // Take A1 by its top stroke and drop it on G8.
    const a1 = cellBox(box, 0, 0);
    await drag(page, { x: a1.x, y: a1.top + 2 }, { x: cellBox(box, 7, 6).x, y: cellBox(box, 7, 6).top + 2 });
    assert.equal(await editorText(page), '=G8+B$2:$C3*2');
    assert.equal(await page.locator('.cell-editor').isVisible(), true);
    // Resize B$2:$C3 from its bottom-right corner to D4: the fixed corner stays at B2.
    const c3 = cellBox(box, 2, 2);
    await drag(page, { x: c3.right - 1, y: c3.bottom - 1 }, { x: cellBox(box, 3, 3).x, y: cellBox(box, 3, 3).y });
    assert.equal(await editorText(page), '=G8+B$2:$D4*2');
    // Dragging the top-left corner past the fixed one swaps the edges, each with its "$".
    const b2 = cellBox(box, 1, 1);
    await drag(page, { x: b2.left + 1, y: b2.top + 1 }, { x: cellBox(box, 5, 4).x, y: cellBox(box, 5, 4).y });
    assert.equal(await editorText(page), '=G8+$D4:E$6*2');
    await page.keyboard.press('Enter');
    assert.equal((await cell(page, 8, 5)).cell?.f, '=G8+$D4:E$6*2');
  });
});

describe('moving a selection by its outline', () => {
  test('a drag moves the cells as one entry and formulas follow; Ctrl copies; undo puts it back', async () => {
    const { page, box } = await openGrid({
      sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 2 }], [1, 0, { v: 3 }], [0, 3, { f: '=SUM(A1:A2)' }]] }],
    });
    // Select A1:A2, then take it by its left edge and drop it on B5.
    await drag(page, cellBox(box, 0, 0), cellBox(box, 1, 0));
    const start = { x: cellBox(box, 0, 0).left + 2, y: cellBox(box, 0, 0).y };
    const before = await history(page);
    await drag(page, start, { x: cellBox(box, 4, 1).left + 2, y: cellBox(box, 4, 1).y });
    assert.equal(await history(page), before + 1);
    assert.equal((await cell(page, 0, 0)).cell, null);
    assert.equal((await cell(page, 4, 1)).value, 2);
    assert.equal((await cell(page, 5, 1)).value, 3);
    assert.equal((await cell(page, 0, 3)).cell?.f, '=SUM(B5:B6)');
    const sel = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection().range);
    assert.deepEqual(sel, { minRow: 4, maxRow: 5, minCol: 1, maxCol: 1 });
    await page.keyboard.press('Control+z');
    assert.equal((await cell(page, 0, 0)).value, 2);
    assert.equal((await cell(page, 0, 3)).cell?.f, '=SUM(A1:A2)');

    // With Ctrl held the block is copied and the source stays.
    await drag(page, cellBox(box, 0, 0), cellBox(box, 1, 0));
    await page.keyboard.down('Control');
    await drag(page, start, { x: cellBox(box, 0, 5).left + 2, y: cellBox(box, 0, 5).y });
    await page.keyboard.up('Control');
    assert.equal((await cell(page, 0, 0)).value, 2);
    assert.equal((await cell(page, 1, 5)).value, 3);
    assert.equal((await cell(page, 0, 3)).cell?.f, '=SUM(A1:A2)');
  });

  test('a move onto a merged range is refused with its message and changes nothing', async () => {
    const { page, box } = await openGrid({
      sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 1 }], [1, 2, { v: 'm' }]], merges: [{ minRow: 1, maxRow: 2, minCol: 2, maxCol: 2 }] }],
    });
    await page.mouse.click(cellBox(box, 0, 0).x, cellBox(box, 0, 0).y);
    const before = await history(page);
    await drag(page, { x: cellBox(box, 0, 0).left + 2, y: cellBox(box, 0, 0).y }, { x: cellBox(box, 2, 2).left + 2, y: cellBox(box, 2, 2).y });
    await page.locator('#toast').waitFor({ state: 'visible' });
    assert.match(await page.locator('#toast').innerText(), /Destination intersects an existing merged cell\./);
    assert.equal(await history(page), before);
    assert.equal((await cell(page, 0, 0)).value, 1);
  });
});

describe('the status bar', () => {
  test('count, sum and average of the selection; only the count without numbers', async () => {
    const { page, box } = await openGrid({
      sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 1.5 }], [1, 0, { f: '=A1*2' }], [2, 0, { v: 'text' }], [0, 1, { v: 0.1 }], [1, 1, { v: 0.2 }]] }],
    });
    const status = () => page.locator('.selection-status .status-figures').innerText();
    await drag(page, cellBox(box, 0, 0), cellBox(box, 3, 0));
    await frame(page);
    assert.equal(await status(), 'Count: 3   Sum: 4.5   Average: 2.25');
    assert.equal(await page.locator('.selection-status .status-ranges').innerText(), 'A1:A4');
    await page.mouse.click(cellBox(box, 2, 0).x, cellBox(box, 2, 0).y);
    await frame(page);
    assert.equal(await status(), 'Count: 1');
    // 0.1 + 0.2 shows as 0.3.
    await drag(page, cellBox(box, 0, 1), cellBox(box, 1, 1));
    await frame(page);
    assert.equal(await status(), 'Count: 2   Sum: 0.3   Average: 0.15');
    // A new value in the selection updates the figures.
    await page.keyboard.press('Delete');
    await frame(page);
    assert.equal(await status(), '');
    assert.equal(await page.locator('.selection-status .status-ready').innerText(), 'Ready');
  });
});

describe('wrapped text', () => {
  test('the row grows while typing, returns on Escape, and keeps its growth with Enter as one entry', async () => {
    const { page, box } = await openGrid({ sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { s: { wrap: true } }]] }] });
    const rowHeight = () => page.evaluate(() => {
      const sheet = /** @type {any} */ (window).TavroSheetsApp.currentSheet();
      return (sheet.rowHeights ?? []).find((/** @type {[number, number]} */ p) => p[0] === 0)?.[1] ?? 22;
    });
    const editorHeight = async () => (await page.locator('.cell-editor').boundingBox())?.height ?? 0;
    await page.mouse.click(cellBox(box, 0, 0).x, cellBox(box, 0, 0).y);
    await page.keyboard.type('one two three four five six seven eight');
    await frame(page);
    const grown = await editorHeight();
    assert.ok(grown > 40, `the editor grew to ${grown}px`);
    await page.keyboard.press('Escape');
    await frame(page);
    assert.equal(await rowHeight(), 22);
    assert.equal((await page.locator('.cell-editor').isVisible()), false);
    const before = await history(page);
    await page.keyboard.press('F2');
    await page.keyboard.type('one two three four five six seven eight');
    await page.keyboard.press('Enter');
    assert.equal(await history(page), before + 1);
    const height = await rowHeight();
    assert.ok(height > 40, `the row is ${height} high`);
    await page.keyboard.press('Control+z');
    assert.equal(await rowHeight(), 22);
    assert.equal((await cell(page, 0, 0)).value, '');
  });
});

describe('defined names in the name box', () => {
  test('the name of the selected range is shown, and a typed name goes to its range', async () => {
    const { page, box } = await openGrid({
      sheets: [
        { id: 's1', name: 'Sheet1', cells: [] },
        { id: 's2', name: 'Other', cells: [] },
      ],
      namedRanges: [
        { name: 'Prices', sheetId: 's1', range: { minRow: 1, maxRow: 3, minCol: 1, maxCol: 2 } },
        { name: 'Far', sheetId: 's2', range: { minRow: 9, maxRow: 9, minCol: 0, maxCol: 0 } },
      ],
    });
    await drag(page, cellBox(box, 1, 1), cellBox(box, 3, 2));
    await frame(page);
    assert.equal(await page.locator('.name-box').inputValue(), 'Prices');
    await page.locator('.name-box').fill('far');
    await page.locator('.name-box').press('Enter');
    await frame(page);
    const sel = await page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.selection());
    assert.equal(sel.sheetId, 's2');
    assert.deepEqual(sel.range, { minRow: 9, maxRow: 9, minCol: 0, maxCol: 0 });
    assert.equal(await page.locator('.name-box').inputValue(), 'Far');
    await page.locator('.name-box').fill('Nope!');
    await page.locator('.name-box').press('Enter');
    await page.locator('#toast').waitFor({ state: 'visible' });
    assert.match(await page.locator('#toast').innerText(), /Invalid cell, range, or name\./);
  });
});

describe('fitting lines to their contents', () => {
  test('a double-click on a column edge fits its widest text; on a row edge its tallest cell; one entry each', async () => {
    const { page, box } = await openGrid({
      sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 'A rather long text that needs room' }], [2, 0, { v: 'short' }], [0, 1, { v: 'one\ntwo\nthree' }]] }],
    });
    const sheet = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet());
    const before = await history(page);
    await page.mouse.dblclick(box.x + COL, box.y - 12);
    const widths = (await sheet()).colWidths;
    const width = widths.find((/** @type {[number, number]} */ p) => p[0] === 0)?.[1];
    assert.ok(width > 150 && width < 300, `column A is ${width} wide`);
    assert.equal(await history(page), before + 1);
    // Row 1's bottom edge: three lines of 11 px text.
    await page.mouse.dblclick(box.x - 20, box.y + ROW);
    const heights = (await sheet()).rowHeights;
    const height = heights.find((/** @type {[number, number]} */ p) => p[0] === 0)?.[1];
    assert.ok(Math.abs(height - (3 * 11 * 1.15 + 6)) < 0.5, `row 1 is ${height} high`);
    assert.equal(await history(page), before + 2);
    await page.keyboard.press('Control+z');
    assert.deepEqual((await sheet()).rowHeights ?? [], []);
  });
});

describe('group boxes in the headers', () => {
  test('the box of a column group collapses and expands it, one history entry each', async () => {
    const { page, box } = await openGrid({
      sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 1, { v: 'in' }]], colGroups: [{ id: 'g1', start: 1, end: 2, collapsed: false }] }],
    });
    const hidden = () => page.evaluate(() => /** @type {any} */ (window).TavroSheetsApp.currentSheet().hiddenCols ?? []);
    const before = await history(page);
    // The box sits at the group's first column, 3 px in.
    await page.mouse.click(box.x + COL + 9, box.y - 24 + 9);
    assert.deepEqual(await hidden(), [1, 2]);
    assert.equal(await history(page), before + 1);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroGrid.displayText(0, 1)), 'in');
    await page.mouse.click(box.x + COL + 9, box.y - 24 + 9);
    assert.deepEqual(await hidden(), []);
    assert.equal(await history(page), before + 2);
  });
});
