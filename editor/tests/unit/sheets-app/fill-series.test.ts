import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createCalculationEngineService, type CalculationEngineService } from '../../../src/engine/calculation-engine';
import '../../../src/engine/commands/index';
import type { CustomFillList } from '../../../src/engine/commands/range-edits';
import { CoreCommandRunner, hasCoreCommands, type CellInput, type CoreCommandModule } from '../../../src/engine/core-commands';
import { createWorkbookModelService, type JsonRecord, type WorkbookModelService } from '../../../src/engine/workbook-model';
import { loadLists, normalizeEntries, saveLists, STORAGE_KEY } from '../../../src/sheets-app/features/clipboard/custom-lists';
import { fillDownEnd, previewRange } from '../../../src/sheets-app/features/clipboard/fill-handle';
import { directedFill } from '../../../src/sheets-app/features/clipboard/index';
import { loadBuiltEngine } from '../support/engine-files';

let module: CoreCommandModule;
let models: WorkbookModelService;
let engines: CalculationEngineService;
const owned: { dispose(): void }[] = [];

before(async () => {
  const loaded = await loadBuiltEngine();
  assert.ok(hasCoreCommands(loaded));
  module = loaded;
  models = createWorkbookModelService(loaded);
  engines = createCalculationEngineService(loaded);
});

after(() => {
  for (const o of owned.reverse()) o.dispose();
});

// The cells a fill of column A from the given seeds (typed in from A3) writes below them, as
// displayed values; `up` fills the two rows above instead.
function filled(seeds: (CellInput | { v: string })[], count: number, options: { up?: boolean; lists?: CustomFillList[]; style?: JsonRecord } = {}): unknown[] {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] });
  const engine = new engines.CalculationEngine(model);
  owned.push(model, engine);
  const core = new CoreCommandRunner(module, model, engine);
  const first = 2;
  // A seed written as {v} is stored as it is (a text that looks like a date stays text).
  seeds.forEach((seed, i) => {
    if (typeof seed === 'object' && seed !== null) assert.ok(model.setCellObject('s1', first + i, 0, seed as { v: string }));
    else assert.ok(core.run('setCellInputs', { sheet: 's1', row: first + i, col: 0, rows: [[seed]] }).ok);
  });
  if (options.style) model.applyStyle('s1', { minRow: first, maxRow: first + seeds.length - 1, minCol: 0, maxCol: 0 }, options.style);
  const source = { minRow: first, maxRow: first + seeds.length - 1, minCol: 0, maxCol: 0 };
  const target = options.up ? { ...source, minRow: first - 2 } : { ...source, maxRow: source.maxRow + count };
  const answer = core.run('applyFill', { sheet: 's1', source, target, lists: options.lists ?? [] });
  if (!answer.ok) return [answer.error];
  const rows = options.up ? [0, 1] : Array.from({ length: count }, (_, i) => source.maxRow + 1 + i);
  return rows.map((row) => model.getCell('s1', row, 0)?.v ?? null);
}

describe('series a fill continues', () => {
  // 45322 = 31 January 2024, 45351 = 29 February 2024, 45382 = 31 March 2024.
  const cases: [string, (CellInput | { v: string })[], number, unknown[], Parameters<typeof filled>[2]?][] = [
    ['arithmetic', [1, 3], 2, [5, 7]],
    ['arithmetic backwards', [1, 3], 0, [-3, -1], { up: true }],
    ['one number repeats', [4], 2, [4, 4]],
    ['weekday', ['Monday'], 2, ['Tuesday', 'Wednesday']],
    ['weekday wraps', ['Sunday'], 1, ['Monday']],
    ['capitals follow the seed', ['MON'], 1, ['TUE']],
    ['Croatian months', ['siječanj', 'veljača'], 1, ['ožujak']],
    ['numbered label', ['Item 9'], 1, ['Item 10']],
    ['padded label', ['Item 09'], 1, ['Item 10']],
    ['stepped label', ['v01', 'v03'], 1, ['v05']],
    ['month ends written as text', [{ v: '2024-01-31' }, { v: '2024-02-29' }], 1, ['2024-03-31']],
    ['dotted dates written as text', [{ v: '9.1.2024.' }], 1, ['10.1.2024.']],
    ['typed month-end dates', ['2024-01-31', '2024-02-29'], 1, [45382]],
    ['month-end serial dates', [45322, 45351], 1, [45382], { style: { numFormat: 'shortDate' } }],
    ['a user list comes first', ['red'], 2, ['green', 'blue'], { lists: [{ name: 'colours', entries: ['red', 'green', 'blue'] }] }],
    ['plain text repeats', ['apple', 'pear'], 2, ['apple', 'pear']],
  ];
  for (const [name, seeds, count, expected, options] of cases) {
    test(name, () => assert.deepEqual(filled(seeds, count, options), expected));
  }
});

