import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { DirtyReporter, windowTitleFor, type Timers } from '../../../src/platform/dirty-report';
import { fakeHost, tick } from './fake-host';

function manualTimers() {
  const pending: Array<() => void> = [];
  const timers: Timers = {
    setTimeout: (run) => {
      pending.push(run);
      return pending.length;
    },
    clearTimeout: () => undefined,
  };
  return { timers, pending };
}

describe('window title and dirty flag', () => {
  test('titles', () => {
    const cases: Array<[string, boolean, string]> = [
      ['Marks', true, 'Marks * — Tavro Calculate'],
      ['Marks', false, 'Marks — Tavro Calculate'],
      ['', false, 'Book1 — Tavro Calculate'],
    ];
    for (const [title, dirty, wanted] of cases) assert.equal(windowTitleFor(title, dirty), wanted);
  });

  test('the same title and flag twice send one report, and the document title follows at once', async () => {
    const host = fakeHost();
    const doc = { title: '' };
    const reporter = new DirtyReporter(host.call, doc);
    reporter.report(true, 'Marks');
    reporter.report(true, 'Marks');
    await tick();
    assert.deepEqual(host.named('set_workbook_dirty').map((c) => c.args), [{ dirty: true, title: 'Marks * — Tavro Calculate' }]);
    assert.equal(doc.title, 'Marks * — Tavro Calculate');
  });

  test('a failed report is retried at once, then on a timer; dirty until the host confirms', async () => {
    let failures = 3;
    const host = fakeHost({ set_workbook_dirty: () => (failures-- > 0 ? new Error('busy') : null) });
    const { timers, pending } = manualTimers();
    const reporter = new DirtyReporter(host.call, null, timers);
    reporter.report(false, 'Marks');
    assert.equal(reporter.dirty, true, 'not confirmed yet');
    await tick();
    await tick();
    assert.equal(host.named('set_workbook_dirty').length, 2, 'retried at once');
    assert.equal(pending.length, 1, 'then a timer');
    assert.equal(reporter.dirty, true);
    pending.shift()?.();
    await tick();
    await tick();
    pending.shift()?.();
    await tick();
    await tick();
    assert.equal(host.named('set_workbook_dirty').length, 4);
    assert.equal(reporter.dirty, false, 'clean once the host confirmed');
    assert.equal(reporter.pendingRetry, false);
  });

  test('a newer report replaces a failing older one', async () => {
    const host = fakeHost({ set_workbook_dirty: (args: Record<string, unknown>) => (args['dirty'] === true ? new Error('busy') : null) });
    const reporter = new DirtyReporter(host.call, null);
    reporter.report(true, 'Marks');
    reporter.report(false, 'Marks');
    await tick();
    await tick();
    assert.deepEqual(
      host.named('set_workbook_dirty').map((c) => c.args['dirty']),
      [true, false],
      'the old report is not retried over the new one',
    );
    assert.equal(reporter.dirty, false);
  });

  test('a confirmed dirty report still counts as dirty', async () => {
    const host = fakeHost();
    const reporter = new DirtyReporter(host.call, null);
    reporter.report(true, 'Marks');
    await tick();
    assert.equal(reporter.dirty, true);
  });
});
