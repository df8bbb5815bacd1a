import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createCalculationEngineService, type CalculationEngineService } from '../../src/engine/calculation-engine';
import {
  CELL_FLAG,
  CELL_KIND,
  cellText,
  createViewportService,
  LINE_FILTERED,
  LINE_HIDDEN,
  type Viewport,
  type ViewportService,
} from '../../src/engine/viewport';
import { createWorkbookModelService, type WorkbookModel, type WorkbookModelService } from '../../src/engine/workbook-model';
import { publishService } from '../../src/services/publish';
import { loadBuiltEngine } from './support/engine-files';

let models: WorkbookModelService;
let engines: CalculationEngineService;
let service: ViewportService;
const owned: { dispose(): void }[] = [];

function setup(sheet: Record<string, unknown>): { model: WorkbookModel; viewport: Viewport } {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', ...sheet }] });
  const engine = new engines.CalculationEngine(model);
  const viewport = new service.Viewport(engine);
  owned.push(viewport, engine, model);
  return { model, viewport };
}

before(async () => {
  const module = await loadBuiltEngine();
  models = createWorkbookModelService(module);
  engines = createCalculationEngineService(module);
  service = createViewportService(module);
});

after(() => {
  for (const o of owned) o.dispose();
});

describe('TavroViewport service', () => {
  test('publishes frozen beside the other engine services', () => {
    const scope = {};
    const published = publishService('TavroViewport', service, scope);
    assert.ok(Object.isFrozen(published.CELL_FLAG));
    assert.equal(published.MAX_VIEWPORT_CELLS, 1 << 20);
  });

  test('reads a rectangle in one call: kinds, numbers, texts, styles and marks', () => {
    const { viewport } = setup({
      cells: [
        [0, 0, { v: 0.125, s: { numFormat: 'percent', decimals: 1 } }],
        [0, 1, { f: '=A1*2' }],
        [0, 2, { v: 'Zagreb – ok 𝄞' }],
        [1, 0, { f: '=1/0' }],
        [1, 1, { v: true }],
        [1, 2, { f: '=SEQUENCE(2)', s: { numFormat: 'number' } }],
      ],
      merges: [{ minRow: 3, maxRow: 3, minCol: 0, maxCol: 1 }],
      comments: [{ id: 'c', row: 0, col: 2, text: 'note' }],
    });
    const read = viewport.read('s1', { minRow: 0, maxRow: 3, minCol: 0, maxCol: 2 });
    assert.ok(read);
    assert.deepEqual(read.range, { minRow: 0, maxRow: 3, minCol: 0, maxCol: 2 });
    assert.equal(read.cols, 3);
    assert.ok(read.kinds instanceof Uint8Array && read.flags instanceof Uint16Array);
    const texts = Array.from({ length: 12 }, (_, i) => cellText(read, i));
    assert.deepEqual(texts, ['12.5%', '0.25', 'Zagreb – ok 𝄞', '#DIV/0!', 'TRUE', '1.00', '', '', '2.00', '', '', '']);
    assert.deepEqual(Array.from(read.kinds.slice(0, 6)), [
      CELL_KIND.NUMBER,
      CELL_KIND.NUMBER,
      CELL_KIND.TEXT,
      CELL_KIND.ERROR,
      CELL_KIND.LOGICAL,
      CELL_KIND.NUMBER,
    ]);
    assert.equal(read.numbers[1], 0.25);
    assert.equal(read.numbers[4], 1);
    assert.equal(read.flags[1], CELL_FLAG.FORMULA);
    assert.equal(read.flags[2], CELL_FLAG.COMMENT);
    assert.equal(read.flags[3], CELL_FLAG.FORMULA | CELL_FLAG.ERROR);
    assert.equal(read.flags[5], CELL_FLAG.FORMULA | CELL_FLAG.SPILL_ANCHOR);
    assert.equal(read.flags[8], CELL_FLAG.SPILL_MEMBER);
    assert.equal(read.styles[8], read.styles[5]);
    assert.equal(read.flags[9], CELL_FLAG.MERGE_ANCHOR);
    assert.equal(read.flags[10], CELL_FLAG.MERGE_COVERED);
    assert.equal(read.conditional.length, 0);

    // Read again: the texts kept from the first read are the same.
    const again = viewport.read('s1', { minRow: 0, maxRow: 3, minCol: 0, maxCol: 2 });
    assert.equal(again?.text, read.text);

    const [style] = viewport.styles(read.styles[0] ?? 0, (read.styles[0] ?? 0) + 1);
    assert.equal(style?.numFormat, 'percent');
    assert.equal(style?.decimals, 1);
    assert.equal(style?.borderTop, null);
  });

  test('clips to the sheet and refuses what it cannot read', () => {
    const { viewport } = setup({ cells: [[0, 16383, { v: 5 }]] });
    const read = viewport.read('s1', { minRow: -3, maxRow: 0, minCol: 16380, maxCol: 16400 });
    assert.deepEqual(read?.range, { minRow: 0, maxRow: 0, minCol: 16380, maxCol: 16383 });
    assert.equal(read && cellText(read, 3), '5');
    assert.equal(viewport.read('s1', { minRow: 0, maxRow: 1024, minCol: 0, maxCol: 1023 }), null);
    assert.equal(viewport.read('nope', { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }), null);
    assert.equal(viewport.read('s1', { minRow: 2, maxRow: 1, minCol: 0, maxCol: 0 }), null);
  });

  test('reads row heights and column widths with hidden lines', () => {
    const { viewport } = setup({
      cells: [],
      rowHeights: [[1, 40]],
      hiddenRows: [2],
      filteredRows: [3],
      colWidths: [[0, 50]],
      hiddenCols: [1],
    });
    const rows = viewport.rowHeights('s1', 0, 4);
    assert.deepEqual(Array.from(rows?.sizes ?? []), [22, 40, 22, 22]);
    assert.deepEqual(Array.from(rows?.hidden ?? []), [0, 0, LINE_HIDDEN, LINE_FILTERED]);
    const cols = viewport.columnWidths('s1', 16383, 4);
    assert.equal(cols?.first, 16383);
    assert.deepEqual(Array.from(cols?.sizes ?? []), [96]);
    assert.deepEqual(Array.from(viewport.columnWidths('s1', 0, 2)?.hidden ?? []), [0, LINE_HIDDEN]);
    assert.equal(viewport.rowHeights('nope', 0, 4), null);
  });

  test('a disposed viewport refuses to read', () => {
    const { viewport } = setup({ cells: [] });
    viewport.dispose();
    assert.throws(() => viewport.read('s1', { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }), /disposed/);
  });
});
