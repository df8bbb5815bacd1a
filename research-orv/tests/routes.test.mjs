// The study API through real HTTP on loopback: the intake chain, tokens, assignment, events,
// solutions, the administrator routes and their error codes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { FIXTURE_VERSION as V, OrvClient } from '../load/orv-client.mjs';
import { PACKAGE_DIR, startServer, studyDirWith, tempDir } from './support/server-process.mjs';

const STUDY = { studyId: 'orv-test-study', protocolVersion: 'Orv-test-1' };
const ADMIN = 'admin-secret-for-tests';
let server;
let n = 0;
const client = (extra = {}) => {
  n += 1;
  return new OrvClient(server.base, { ...STUDY, participantId: `P${n}`, sessionId: `S${n}`, ...extra });
};

before(async () => {
  server = await startServer({ TAVRO_ORV_ADMIN_TOKEN: ADMIN });
});
after(() => server.stop());

const consentBody = {
  consentVersion: V,
  responses: { information_read: true, voluntary: true, data_processing: true },
};

describe('identity and tokens', () => {
  test('refused identities', async () => {
    const cases = [
      [{ studyId: 'other' }, 'invalid_study'],
      [{ protocolVersion: 'other' }, 'invalid_protocol'],
      [{ participantId: '' }, 'invalid_identity'],
      [{ sessionId: 42 }, 'invalid_identity'],
    ];
    for (const [change, code] of cases) {
      const c = client();
      const r = await c.post('/intake/status', change);
      assert.equal(r.status, 400, code);
      assert.equal(r.body.error, code);
      assert.ok(r.body.serverNow);
    }
  });

  test('the first status issues a token once; later calls need it', async () => {
    const c = client();
    const first = await c.post('/intake/status');
    assert.equal(first.status, 200);
    assert.match(first.body.sessionToken, /^[A-Za-z0-9_-]{43}$/);
    const again = await c.post('/intake/status');
    assert.equal(again.body.sessionToken, undefined);
    for (const token of ['', 'wrong', first.body.sessionToken.slice(1)]) {
      const r = await c.post('/intake/status', {}, { token });
      assert.equal(r.status, 401);
      assert.equal(r.body.error, 'invalid_session_token');
    }
  });

  test('only status and consent create a record; other routes of an unknown id are refused', async () => {
    for (const route of ['/intake/eligibility', '/intake/screening', '/intake/technical', '/intake/instruction', '/intake/events', '/session/start', '/session/practice-start', '/session/state', '/events']) {
      const r = await client().post(route, {});
      assert.equal(r.status, 401, route);
      assert.equal(r.body.error, 'invalid_session_token');
    }
    const c = client();
    const r = await c.post('/intake/consent', consentBody);
    assert.equal(r.status, 200);
    assert.ok(r.body.sessionToken);
    assert.equal(r.body.consentComplete, true);
  });

  test('a refused first consent creates nothing', async () => {
    const c = client();
    const r = await c.post('/intake/consent', { consentVersion: 'old', responses: {} });
    assert.equal(r.body.error, 'invalid_consent_version');
    const s = await c.post('/intake/status');
    assert.ok(s.body.sessionToken, 'record created only now');
  });

  test('a second session id for the same participant is refused at every intake route', async () => {
    const c = client();
    await c.completeIntake();
    const other = new OrvClient(server.base, { ...c.identity, sessionId: 'another' });
    other.token = c.token;
    for (const route of ['/intake/status', '/intake/consent', '/intake/eligibility', '/intake/screening', '/intake/technical', '/intake/instruction', '/intake/events']) {
      const r = await other.post(route, {});
      assert.equal(r.body.error, 'participant_already_has_intake_session', route);
    }
  });

  test('ids that clean to the same text are refused, not merged', async () => {
    const a = client({ participantId: 'ana marija' });
    await a.ok('/intake/status');
    const b = new OrvClient(server.base, { ...a.identity, participantId: 'ana/marija' });
    b.token = a.token;
    const r = await b.post('/intake/status');
    assert.equal(r.body.error, 'participant_id_conflict');
  });
});

