import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { HistoryEntry } from '../../../src/sheets-app/history/entry';
import { History, HISTORY_LIMIT } from '../../../src/sheets-app/history/history';
import type { WorkbookSnapshot } from '../../../src/engine/workbook-model';
import { cellSelection } from '../../../src/sheets-app/view/selection';

let disposed = 0;
const handle = (): WorkbookSnapshot => ({ dispose: () => void (disposed += 1) }) as unknown as WorkbookSnapshot;
const entry = (label = 'Edit cell'): HistoryEntry => ({
  kind: 'range',
  label,
  time: 0,
  before: handle(),
  after: handle(),
  selectionBefore: cellSelection('s1'),
  selectionAfter: cellSelection('s1'),
  changes: null,
});

// Steps: p = push, u = undo, r = redo, s = save.
function run(steps: string): History {
  const history = new History();
  for (const step of steps) {
    if (step === 'p') history.push(entry());
    else if (step === 'u') history.undo();
    else if (step === 'r') history.redo();
    else if (step === 's') history.markSaved();
  }
  return history;
}

describe('history dirty counters', () => {
  const cases: [string, boolean][] = [
    ['', false],
    ['p', true],
    ['pu', false],
    ['pur', true],
    ['psu', true],
    ['psur', false],
    ['ppsuu', true],
    ['ppsuurr', false],
    // An edit after undoing past the saved state: clean is out of reach until the next save.
    ['ppsup', true],
    ['ppsupu', true],
    ['ppsupur', true],
    ['ppsuuprr', true],
    ['ppsups', false],
    ['uuurr', false],
  ];
  for (const [steps, dirty] of cases) {
    test(`${steps || '(nothing)'} → ${dirty ? 'dirty' : 'clean'}`, () => {
      assert.equal(run(steps).isDirty(), dirty);
    });
  }

  test('reset as unsaved is dirty with no way back to clean but a save', () => {
    const history = run('pp');
    history.reset(false);
    assert.equal(history.isDirty(), true);
    history.push(entry());
    history.undo();
    assert.equal(history.isDirty(), true);
    history.markSaved();
    assert.equal(history.isDirty(), false);
  });
});

describe('history stacks', () => {
  test(`keeps the last ${HISTORY_LIMIT} entries and frees the snapshots of the dropped one`, () => {
    disposed = 0;
    const history = new History();
    for (let i = 0; i <= HISTORY_LIMIT; i++) history.push(entry(`e${i}`));
    assert.equal(history.undoEntries.length, HISTORY_LIMIT);
    assert.equal(history.undoEntries[0]?.label, 'e1');
    assert.equal(disposed, 2);
    let undone = 0;
    while (history.undo()) undone++;
    assert.equal(undone, HISTORY_LIMIT);
    assert.equal(history.position, 1);
  });

  test('a push discards the redo future and frees it', () => {
    disposed = 0;
    const history = run('ppuu');
    assert.equal(history.redoEntries.length, 2);
    history.push(entry());
    assert.equal(history.redoEntries.length, 0);
    assert.equal(disposed, 4);
    assert.equal(history.canRedo(), false);
  });

  test('a checkpoint notices an edit, and an undo followed by another edit at the same position', () => {
    const history = run('p');
    const checkpoint = history.checkpoint();
    assert.equal(history.isAt(checkpoint), true);
    history.undo();
    history.push(entry());
    assert.equal(history.position, checkpoint.position);
    assert.equal(history.isAt(checkpoint), false);
  });

  test('saving at a checkpoint that edits have moved past leaves the workbook dirty for good', () => {
    const history = run('p');
    const checkpoint = history.checkpoint();
    history.push(entry());
    history.markSavedAt(checkpoint);
    assert.equal(history.isDirty(), true);
    history.undo();
    assert.equal(history.isDirty(), true);
  });
});
