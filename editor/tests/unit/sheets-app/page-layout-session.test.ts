import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import '../../../src/engine/commands/index';
import { readLayout } from '../../../src/sheets-app/features/print/page-layout';
import { useSessions } from './session-support';

const sessions = useSessions();

const book = () => ({ sheets: [{ id: 's1', name: 'Sheet1', cells: Array.from({ length: 100 }, (_, r) => [r, 0, { v: r }]) }] });

describe('page layout commands', () => {
  test('one entry per change, undone as a whole', () => {
    const session = sessions.newSession(book());
    const layout = () => readLayout(session.model.sheetById('s1') as Record<string, unknown>);
    const result = session.dispatch({ type: 'setPageLayout', sheet: 's1', patch: { orientation: 'landscape', repeatRows: { start: 0, end: 1 } }, label: 'Page Setup' });
    assert.ok(result.ok);
    assert.equal(session.history.undoEntries.length, 1);
    assert.equal(layout().orientation, 'landscape');
    assert.deepEqual(layout().repeatRows, { start: 0, end: 1 });
    session.undo();
    assert.equal(layout().orientation, 'portrait');
    assert.equal(layout().repeatRows, null);
  });

  test('margins that leave no room are refused before anything is recorded', () => {
    const session = sessions.newSession(book());
    const result = session.dispatch({ type: 'setPageLayout', sheet: 's1', patch: { margins: { left: 4.5, right: 4, top: 1, bottom: 1, header: 0.3, footer: 0.3 } }, label: 'Page Setup' });
    assert.equal(result.ok, false);
    assert.match(result.ok ? '' : result.reason, /Margins must leave room/);
    assert.equal(session.history.undoEntries.length, 0);
    // Landscape A4 is 11.69 in wide: the same margins fit there.
    assert.ok(session.dispatch({ type: 'setPageLayout', sheet: 's1', patch: { orientation: 'landscape', margins: { left: 4.5, right: 4, top: 1, bottom: 1, header: 0.3, footer: 0.3 } }, label: 'Page Setup' }).ok);
  });

  test('the core splits the pages the editor prints', () => {
    const session = sessions.newSession(book());
    const answer = session.runner.run('printPages', { sheet: 's1' });
    assert.ok(answer.ok);
    assert.deepEqual(
      answer.result.pages.map((p) => [p.rowStart, p.rowEnd]),
      [
        [0, 43],
        [44, 87],
        [88, 99],
      ],
    );
  });
});