describe('intake steps', () => {
  test('the precondition chain', async () => {
    const c = client();
    await c.ok('/intake/status');
    const steps = [
      ['/intake/eligibility', 'consent_required', '/intake/consent', consentBody],
      ['/intake/screening', 'eligibility_required', '/intake/eligibility', { eligibilityVersion: V, responses: { adult18: 'yes', croatia_residence: 'yes', croatian_language: 'yes', desktop_laptop: 'yes', knows_instructor: 'no' } }],
      ['/intake/technical', 'screening_required', '/intake/screening', { screeningVersion: V, responses: { formulas: 'never', functions: 'never', relative_refs: 'never', absolute_refs: 'never' } }],
      ['/intake/instruction', 'technical_check_required', '/intake/technical', { viewportWidth: 1024, viewportHeight: 650, localStorageAvailable: true, desktopConfirmed: true, audioConfirmed: true, onlineAtSubmit: true }],
      ['/session/start', 'intake_not_complete', '/intake/instruction', { instructionVersion: V, technicalAcknowledged: true }],
    ];
    for (const [route, code, nextRoute, nextBody] of steps) {
      const r = await c.post(route, {});
      assert.equal(r.body.error, code, route);
      await c.ok(nextRoute, nextBody);
    }
    assert.equal((await c.ok('/intake/status')).readyForRandomization, true);
  });

  test('step refusals', async () => {
    const c = client();
    await c.ok('/intake/status');
    let r = await c.post('/intake/consent', { consentVersion: V, responses: { information_read: true, voluntary: 'yes' } });
    assert.equal(r.body.error, 'consent_confirmation_required:voluntary');
    await c.ok('/intake/consent', consentBody);
    r = await c.post('/intake/eligibility', { eligibilityVersion: 'x' });
    assert.equal(r.body.error, 'invalid_eligibility_version');
    await c.ok('/intake/eligibility', {
      eligibilityVersion: V,
      responses: { adult18: 'yes', croatia_residence: 'yes', croatian_language: 'yes', desktop_laptop: 'yes', knows_instructor: 'no' },
    });
    const good = { formulas: 'basic', functions: 'never', relative_refs: 'never', absolute_refs: 'never' };
    r = await c.post('/intake/screening', { screeningVersion: V, responses: { ...good, functions: 'expert' } });
    assert.equal(r.body.error, 'invalid_screening_response:functions');
    r = await c.post('/intake/screening', { screeningVersion: 'x', responses: good });
    assert.equal(r.body.error, 'invalid_screening_version');
    r = await c.post('/intake/technical', {});
    assert.equal(r.body.error, 'screening_required');
    await c.ok('/intake/screening', { screeningVersion: V, responses: good });
    r = await c.post('/intake/technical', { viewportWidth: 1023, viewportHeight: 800, localStorageAvailable: true, desktopConfirmed: true, audioConfirmed: true, onlineAtSubmit: 'yes' });
    assert.equal(r.status, 200);
    assert.equal(r.body.technicalPassed, false);
    assert.deepEqual(r.body.technicalFailures, ['viewport_width', 'online']);
    r = await c.post('/intake/instruction', { instructionVersion: V, technicalAcknowledged: true });
    assert.equal(r.body.error, 'technical_check_required');
  });

  test('eligibility failure excludes; answers after exclusion are refused', async () => {
    const c = client();
    await c.ok('/intake/consent', consentBody);
    const r = await c.ok('/intake/eligibility', {
      eligibilityVersion: V,
      responses: { adult18: 'yes', croatia_residence: 'yes', croatian_language: 'yes', desktop_laptop: 'yes', knows_instructor: 'yes' },
    });
    assert.equal(r.excluded, true);
    assert.equal(r.exclusionReason, 'eligibility_criteria');
    assert.equal(r.eligible, false);
    const again = await c.post('/intake/eligibility', { eligibilityVersion: V, responses: {} });
    assert.equal(again.body.error, 'participant_not_eligible');
    const start = await c.post('/session/start');
    assert.equal(start.body.error, 'participant_not_eligible');
  });

  test('screening scores 3, 7 and 8 give low, moderate and advanced (excluded)', async () => {
    const answers = {
      3: ['advanced', 'never', 'never', 'never'],
      7: ['advanced', 'advanced', 'with_help', 'never'],
      8: ['advanced', 'advanced', 'basic', 'never'],
    };
    const expected = { 3: ['low', false], 7: ['moderate', false], 8: ['advanced', true] };
    for (const score of [3, 7, 8]) {
      const c = client();
      await c.ok('/intake/consent', consentBody);
      await c.ok('/intake/eligibility', {
        eligibilityVersion: V,
        responses: { adult18: 'yes', croatia_residence: 'yes', croatian_language: 'yes', desktop_laptop: 'yes', knows_instructor: 'no' },
      });
      const [f, fn, rel, abs] = answers[score];
      const r = await c.ok('/intake/screening', {
        screeningVersion: V,
        responses: { formulas: f, functions: fn, relative_refs: rel, absolute_refs: abs },
      });
      assert.equal(r.experienceStratum, expected[score][0], `score ${score}`);
      assert.equal(r.excluded, expected[score][1]);
      if (r.excluded) assert.equal(r.exclusionReason, 'advanced_experience');
    }
  });
});