describe('fill handle geometry', () => {
  test('the preview grows from the source towards the pointer, in any direction', () => {
    const source = { minRow: 4, maxRow: 5, minCol: 2, maxCol: 2 };
    assert.deepEqual(previewRange(source, 9, 2), { minRow: 4, maxRow: 9, minCol: 2, maxCol: 2 });
    assert.deepEqual(previewRange(source, 1, 0), { minRow: 1, maxRow: 5, minCol: 0, maxCol: 2 });
    assert.deepEqual(previewRange(source, 5, 2), source);
  });

  test('a double click fills down as far as the neighbouring column holds data', () => {
    const data = new Set(['1:0', '2:0', '3:0', '5:0', '1:3']);
    const occupied = (row: number, col: number): boolean => data.has(`${row}:${col}`);
    assert.equal(fillDownEnd({ minRow: 0, maxRow: 0, minCol: 1, maxCol: 1 }, occupied), 3);
    assert.equal(fillDownEnd({ minRow: 0, maxRow: 0, minCol: 2, maxCol: 2 }, occupied), 1, 'the column to the right when the left is empty');
    assert.equal(fillDownEnd({ minRow: 0, maxRow: 0, minCol: 5, maxCol: 5 }, occupied), null);
  });

  test('Fill Down, Up, Right and Left take the first or last line as the source', () => {
    const range = { minRow: 0, maxRow: 3, minCol: 0, maxCol: 1 };
    assert.deepEqual(directedFill(range, 'down')?.source, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 1 });
    assert.deepEqual(directedFill(range, 'up')?.source, { minRow: 3, maxRow: 3, minCol: 0, maxCol: 1 });
    assert.deepEqual(directedFill(range, 'left')?.source, { minRow: 0, maxRow: 3, minCol: 1, maxCol: 1 });
    assert.equal(directedFill({ minRow: 0, maxRow: 0, minCol: 0, maxCol: 1 }, 'down'), null);
  });
});

describe('custom lists in local storage', () => {
  function memory(initial: string | null): Storage {
    const data = new Map<string, string>();
    if (initial !== null) data.set(STORAGE_KEY, initial);
    return {
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
      removeItem: (k: string) => void data.delete(k),
      clear: () => data.clear(),
      key: () => null,
      get length() {
        return data.size;
      },
    };
  }

  test('entries are cleaned or refused', () => {
    assert.deepEqual(normalizeEntries([' a ', '', 'b']), ['a', 'b']);
    assert.equal(normalizeEntries(['a']), null);
    assert.equal(normalizeEntries(['a', 'A']), null, 'unique without regard to case');
    assert.equal(normalizeEntries(['a', 'x'.repeat(101)]), null);
    assert.equal(normalizeEntries(Array.from({ length: 101 }, (_, i) => `e${i}`)), null);
  });

  test('invalid records are dropped and unreadable storage means no lists', () => {
    const stored = JSON.stringify([{ name: 'ok', entries: ['a', 'b'] }, { entries: ['x'] }, 'junk', { entries: ['c', 'd'] }]);
    assert.deepEqual(
      loadLists(memory(stored)).map((l) => [l.id, l.name, l.entries]),
      [
        ['custom:0', 'ok', ['a', 'b']],
        ['custom:1', 'c · d', ['c', 'd']],
      ],
    );
    assert.deepEqual(loadLists(memory('{not json')), []);
    assert.deepEqual(loadLists(memory(null)), []);
    const storage = memory(null);
    assert.ok(saveLists(storage, [{ name: 'n', entries: ['p', 'q'] }]));
    assert.equal(storage.getItem(STORAGE_KEY), '[{"name":"n","entries":["p","q"]}]');
  });
});
