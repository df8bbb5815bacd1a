import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { cardPosition, onMarker, openComments } from '../../../src/sheets-app/features/comments/comment-records';
import { useSessions } from './session-support';

const sessions = useSessions();

describe('comment commands', () => {
  test('refusals change nothing and record nothing', () => {
    const session = sessions.newSession({
      sheets: [
        { id: 's1', name: 'Open', cells: [] },
        { id: 's2', name: 'Locked', cells: [], protected: true, protection: { allow: { editObjects: true } } },
      ],
    });
    const cases: [string, Parameters<typeof session.dispatch>[0], string][] = [
      ['blank text', { type: 'addComment', sheet: 's1', row: 0, col: 0, text: '  \n', author: '' }, 'Enter a comment.'],
      ['protected sheet', { type: 'addComment', sheet: 's2', row: 0, col: 0, text: 'x', author: '' }, 'Editing comments is disabled on this protected sheet.'],
      ['too long', { type: 'addComment', sheet: 's1', row: 0, col: 0, text: 'x'.repeat(10001), author: '' }, 'A comment holds at most 10,000 characters.'],
      ['unknown id', { type: 'resolveComment', sheet: 's1', id: 'nope' }, 'The change could not be made.'],
    ];
    for (const [name, command, reason] of cases) {
      const result = session.dispatch(command);
      assert.deepEqual(result, { ok: false, reason }, name);
    }
    assert.equal(session.history.undoEntries.length, 0);
  });

  test('add, edit, resolve and delete are one entry each and undo restores each step', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] });
    const open = () => openComments(session.model.sheetById('s1')).map((c) => [c.row, c.col, c.text]);
    assert.ok(session.dispatch({ type: 'addComment', sheet: 's1', row: 4, col: 1, text: 'first', author: 'Ana' }).ok);
    const id = openComments(session.model.sheetById('s1'))[0]?.id ?? '';
    assert.ok(session.dispatch({ type: 'editComment', sheet: 's1', id, text: 'second' }).ok);
    assert.deepEqual(open(), [[4, 1, 'second']]);
    assert.ok(session.dispatch({ type: 'resolveComment', sheet: 's1', id }).ok);
    assert.deepEqual(open(), []);
    // Resolved comments stay stored.
    assert.equal((session.model.sheetById('s1')?.['comments'] as unknown[]).length, 1);
    assert.ok(session.dispatch({ type: 'deleteComment', sheet: 's1', id }).ok);
    assert.equal((session.model.sheetById('s1')?.['comments'] as unknown[]).length, 0);
    assert.deepEqual(session.history.undoEntries.map((e) => e.label), ['Add comment', 'Edit comment', 'Resolve comment', 'Delete comment']);
    session.undo();
    session.undo();
    assert.deepEqual(open(), [[4, 1, 'second']]);
    session.undo();
    assert.deepEqual(open(), [[4, 1, 'first']]);
  });
});

describe('comment records', () => {
  test('only open comments, one per cell, in reading order; bad records dropped', () => {
    const sheet = {
      comments: [
        { id: 'b', row: 3, col: 0, text: 'later' },
        { id: 'a', row: 1, col: 2, text: 'first', author: 'Ana' },
        { id: 'dup', row: 1, col: 2, text: 'second on the same cell' },
        { id: 'r', row: 0, col: 0, text: 'done', resolved: true },
        { id: 'bad', row: -1, col: 0, text: 'x' },
        { id: 'frac', row: 1.5, col: 0, text: 'x' },
        'junk',
        null,
      ],
    };
    assert.deepEqual(openComments(sheet as never).map((c) => c.id), ['a', 'b']);
    assert.deepEqual(openComments(null), []);
  });

  test('the card sits right of the cell, flips left without room, stays 6 px inside', () => {
    const view = { w: 800, h: 400 };
    const card = { w: 200, h: 100 };
    const cases: [string, { x: number; y: number; w: number; h: number }, { x: number; y: number }][] = [
      ['room on the right', { x: 100, y: 50, w: 96, h: 22 }, { x: 204, y: 50 }],
      ['flips left', { x: 600, y: 50, w: 96, h: 22 }, { x: 392, y: 50 }],
      ['no room either side', { x: 100, y: 50, w: 590, h: 22 }, { x: 6, y: 50 }],
      ['near the bottom', { x: 100, y: 390, w: 96, h: 22 }, { x: 204, y: 294 }],
    ];
    for (const [name, cell, expected] of cases) assert.deepEqual(cardPosition(cell, card, view), expected, name);
  });

  test('the marker is its triangle plus 2 px', () => {
    const cell = { x: 0, y: 0, w: 96, h: 22 };
    const cases: [number, number, boolean][] = [
      [95, 1, true],
      [91, 1, true],
      [88, 1, true],
      [95, 7, true],
      [91, 6, false],
      [80, 1, false],
      [96.5, -1, true],
      [95, 12, false],
    ];
    for (const [x, y, on] of cases) assert.equal(onMarker(cell, x, y, 6), on, `${x},${y}`);
  });
});
