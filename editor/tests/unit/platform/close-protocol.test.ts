import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CloseProtocol, type CloseDecision } from '../../../src/platform/close-protocol';
import { deferred, fakeHost, tick } from './fake-host';

function setUp(decisions: CloseDecision[]) {
  const host = fakeHost();
  let questions = 0;
  const close = new CloseProtocol(host.call, async () => {
    questions += 1;
    return decisions.shift() ?? 'cancel';
  });
  return { host, close, questions: () => questions };
}

describe('close protocol', () => {
  test('answers without a save', async () => {
    const cases: Array<{ decision: CloseDecision; finishes: number }> = [
      { decision: 'discard', finishes: 1 },
      { decision: 'cancel', finishes: 0 },
    ];
    for (const c of cases) {
      const { host, close } = setUp([c.decision]);
      await close.requestClose();
      assert.equal(host.named('finish_close').length, c.finishes, c.decision);
      assert.equal(close.asking, false, c.decision);
    }
  });

  test('close requests while the question is open show one question', async () => {
    const host = fakeHost();
    const answer = deferred<CloseDecision>();
    let questions = 0;
    const close = new CloseProtocol(host.call, () => {
      questions += 1;
      return answer.promise;
    });
    const first = close.requestClose();
    await close.requestClose();
    await close.requestClose();
    answer.resolve('cancel');
    await first;
    assert.equal(questions, 1);
  });

  test('the guard stays set until the save the answer started has ended', async () => {
    const outcomes: Array<{ name: string; end(close: CloseProtocol, save: ReturnType<typeof deferred<void>>): void; finishes: number }> = [
      { name: 'saved and clean', end: (close) => close.completeCloseSave(true), finishes: 1 },
      { name: 'save failed', end: (close) => close.completeCloseSave(false), finishes: 0 },
      // A handler that returns its save: the guard follows that save even without a report.
      { name: 'save settled without a report', end: (_close, save) => save.resolve(), finishes: 0 },
      { name: 'save threw', end: (_close, save) => save.reject(new Error('disk full')), finishes: 0 },
    ];
    for (const o of outcomes) {
      const { host, close, questions } = setUp(['save', 'save']);
      const save = deferred<void>();
      let saves = 0;
      close.onRequestSaveBeforeClose(() => {
        saves += 1;
        return save.promise;
      });
      await close.requestClose();
      assert.equal(close.asking, true, `${o.name}: asking while saving`);
      await close.requestClose();
      assert.equal(questions(), 1, `${o.name}: no second question`);
      assert.equal(saves, 1, `${o.name}: no second save`);
      o.end(close, save);
      await tick();
      await tick();
      assert.equal(close.asking, false, `${o.name}: guard released`);
      assert.equal(host.named('finish_close').length, o.finishes, o.name);
    }
  });

  test('a handler that throws leaves the window open and the guard released', async () => {
    const { host, close } = setUp(['save']);
    close.onRequestSaveBeforeClose(() => {
      throw new Error('no workbook');
    });
    await close.requestClose();
    assert.equal(close.asking, false);
    assert.equal(host.named('finish_close').length, 0);
  });

  test('a failed finish_close does not leave the guard set', async () => {
    const host = fakeHost({ finish_close: new Error('the window is closed') });
    const close = new CloseProtocol(host.call, async () => 'discard');
    await close.requestClose();
    assert.equal(close.asking, false);
  });
});
