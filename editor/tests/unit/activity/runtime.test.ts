import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { MemoryStore } from '../../../src/activity/runtime/store';
import { useSessions } from '../sheets-app/session-support';
import { sheetBook, startRuntime, types, VirtualTimers } from './runtime-support';

const sessions = useSessions();

const valueStep = (id: string, cell: string, equals: unknown, extra: Record<string, unknown> = {}) => ({
  id,
  title: `Upiši ${cell}`,
  instruction: `Upiši ${String(equals)} u ${cell}.`,
  condition: { type: 'value', sheet: 'Data', cell, equals },
  ...extra,
});

const activity = (steps: unknown[], extra: Record<string, unknown> = {}) => ({ activityId: 'test-activity', title: 'Test', steps, ...extra });

describe('flow mode', () => {
  test('steps complete in order, an edit that satisfies several steps moves the flow on at once', async () => {
    const h = await startRuntime(sessions, activity([valueStep('a', 'B2', 10), valueStep('b', 'C2', 5), valueStep('c', 'D2', 1)]));
    assert.equal(h.runtime.state.activeStepId, 'a');
    h.edit(1, 2, [[5]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['a']?.attempts, 0, 'C2 is not what step a looks at');
    h.edit(1, 1, [[10]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['a']?.status, 'completed');
    assert.equal(h.runtime.state.steps['b']?.status, 'completed', 'b already held when entered');
    assert.equal(h.runtime.state.activeStepId, 'c');
    h.edit(1, 3, [[1]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.flowFinished, true);
    assert.notEqual(h.runtime.state.completedAt, '');
    assert.ok(types(h.runtime).includes('activity_completed'));
  });

  test('too many wrong attempts branch through a message node and re-enter the step', async () => {
    const h = await startRuntime(
      sessions,
      activity(
        [
          valueStep('a', 'B2', 10, { flow: { onIncorrect: { target: 'node:help', afterAttempts: 2 } } }),
          valueStep('b', 'C2', 5),
        ],
        { flowNodes: [{ id: 'help', type: 'message', feedback: { message: 'Pogledaj B2.' }, next: 'a' }] },
      ),
    );
    h.edit(1, 1, [[1]]);
    h.timers.advance(20);
    h.edit(1, 1, [[2]]);
    h.timers.advance(20);
    const log = types(h.runtime);
    assert.ok(log.includes('step_branched'));
    assert.ok(log.includes('flow_node_message'));
    assert.equal(h.runtime.state.activeStepId, 'a');
    assert.equal(h.runtime.state.steps['a']?.status, 'active', 'a branched step is started again when entered');
    assert.equal(h.runtime.state.steps['a']?.attempts, 2, 'attempts are never reset');
    assert.equal(h.runtime.feedback?.items[0]?.['message'], 'Pogledaj B2.');
    h.edit(1, 1, [[10]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.activeStepId, 'b');
  });

  test('a success rule to its own step ends with self_loop; two message nodes in a ring end with flow_guard', async () => {
    const self = await startRuntime(sessions, activity([valueStep('a', 'B2', 10, { flow: { onComplete: 'a' } })]));
    self.edit(1, 1, [[10]]);
    self.timers.advance(20);
    assert.equal(self.runtime.state.events.find((e) => e.type === 'flow_finish')?.['reason'], 'self_loop');
    const ring = await startRuntime(
      sessions,
      activity([valueStep('a', 'B2', 10)], {
        flowStart: 'node:x',
        flowNodes: [
          { id: 'x', type: 'message', feedback: { message: 'x' }, next: 'node:y' },
          { id: 'y', type: 'message', feedback: { message: 'y' }, next: 'node:x' },
        ],
      }),
    );
    assert.equal(ring.runtime.state.flowFinished, true);
    assert.equal(ring.runtime.state.events.find((e) => e.type === 'flow_finish')?.['reason'], 'flow_guard');
  });

  test('a wait→message→wait loop with zero delay yields to the timer and is cut', async () => {
    const h = await startRuntime(
      sessions,
      activity([valueStep('a', 'B2', 10)], {
        flowStart: 'node:w',
        flowNodes: [
          { id: 'w', type: 'wait', delayMs: 0, next: 'node:m' },
          { id: 'm', type: 'message', feedback: { message: 'opet' }, next: 'node:w' },
        ],
      }),
    );
    // Starting returns with the flow parked in the wait: nothing ran synchronously.
    assert.equal(h.runtime.state.activeFlowNodeId, 'w');
    h.timers.advance(0, 1000);
    assert.equal(h.runtime.state.flowFinished, true);
    assert.ok(h.timers.fired < 200, `fired ${h.timers.fired} timers`);
    assert.equal(h.runtime.state.events.filter((e) => e.type === 'flow_finish').at(-1)?.['reason'], 'flow_guard');
  });

  test('a condition node routes by the referenced step; a wait node waits its delay', async () => {
    const h = await startRuntime(
      sessions,
      activity([valueStep('a', 'B2', 10, { flow: { onComplete: 'node:pause' } }), valueStep('b', 'C2', 5), valueStep('c', 'D2', 1)], {
        flowNodes: [
          { id: 'pause', type: 'wait', delayMs: 3000, next: 'node:q' },
          { id: 'q', type: 'condition', conditionRef: 'b', trueTarget: 'c', falseTarget: 'b' },
        ],
      }),
    );
    h.edit(1, 1, [[10]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.activeFlowNodeId, 'pause');
    h.timers.advance(2900);
    assert.equal(h.runtime.state.activeFlowNodeId, 'pause');
    h.timers.advance(200);
    assert.equal(h.runtime.state.activeStepId, 'b', 'the condition of b does not hold yet');
    const condition = h.runtime.state.events.find((e) => e.type === 'flow_node_condition');
    assert.equal(condition?.['success'], false);
  });

  test('a definition without steps completes at once', async () => {
    const h = await startRuntime(sessions, activity([]));
    assert.notEqual(h.runtime.state.completedAt, '');
    const open = await startRuntime(sessions, activity([], { settings: { strictOrder: false } }));
    assert.notEqual(open.runtime.state.completedAt, '');
  });
});

describe('attempts and feedback', () => {
  test('incorrect feedback after 2 attempts, then every 3 more', async () => {
    const h = await startRuntime(
      sessions,
      activity([valueStep('a', 'B2', 10, { feedback: { onIncorrect: { message: 'Ne baš.', afterAttempts: 2, repeatEvery: 3 } } })]),
    );
    const shownAt: number[] = [];
    for (let n = 1; n <= 9; n++) {
      const before = h.runtime.feedback?.token;
      h.edit(1, 1, [[n]]);
      h.timers.advance(20);
      if (h.runtime.feedback && h.runtime.feedback.token !== before) shownAt.push(n);
    }
    assert.deepEqual(shownAt, [2, 5, 8]);
  });

  test('a paste reaching the looked-at cell counts, though the active cell is elsewhere; a selection never counts', async () => {
    const h = await startRuntime(sessions, activity([valueStep('a', 'C3', 10)]));
    // A 3×3 block pasted at A1: the active cell stays A1, C3 is changed.
    h.edit(0, 0, [[1, 1, 1], [1, 1, 1], [1, 1, 1]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['a']?.attempts, 1);
    h.select(2, 2);
    h.timers.advance(1000);
    assert.ok(types(h.runtime).includes('selection_changed'));
    assert.equal(h.runtime.state.steps['a']?.attempts, 1);
  });

  test('two edits within one queued evaluation both reach the check', async () => {
    const h = await startRuntime(sessions, activity([valueStep('a', 'C3', 10)]));
    h.edit(2, 2, [[1]]);
    h.edit(0, 0, [[2]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['a']?.attempts, 1, 'the first edit touched C3; the second, dropped before, must not hide it');
  });

  test('a condition that looks at no cells counts every failing edit; a manual check logs without counting', async () => {
    const h = await startRuntime(sessions, activity([{ id: 'a', condition: { type: 'sheetCount', equals: 2 } }]));
    h.edit(5, 5, [['x']]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['a']?.attempts, 1);
    h.runtime.manualCheck();
    assert.equal(h.runtime.state.steps['a']?.attempts, 1);
    assert.equal(h.runtime.state.events.at(-1)?.type === 'manual_check' || types(h.runtime).includes('manual_check'), true);
  });

  test('idle feedback fires after a quiet period and again after the next edit', async () => {
    const h = await startRuntime(
      sessions,
      activity([valueStep('a', 'B2', 10, { triggers: { idleAfterMs: 5000 }, feedback: { onIdle: { message: 'Trebaš pomoć?' } } })]),
    );
    h.timers.advance(4000);
    assert.equal(h.runtime.state.steps['a']?.idleCount, 0);
    h.timers.advance(1500);
    assert.equal(h.runtime.state.steps['a']?.idleCount, 1);
    h.timers.advance(20000);
    assert.equal(h.runtime.state.steps['a']?.idleCount, 1, 'fires once per quiet period');
    h.edit(4, 4, [[1]]);
    h.timers.advance(5100);
    assert.equal(h.runtime.state.steps['a']?.idleCount, 2);
  });
});

describe('observe progression', () => {
  test('"Dalje" and "Završi" move the display; completion is recorded independently', async () => {
    const h = await startRuntime(
      sessions,
      activity([valueStep('a', 'B2', 10), valueStep('b', 'C2', 5)], { settings: { progression: 'observe', feedbackEnabled: false } }),
    );
    assert.equal(h.runtime.visibleStepIndex(), 0);
    h.edit(1, 2, [[5]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['b']?.status, 'completed', 'every step is checked silently');
    h.runtime.next();
    assert.equal(h.runtime.visibleStepIndex(), 1);
    h.runtime.next();
    assert.equal(h.runtime.state.displayFinished, true);
    assert.equal(h.runtime.state.completedAt, '', 'a was never done');
    h.edit(1, 1, [[10]]);
    h.timers.advance(20);
    assert.notEqual(h.runtime.state.completedAt, '');
    assert.deepEqual(types(h.runtime).filter((t) => t.startsWith('manual_')), ['manual_next', 'manual_finish']);
  });
});

describe('instructor messages', () => {
  const messages = (gate: string, timeout = 0) =>
    activity([valueStep('a', 'B2', 10, { feedback: { onComplete: { message: 'Bravo' } } }), valueStep('b', 'C2', 5)], {
      participantUI: { mode: 'instructorMessages', messageGate: gate, messageGateTimeoutMs: timeout },
    });

  test('with the gate "closed" nothing is checked until the message is closed, or its timeout passes', async () => {
    const h = await startRuntime(sessions, messages('closed'));
    h.edit(1, 1, [[10]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.instructorMessages.length, 1);
    h.edit(1, 2, [[5]]);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['b']?.status, 'active', 'blocked by the unclosed message');
    const id = h.runtime.state.instructorMessages[0]?.id ?? '';
    h.runtime.openMessage(id);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['b']?.status, 'active');
    h.runtime.closeMessage(id);
    h.timers.advance(20);
    assert.equal(h.runtime.state.steps['b']?.status, 'completed');

    const t = await startRuntime(sessions, messages('closed', 30000));
    t.edit(1, 1, [[10]]);
    t.edit(1, 2, [[5]]);
    t.timers.advance(29000);
    assert.equal(t.runtime.state.steps['b']?.status, 'active');
    t.timers.advance(1100);
    assert.equal(t.runtime.state.steps['b']?.status, 'completed');
    assert.equal(t.runtime.state.instructorMessages[0]?.closedAt, '', 'a released message is not marked closed');
  });

  test('one delivery key yields one message; the 201st message drops the oldest', async () => {
    const h = await startRuntime(sessions, messages('none'));
    const first = h.runtime.deliver({ message: 'x' }, { deliveryKey: 'k' });
    const again = h.runtime.deliver({ message: 'y' }, { deliveryKey: 'k' });
    assert.equal(again?.id, first?.id);
    assert.equal(h.runtime.deliver([], { deliveryKey: 'empty' }), null);
    for (let i = 0; i < 200; i++) h.runtime.deliver({ message: String(i) }, {});
    assert.equal(h.runtime.state.instructorMessages.length, 200);
    assert.equal(h.runtime.state.instructorMessages.some((m) => m.id === first?.id), false);
  });

  test('playback metrics: milestones once each, the threshold, completion', async () => {
    const store = new MemoryStore();
    const def = activity([valueStep('a', 'B2', 10)], { participantUI: { mode: 'instructorMessages', mediaExposureThresholdPercent: 60 } });
    const h = await startRuntime(sessions, def, { store });
    const m = h.runtime.deliver([{ type: 'audio', src: 'data:audio/wav;base64,AAAA' }], {});
    const id = m?.id ?? '';
    await h.runtime.settled();
    store.writes.length = 0;
    h.runtime.mediaProgress(id, 0, 'audio', 'play', 0, 0);
    h.runtime.mediaProgress(id, 0, 'audio', 'time', 500, 0);
    h.runtime.mediaProgress(id, 0, 'audio', 'time', 520, 2000);
    h.runtime.mediaProgress(id, 0, 'audio', 'time', 1300, 2000);
    h.runtime.mediaProgress(id, 0, 'audio', 'time', 400, 2000);
    h.runtime.mediaProgress(id, 0, 'audio', 'ended', 1990, 2000);
    const progress = h.runtime.state.events.filter((e) => e.type === 'instructor_audio_progress').map((e) => e['thresholdPercent']);
    assert.deepEqual(progress, [25, 50, 75, 90, 100]);
    await h.runtime.settled();
    assert.equal(store.writes.flatMap((w) => w.puts).filter((p) => p.startsWith('msgspec:')).length, 0, 'playback never rewrites the message items');
    const reloaded = await startRuntime(sessions, def, { store });
    assert.deepEqual(reloaded.runtime.message(id)?.spec, [{ type: 'audio', src: 'data:audio/wav;base64,AAAA' }]);
    assert.equal(reloaded.runtime.message(id)?.metrics.media['0']?.completionCount, 1);
    const metric = h.runtime.message(id)?.metrics.media['0'];
    assert.equal(metric?.completionCount, 1);
    assert.equal(metric?.maxPercent, 100);
    assert.notEqual(metric?.thresholdReachedAt, '');
    assert.equal(h.runtime.state.events.filter((e) => e.type === 'instructor_audio_threshold_reached').length, 1);
  });
});

describe('state in the store', () => {
  test('a reload resumes attempts and completed steps without loading the template again', async () => {
    const store = new MemoryStore();
    const template = sheetBook([[0, 0, { v: 'Predložak' }]]);
    const def = activity([valueStep('a', 'B2', 10), valueStep('b', 'C2', 5)], { initialWorkbook: template });
    const first = await startRuntime(sessions, def, { store });
    assert.equal(first.runtime.state.templateLoaded, true);
    first.edit(1, 1, [[3]]);
    first.timers.advance(20);
    first.edit(1, 1, [[10]]);
    first.timers.advance(20);
    first.edit(1, 2, [[1]]);
    first.timers.advance(20);
    await first.runtime.settled();
    first.timers.advance(1000);
    await first.runtime.settled();
    const events = first.runtime.state.events.length;
    const second = await startRuntime(sessions, def, { store });
    assert.equal(second.runtime.state.steps['a']?.status, 'completed');
    assert.equal(second.runtime.state.steps['a']?.attempts, 1);
    assert.equal(second.runtime.state.steps['b']?.attempts, 1);
    assert.equal(second.runtime.state.activeStepId, 'b');
    assert.equal(types(second.runtime).filter((t) => t === 'template_loaded').length, 1);
    assert.ok(types(second.runtime).includes('workbook_restored'), 'the work comes back with the state');
    assert.equal(second.bridge.cell('Data', 1, 1)?.v, 10);
    assert.equal(second.bridge.cell('Data', 0, 0)?.v, 'Predložak');
    assert.equal(second.runtime.state.events.slice(0, events).map((e) => e.id).join(), first.runtime.state.events.map((e) => e.id).join());
    assert.equal(second.runtime.state.events.find((e) => e.type === 'activity_open' && e['resumed'] === true) !== undefined, true);
    const fresh = await startRuntime(sessions, def, { store, reset: true });
    assert.equal(fresh.runtime.state.steps['a']?.status, 'active');
    assert.equal(types(fresh.runtime).includes('template_loaded'), true);
  });

  test('a branched step stays branched across a reload', async () => {
    const store = new MemoryStore();
    const def = activity([valueStep('a', 'B2', 10, { flow: { onIncorrect: { target: 'b', afterAttempts: 1 } } }), valueStep('b', 'C2', 5)]);
    const h = await startRuntime(sessions, def, { store });
    h.edit(1, 1, [[1]]);
    h.timers.advance(20);
    await h.runtime.settled();
    const again = await startRuntime(sessions, def, { store });
    assert.equal(again.runtime.state.steps['a']?.status, 'branched');
    assert.equal(again.runtime.state.activeStepId, 'b');
  });

  test('an edit writes only what it changed: the head, its events and the step it touched', async () => {
    const store = new MemoryStore();
    const h = await startRuntime(sessions, activity(Array.from({ length: 30 }, (_, i) => valueStep(`s${i}`, `B${i + 2}`, 1000 + i))), { store });
    await h.runtime.settled();
    store.writes.length = 0;
    h.edit(1, 1, [[1]]);
    h.timers.advance(20);
    await h.runtime.settled();
    const parts = store.writes.flatMap((w) => w.puts);
    assert.ok(parts.length > 0);
    for (const part of parts) assert.match(part, /^(head|ev:\d+|step:s0)$/, part);
    assert.equal(new Set(parts.filter((p) => p.startsWith('ev:'))).size, parts.filter((p) => p.startsWith('ev:')).length, 'each event is written once');
  });

  test('the log keeps the newest maxEvents and deletes the dropped ones from the store', async () => {
    const store = new MemoryStore();
    const h = await startRuntime(sessions, activity([valueStep('a', 'B2', 10)], { settings: { maxEvents: 100 } }), { store });
    for (let i = 0; i < 150; i++) h.runtime.logEvent('external_event', { i });
    await h.runtime.settled();
    assert.equal(h.runtime.state.events.length, 100);
    assert.equal(h.runtime.state.events.at(-1)?.['i'], 149);
    assert.equal([...store.rows.keys()].filter((k) => k.includes('\nev:')).length, 100);
    const again = await startRuntime(sessions, activity([valueStep('a', 'B2', 10)], { settings: { maxEvents: 100 } }), { store });
    assert.equal(again.runtime.state.events[0]?.['i'] !== undefined, true);
  });

  test('a failing write is reported, not ignored', async () => {
    const store = new MemoryStore();
    const h = await startRuntime(sessions, activity([valueStep('a', 'B2', 10)]), { store });
    await h.runtime.settled();
    store.failWrites = true;
    h.edit(1, 1, [[1]]);
    h.timers.advance(20);
    await h.runtime.settled();
    assert.ok(h.storageErrors.some((e) => e instanceof Error && /quota/.test(e.message)));
    assert.ok(h.runtime.storageError);
  });

  test('states are kept apart by participant and session; removing a participant leaves others', async () => {
    const store = new MemoryStore();
    const def = activity([valueStep('a', 'B2', 10)]);
    const ana = await startRuntime(sessions, def, { store, participant: 'ana' });
    ana.edit(1, 1, [[3]]);
    ana.timers.advance(20);
    await ana.runtime.settled();
    const ivo = await startRuntime(sessions, def, { store, participant: 'ivo' });
    assert.equal(ivo.runtime.state.steps['a']?.attempts, 0);
    await ivo.runtime.settled();
    await store.removeParticipant('ana');
    assert.equal([...store.rows.values()].some((r) => r.participantId === 'ana'), false);
    assert.equal([...store.rows.values()].some((r) => r.participantId === 'ivo'), true);
  });
});

describe('exports', () => {
  test('the JSON record carries the log and the steps; the CSV names the file safely', async () => {
    const h = await startRuntime(sessions, activity([valueStep('a', 'B2', 10)], { activityId: 'moja aktivnost/1' }), { participant: 'P 1' });
    h.edit(1, 1, [[2]]);
    h.timers.advance(20);
    const json = h.runtime.exportFile('json');
    assert.equal(json.name, 'moja-aktivnost-1-P-1-S-1.json');
    const payload = JSON.parse(json.text) as Record<string, unknown>;
    assert.equal(payload['kind'], 'tavro-calculate-activity-log');
    assert.ok(Array.isArray(payload['events']));
    assert.equal(payload['workbook'], undefined);
    const csv = h.runtime.exportFile('csv');
    assert.equal(csv.mime, 'text/csv;charset=utf-8');
    const action = csv.text.split('\n').find((line) => line.includes('"workbook_action"'));
    assert.match(action ?? '', /"B2"/);
  });
});

describe('timers in virtual time', () => {
  test('selection polling never runs faster than 200 ms', async () => {
    const timers = new VirtualTimers();
    const h = await startRuntime(sessions, activity([valueStep('a', 'B2', 10)], { settings: { selectionPollMs: 10 } }), { timers });
    const before = timers.fired;
    timers.advance(1000);
    assert.ok(timers.fired - before <= 5, `${timers.fired - before} polls in a second`);
    assert.ok(h.runtime);
  });
});
