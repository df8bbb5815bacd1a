import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { aboutWindowOptions, documentWindowTitle, type WindowTitleState } from '../../../src/ui/kit/window-title';

describe('window title', () => {
  test('title, application, states and the dirty bullet', () => {
    const app = 'Tavro Calculate';
    const cases: [WindowTitleState, string][] = [
      [{ title: 'Book1', appName: app, dirty: true, recovered: true }, '• Book1 — Tavro Calculate — Recovered'],
      [{ title: 'Book1', appName: app }, 'Book1 — Tavro Calculate'],
      [{ title: '', appName: app }, 'Untitled — Tavro Calculate'],
      [{ title: '   ' }, 'Untitled'],
      [{ title: 'Marks', appName: app, saving: true, recovered: true, readOnly: true }, 'Marks — Tavro Calculate — Saving… — Recovered — Read-only'],
      [{ title: 'Marks', readOnly: true, dirty: true }, '• Marks — Read-only'],
      [{ title: '<b>x</b>', appName: app }, '<b>x</b> — Tavro Calculate'],
      [{ title: '', appName: app, saving: true, labels: { untitled: 'Bez naslova', saving: 'Spremanje…' } }, 'Bez naslova — Tavro Calculate — Spremanje…'],
    ];
    for (const [state, expected] of cases) assert.equal(documentWindowTitle(state), expected, JSON.stringify(state));
  });

  test('the about window keeps its fixed frame whatever is passed', () => {
    assert.deepEqual(aboutWindowOptions({ width: 900, resizable: true, title: 'About' }), {
      title: 'About',
      width: 480,
      height: 520,
      resizable: false,
      maximizable: false,
      fullscreen: false,
    });
  });
});
