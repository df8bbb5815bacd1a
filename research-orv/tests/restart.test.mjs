// A stopped and restarted server carries on where it was: the participant's token, intake,
// assignment, practice clock and events survive.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OrvClient } from '../load/orv-client.mjs';
import { startServer, tempDir } from './support/server-process.mjs';

const STUDY = { studyId: 'orv-test-study', protocolVersion: 'Orv-test-1' };

for (const signal of ['SIGTERM', 'SIGKILL']) {
  test(`after ${signal} and a restart nothing acknowledged is gone`, async () => {
    const dataDir = tempDir('orv-restart-');
    let s = await startServer({ TAVRO_ORV_DATA_DIR: dataDir });
    const c = new OrvClient(s.base, { ...STUDY, participantId: 'R', sessionId: 'r' });
    await c.completeIntake();
    const started = await c.ok('/session/start');
    const clock = await c.ok('/session/practice-start');
    const sent = await c.ok('/events', { events: [{ id: 'x1' }, { id: 'x2' }] });
    await s.stop(signal);
    s = await startServer({ TAVRO_ORV_DATA_DIR: dataDir });
    try {
      c.bases = [s.base];
      assert.equal((await c.ok('/intake/status')).randomized, true);
      const again = await c.ok('/session/start');
      assert.equal(again.condition, started.condition);
      assert.equal(again.practiceDeadline, clock.practiceDeadline);
      const resent = await c.ok('/events', { events: [{ id: 'x1' }, { id: 'x2' }, { id: 'x3' }] });
      assert.deepEqual(resent.acceptedIds, [...sent.acceptedIds, 'x3']);
    } finally {
      await s.stop();
    }
  });
}