describe('session', () => {
  test('start twice gives the same condition; intake answers are frozen after assignment', async () => {
    const c = client();
    await c.completeIntake({ stratum: 'moderate' });
    const a = await c.ok('/session/start');
    const b = await c.ok('/session/start');
    assert.ok(['C0', 'C1', 'C2'].includes(a.condition));
    assert.equal(b.condition, a.condition);
    assert.equal(a.experienceStratum, 'moderate');
    const status = await c.ok('/intake/status');
    assert.equal(status.randomized, true);
    const r = await c.post('/intake/screening', { screeningVersion: V, responses: {} });
    assert.equal(r.body.error, 'participant_already_randomized');
  });

  test('practice clock is fixed by the first call; state keeps only its fields', async () => {
    const c = client();
    await c.completeIntake();
    await c.ok('/session/start');
    const first = await c.ok('/session/practice-start');
    assert.equal(Date.parse(first.practiceDeadline) - Date.parse(first.practiceStartedAt), 1800 * 1000);
    const second = await c.ok('/session/practice-start');
    assert.equal(second.practiceStartedAt, first.practiceStartedAt);
    assert.equal(second.practiceDeadline, first.practiceDeadline);
    await c.ok('/session/state', {
      state: { phase: 'SIMS', practiceActivityIndex: 2, startedActivityIds: ['p01', 'p02'], condition: 'C2', events: [1, 2] },
    });
    const resumed = await c.ok('/session/start');
    assert.deepEqual(resumed.clientState, { phase: 'SIMS', practiceActivityIndex: 2, startedActivityIds: ['p01', 'p02'] });
    assert.equal(resumed.practiceDeadline, first.practiceDeadline);
  });

  test('events: 250 of 300 stored, a resend stores nothing new, condition comes from the server', async () => {
    const c = client();
    await c.completeIntake();
    const { condition } = await c.ok('/session/start');
    const events = Array.from({ length: 300 }, (_, i) => ({ id: `ev-${n}-${i}`, type: 'heartbeat', condition: 'C9', participantId: 'forged' }));
    const first = await c.ok('/events', { events });
    assert.equal(first.received, 300);
    assert.equal(first.acceptedIds.length, 250);
    const again = await c.ok('/events', { events: events.slice(0, 250) });
    assert.deepEqual(again.acceptedIds, first.acceptedIds);
    const skipped = await c.ok('/events', { events: [{ type: 'no id' }, { id: '' }, { id: {} }, 'text', { id: 'dup' }, { id: 'dup' }] });
    assert.deepEqual(skipped.acceptedIds, ['dup']);
    const exported = await exportLines(server.dataDir);
    const mine = exported.filter((e) => e.sessionId === c.identity.sessionId);
    assert.equal(mine.length, 251);
    assert.ok(mine.every((e) => e.condition === condition && e.participantId === c.identity.participantId));
  });

  test('events of a participant without a session are refused', async () => {
    const c = client();
    await c.completeIntake();
    const r = await c.post('/events', { events: [{ id: 'a' }] });
    assert.equal(r.body.error, 'unknown_session');
    const i = await c.ok('/intake/events', { events: [{ id: 'a', condition: 'C1' }] });
    assert.deepEqual(i.acceptedIds, ['a']);
  });

  test('final solutions: invalid workbook refused, a second kept beside the first', async () => {
    const c = client();
    await c.completeIntake();
    await c.ok('/session/start');
    for (const workbook of [undefined, [], { sheets: 'x' }]) {
      const r = await c.post('/session/final-solution', { workbook });
      assert.equal(r.body.error, 'invalid_workbook_solution');
    }
    const one = await c.ok('/session/final-solution', { graderVersion: 'g', submittedAt: 'now', workbook: { sheets: [{ name: 'A' }] } });
    const two = await c.ok('/session/final-solution', { workbook: { sheets: [{ name: 'B' }] } });
    assert.equal(one.ok, true);
    assert.ok(two.storedAt >= one.storedAt);
    const dir = await exportFolder(server.dataDir);
    const first = JSON.parse(fs.readFileSync(path.join(dir, 'solutions', `${c.identity.participantId}.json`), 'utf8'));
    const second = JSON.parse(fs.readFileSync(path.join(dir, 'solutions', `${c.identity.participantId}@2.json`), 'utf8'));
    assert.equal(first.workbook.sheets[0].name, 'A');
    assert.equal(second.workbook.sheets[0].name, 'B');
    assert.equal(first.schema, 'tavro.calculate.orv.blind-solution');
    assert.equal('condition' in first, false);
    for (let i = 2; i < 10; i += 1) await c.ok('/session/final-solution', { workbook: { sheets: [] } });
    const over = await c.post('/session/final-solution', { workbook: { sheets: [] } });
    assert.equal(over.body.error, 'too_many_final_solutions');
  });
});

