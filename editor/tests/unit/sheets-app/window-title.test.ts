import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { documentTitle, workbookWindowTitle } from '../../../src/sheets-app/view/window-title';

describe('window title', () => {
  const names: [boolean, string, string, string][] = [
    [true, '/home/ana/Marks.tcalc', 'Book7', 'Marks.tcalc'],
    [true, 'C:\\Users\\ana\\Marks.xlsx', '', 'Marks.xlsx'],
    [true, '', 'Budget', 'Budget'],
    [false, '/home/ana/Marks.tcalc', 'Budget', 'Budget'],
    [false, '', '', 'Book1'],
  ];
  for (const [desktop, path, title, expected] of names) {
    test(`${desktop ? 'desktop' : 'browser'} ${path || '(no path)'} → ${expected}`, () => {
      assert.equal(workbookWindowTitle(desktop, path, title), expected);
    });
  }

  test('dirty mark and state suffixes', () => {
    assert.equal(documentTitle('Book1', false, ''), 'Book1 — Tavro Calculate');
    assert.equal(documentTitle('Book1', true, ''), '• Book1 — Tavro Calculate');
    assert.equal(documentTitle('Marks.tcalc', true, 'saving'), '• Marks.tcalc — Tavro Calculate — Saving…');
    assert.equal(documentTitle('Draft', true, 'recovered'), '• Draft — Tavro Calculate — Recovered');
  });
});
