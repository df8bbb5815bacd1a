// A small, fully determined study run (fixed clock and random source) used to produce the
// golden data folder: three participants, one excluded, one with two final solutions.
import http from 'node:http';
import { OrvClient } from '../../load/orv-client.mjs';
import { createOrvApp } from '../../server/app.mjs';

export function fixedClock(startIso = '2026-10-06T08:00:00.000Z') {
  let t = Date.parse(startIso);
  return () => {
    const now = new Date(t).toISOString();
    t += 1000;
    return now;
  };
}

// A small linear congruential source: the same blocks on every run.
export function seededRandomInt(seed = 12345) {
  let s = seed >>> 0;
  return (min, max) => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return min + (s % (max - min));
  };
}

const STUDY = { studyId: 'orv-test-study', protocolVersion: 'Orv-test-1' };

function ev(id, type, phase, clientTimestamp, data = {}) {
  return { id, ...STUDY, phase, clientTimestamp, type, data };
}

export async function runGoldenScenario({ manifest, store, siteDir, studyDir, dataDir }) {
  const app = createOrvApp({
    manifest,
    store,
    siteDir,
    studyDir,
    dataDir,
    now: fixedClock(),
    randomInt: seededRandomInt(),
  });
  const server = http.createServer(app.handle);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    const ana = new OrvClient(base, { ...STUDY, participantId: 'ana', sessionId: 'sess-ana' });
    await ana.completeIntake({ stratum: 'low' });
    await ana.ok('/intake/events', {
      events: [ev('i-ana-1', 'consent_accepted', 'CONSENT', '2026-10-06T08:00:01.000Z', { consentVersion: 'v' })],
    });
    await ana.ok('/session/start');
    await ana.ok('/session/practice-start');
    const t = (s) => `2026-10-06T08:${String(10 + Math.floor(s / 60)).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}.000Z`;
    await ana.ok('/events', {
      events: [
        ev('a1', 'session_ready', 'MESSAGE_1', t(0), { experienceStratum: 'low', resumed: false }),
        ev('a2', 'activity_instructor_text_displayed', 'MESSAGE_1', t(5), { deliveryKey: 'orv:message:1' }),
        ev('a3', 'practice_activity_started', 'PRACTICE_A', t(10), { activityId: 'p01', index: 0 }),
        { ...ev('a4', 'activity_workbook_action', 'PRACTICE_A', t(20)), condition: 'C9' },
        ev('a5', 'window_blur', 'PRACTICE_A', t(30)),
        ev('a6', 'window_focus', 'PRACTICE_A', t(60)),
        ev('a7', 'activity_selection_changed', 'PRACTICE_A', t(70)),
        ev('a8', 'heartbeat', 'PRACTICE_A', t(200), { focused: true }),
        ev('a9', 'practice_activity_submitted', 'PRACTICE_A', t(210), { activityId: 'p01', index: 0, completed: true }),
        ev('a10', 'paste_detected', 'PRACTICE_B', t(215), { contentCaptured: false }),
        ev('a11', 'sims_submitted', 'SIMS', t(220), { itemCount: 2, responses: { SIMS01: 5, SIMS02: 3 } }),
        ev('a12', 'final_test_started', 'FINAL_TEST', t(230), { reason: 'fixed_time_cutoff' }),
        ev('a13', 'final_test_submitted', 'FINAL_TEST', t(240), {
          score: 35,
          earned: 35,
          total: 100,
          criteria: [
            { criterionId: 'FT01', earned: 20, level: 'full', ok: true },
            { criterionId: 'FT02', earned: 15, level: 'full', ok: true },
            { criterionId: 'FT03', earned: 0, level: 'none', ok: false },
          ],
        }),
        ev('a14', 'post_check_submitted', 'POST_CHECK', t(250), { responses: { serious_interruption: 'ne', external_help: 'da' } }),
      ],
    });
    await ana.ok('/session/state', {
      state: { phase: 'COMPLETE', practiceActivityIndex: 1, startedActivityIds: ['p01'], completedAt: '2026-10-06T08:15:00.000Z' },
    });
    await ana.ok('/session/final-solution', {
      graderVersion: '0.4.0-pilot-candidate',
      submittedAt: '2026-10-06T08:14:00.000Z',
      workbook: { sheets: [{ name: 'Završni test', cells: { '1:3': { f: '=B2*C2', v: 240 } } }] },
    });
    await ana.ok('/session/final-solution', {
      graderVersion: '0.4.0-pilot-candidate',
      submittedAt: '2026-10-06T08:14:30.000Z',
      workbook: { sheets: [{ name: 'Završni test', cells: {} }] },
    });

    const ben = new OrvClient(base, { ...STUDY, participantId: 'ben', sessionId: 'sess-ben' });
    await ben.ok('/intake/consent', {
      consentVersion: 'technical-placeholder-0.2',
      responses: { information_read: true, voluntary: true, data_processing: true },
    });
    await ben.ok('/intake/eligibility', {
      eligibilityVersion: 'technical-placeholder-0.2',
      responses: { adult18: 'yes', croatia_residence: 'no', croatian_language: 'yes', desktop_laptop: 'yes', knows_instructor: 'no' },
    });

    const cid = new OrvClient(base, { ...STUDY, participantId: 'cid', sessionId: 'sess-cid' });
    await cid.completeIntake({ stratum: 'moderate' });
    await cid.ok('/session/start');
    await cid.ok('/events', { events: [ev('c1', 'session_ready', 'MESSAGE_1', '2026-10-06T09:00:00.000Z')] });
  } finally {
    await new Promise((r) => server.close(r));
  }
}