describe('requests', () => {
  test('bodies over the limit and bodies that are not JSON', async () => {
    const c = client();
    const big = `{"x":"${'a'.repeat(1000001 - 8)}"}`;
    assert.equal(Buffer.byteLength(big), 1000001);
    let r = await c.post('/intake/status', {}, { raw: big });
    assert.equal(r.body.error, 'request_too_large');
    r = await c.post('/intake/status', {}, { raw: '{"studyId":' });
    assert.equal(r.status, 400);
    assert.match(r.body.error, /JSON/);
  });

  test('unknown API paths and methods', async () => {
    let res = await fetch(`${server.base}/api/orv/nothing`, { method: 'POST' });
    assert.equal(res.status, 404);
    assert.equal((await res.json()).error, 'not_found');
    res = await fetch(`${server.base}/api/orv/intake/status`);
    assert.equal(res.status, 405);
    res = await fetch(`${server.base}/api/orv/health`);
    const h = await res.json();
    assert.equal(h.ok, true);
    assert.equal(h.mode, 'technical-pilot');
    assert.equal(res.headers.get('cache-control'), 'no-store');
    assert.equal(res.headers.get('x-content-type-options'), 'nosniff');
    assert.equal(res.headers.get('referrer-policy'), 'no-referrer');
  });

  test('the study entry forwards only the participant and session', async () => {
    const res = await fetch(
      `${server.base}/orv?participant=P%201&session=s1&orvApi=https://elsewhere/api&activityConfig=https://elsewhere/x.json&orvManifest=//elsewhere/m.json`,
      { redirect: 'manual' },
    );
    assert.equal(res.status, 302);
    const target = new URL(res.headers.get('location'), server.base);
    assert.equal(target.pathname, '/editor/index-study.html');
    assert.deepEqual(Object.fromEntries(target.searchParams), {
      participant: 'P 1',
      session: 's1',
      orvResearch: '1',
      activity: '1',
      activityConfig: '../research-orv/activity-config.json',
      orvManifest: '../research-orv/study-manifest.json',
    });
  });
});

describe('administrator', () => {
  test('summary refused without the right token, given with it', async () => {
    for (const headers of [{}, { 'x-tavro-orv-admin-token': '' }, { 'x-tavro-orv-admin-token': 'admin' }]) {
      const res = await fetch(`${server.base}/api/orv/admin/summary`, { headers });
      assert.equal(res.status, 403);
      assert.equal((await res.json()).error, 'forbidden');
    }
    const res = await fetch(`${server.base}/api/orv/admin/summary`, { headers: { 'x-tavro-orv-admin-token': ADMIN } });
    const s = await res.json();
    assert.equal(res.status, 200);
    assert.equal(s.studyId, STUDY.studyId);
    assert.equal(s.n, s.participants.length);
    assert.equal(s.intakeCounts.total, s.intakeCounts.ready + s.intakeCounts.excluded + s.intakeCounts.pending);
  });

  test('a reissued token replaces the old one', async () => {
    const c = client();
    await c.ok('/intake/status');
    const old = c.token;
    const res = await fetch(`${server.base}/api/orv/admin/session-token`, {
      method: 'POST',
      headers: { 'x-tavro-orv-admin-token': ADMIN, 'content-type': 'application/json' },
      body: JSON.stringify({ participantId: c.identity.participantId }),
    });
    const body = await res.json();
    assert.equal(res.status, 200);
    assert.notEqual(body.sessionToken, old);
    assert.equal((await c.post('/intake/status', {}, { token: old })).status, 401);
    assert.equal((await c.post('/intake/status', {}, { token: body.sessionToken })).status, 200);
  });
});

test('without an administrator token the summary is refused even with an empty header', async () => {
  const s = await startServer({ TAVRO_ORV_ADMIN_TOKEN: '' });
  try {
    const res = await fetch(`${s.base}/api/orv/admin/summary`, { headers: { 'x-tavro-orv-admin-token': '' } });
    assert.equal(res.status, 403);
  } finally {
    await s.stop();
  }
});

test('with block size 6 twelve participants of one stratum get each condition four times', async () => {
  const studyDir = studyDirWith((m) => {
    m.randomization.blockSizes = [6];
  });
  const s = await startServer({ TAVRO_ORV_STUDY_DIR: studyDir });
  try {
    const counts = { C0: 0, C1: 0, C2: 0 };
    for (let i = 0; i < 12; i += 1) {
      const c = new OrvClient(s.base, { ...STUDY, participantId: `B${i}`, sessionId: `s${i}` });
      await c.completeIntake({ stratum: 'low' });
      counts[(await c.ok('/session/start')).condition] += 1;
    }
    assert.deepEqual(counts, { C0: 4, C1: 4, C2: 4 });
  } finally {
    await s.stop();
  }
});

test('block sizes that no block can use are refused at assignment', async () => {
  const studyDir = studyDirWith((m) => {
    m.randomization.blockSizes = [4, 0, -3];
  });
  const s = await startServer({ TAVRO_ORV_STUDY_DIR: studyDir });
  try {
    const c = new OrvClient(s.base, { ...STUDY, participantId: 'X', sessionId: 'x' });
    await c.completeIntake();
    const r = await c.post('/session/start');
    assert.equal(r.body.error, 'invalid_randomization_block_sizes');
    assert.equal((await c.ok('/intake/status')).randomized, false);
  } finally {
    await s.stop();
  }
});

test('a roster admits only listed participants', async () => {
  const studyDir = studyDirWith((m) => {
    m.intake.participantRoster = ['R1'];
  });
  const s = await startServer({ TAVRO_ORV_STUDY_DIR: studyDir });
  try {
    const listed = new OrvClient(s.base, { ...STUDY, participantId: 'R1', sessionId: 'a' });
    assert.equal((await listed.post('/intake/status')).status, 200);
    const stranger = new OrvClient(s.base, { ...STUDY, participantId: 'R2', sessionId: 'a' });
    assert.equal((await stranger.post('/intake/status')).body.error, 'participant_not_listed');
  } finally {
    await s.stop();
  }
});

// Export helpers: the store's view as the data folder shows it.
async function exportFolder(dataDir) {
  const out = tempDir('orv-export-');
  execFileSync(process.execPath, [path.join(PACKAGE_DIR, 'tools', 'export-data.mjs'), out], {
    env: { ...process.env, TAVRO_ORV_DATA_DIR: dataDir },
  });
  return out;
}

async function exportLines(dataDir) {
  const dir = await exportFolder(dataDir);
  return fs
    .readFileSync(path.join(dir, 'events.jsonl'), 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((l) => JSON.parse(l));
}
