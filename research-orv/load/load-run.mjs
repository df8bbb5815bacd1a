// Load and crash run of the study server: simulated participants on loopback go through the
// intake, the assignment, the practice with events and a final solution, while a server may be
// killed with SIGKILL and restarted. Afterwards the store is exported and checked: every event
// the server acknowledged is there exactly once, every participant has one session, and the
// blocks of every stratum are exactly balanced.
//
//   node research-orv/load/load-run.mjs [--participants 200] [--concurrency 25] [--events 60]
//        [--kill-after 0 (acknowledged events before a SIGKILL; 0 = no kill)] [--instances 1]
//        [--database-url postgres://… (PostgreSQL store; else SQLite)] [--data-dir DIR]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { OrvClient } from './orv-client.mjs';
import { freePort, ServerInstance } from './server-control.mjs';

const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const STUDY_DIR = path.join(PACKAGE_DIR, 'tests', 'fixtures', 'study');
const STUDY = { studyId: 'orv-test-study', protocolVersion: 'Orv-test-1' };
const ADMIN = 'load-run-admin';

const { values: opt } = parseArgs({
  options: {
    participants: { type: 'string', default: '200' },
    concurrency: { type: 'string', default: '25' },
    events: { type: 'string', default: '60' },
    'kill-after': { type: 'string', default: '0' },
    instances: { type: 'string', default: '1' },
    'database-url': { type: 'string', default: '' },
    'data-dir': { type: 'string', default: '' },
  },
});
const participants = Number(opt.participants);
const concurrency = Number(opt.concurrency);
const eventsPerParticipant = Number(opt.events);
const killAfter = Number(opt['kill-after']);
const instanceCount = Number(opt.instances);
const dataDir = opt['data-dir'] || fs.mkdtempSync(path.join(os.tmpdir(), 'orv-load-'));
const storeEnv = opt['database-url']
  ? { TAVRO_ORV_STORE: 'postgres', TAVRO_ORV_DATABASE_URL: opt['database-url'] }
  : { TAVRO_ORV_STORE: 'sqlite' };
if (instanceCount > 1 && !opt['database-url']) {
  console.error('several instances need the PostgreSQL store (--database-url)');
  process.exit(2);
}

const env = {
  ...storeEnv,
  TAVRO_ORV_STUDY_DIR: STUDY_DIR,
  TAVRO_ORV_DATA_DIR: dataDir,
  TAVRO_ORV_ADMIN_TOKEN: ADMIN,
};
const instances = [];
for (let i = 0; i < instanceCount; i += 1) instances.push(new ServerInstance(await freePort(), env));
await Promise.all(instances.map((s) => s.start()));
const bases = instances.map((s) => s.base);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const acked = new Map(); // participant → Set of acknowledged event ids
const solutionsAcked = new Set();
let ackCount = 0;
let killed = false;
let retries = 0;
const eventLatencies = [];

// Retries through network failures and 5xx answers (a server being killed and restarted).
async function reliably(client, route, fields) {
  const deadline = Date.now() + 60000;
  let wait = 50;
  for (;;) {
    let r;
    try {
      r = await client.post(route, fields);
    } catch {
      r = null;
    }
    if (r && r.status === 200) return r.body;
    if (r && r.status === 401 && client.token) {
      // The answer that carried the first token was lost: the researcher reissues one.
      await reissue(client);
    } else if (r && r.status < 500 && r.status !== 401) {
      throw new Error(`${route}: ${r.status} ${JSON.stringify(r.body)}`);
    } else if (r && r.status === 401 && !client.token) {
      await reissue(client);
    }
    if (Date.now() > deadline) throw new Error(`${route}: no answer within 60 s`);
    retries += 1;
    await sleep(wait);
    wait = Math.min(wait * 2, 1000);
  }
}

async function reissue(client) {
  try {
    const res = await fetch(`${bases[0]}/api/orv/admin/session-token`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-tavro-orv-admin-token': ADMIN },
      body: JSON.stringify({ participantId: client.identity.participantId }),
    });
    if (res.status === 200) client.token = (await res.json()).sessionToken;
  } catch {
    // the next attempt tries again
  }
}

async function maybeKill() {
  if (killed || killAfter <= 0 || ackCount < killAfter) return;
  killed = true;
  const victim = instances[0];
  console.log(`SIGKILL instance on port ${victim.port} after ${ackCount} acknowledged events`);
  await victim.stop('SIGKILL');
  await sleep(300);
  await victim.start();
  console.log('restarted');
}

async function runParticipant(i) {
  const id = `L${String(i).padStart(4, '0')}`;
  const client = new OrvClient(bases, { ...STUDY, participantId: id, sessionId: `sess-${id}` });
  const version = 'technical-placeholder-0.2';
  await reliably(client, '/intake/status');
  const level = i % 2 === 0 ? 'with_help' : 'basic';
  const steps = [
    ['/intake/consent', { consentVersion: version, responses: { information_read: true, voluntary: true, data_processing: true } }],
    ['/intake/eligibility', { eligibilityVersion: version, responses: { adult18: 'yes', croatia_residence: 'yes', croatian_language: 'yes', desktop_laptop: 'yes', knows_instructor: 'no' } }],
    ['/intake/screening', { screeningVersion: version, responses: { formulas: level, functions: level, relative_refs: 'never', absolute_refs: 'never' } }],
    ['/intake/technical', { viewportWidth: 1440, viewportHeight: 900, localStorageAvailable: true, desktopConfirmed: true, audioConfirmed: true, onlineAtSubmit: true, userAgent: 'load' }],
    ['/intake/instruction', { instructionVersion: version, technicalAcknowledged: true }],
  ];
  for (const [route, fields] of steps) await reliably(client, route, fields);
  const mine = new Set();
  acked.set(id, mine);
  const intakeEvents = [{ id: `${id}-i1`, type: 'consent_accepted' }, { id: `${id}-i2`, type: 'instruction_completed' }];
  await reliably(client, '/intake/events', { events: intakeEvents });
  await reliably(client, '/session/start');
  await reliably(client, '/session/practice-start');
  const batch = 10;
  for (let k = 0; k < eventsPerParticipant; k += batch) {
    const events = [];
    for (let j = k; j < Math.min(k + batch, eventsPerParticipant); j += 1) {
      events.push({ id: `${id}-e${j}`, type: j % 5 === 0 ? 'heartbeat' : 'activity_workbook_action', clientTimestamp: new Date().toISOString(), data: { j } });
    }
    const t0 = performance.now();
    const answer = await reliably(client, '/events', { events });
    eventLatencies.push(performance.now() - t0);
    for (const a of answer.acceptedIds) {
      if (!mine.has(a)) ackCount += 1;
      mine.add(a);
    }
    await maybeKill();
    if (k === batch * 2) await reliably(client, '/session/state', { state: { phase: 'PRACTICE_B', practiceActivityIndex: 1 } });
  }
  await reliably(client, '/session/final-solution', { graderVersion: 'load', submittedAt: new Date().toISOString(), workbook: { sheets: [{ name: 'Završni test', cells: { '1:3': { v: 240, f: '=B2*C2' } } }] } });
  solutionsAcked.add(id);
  await reliably(client, '/session/state', { state: { phase: 'COMPLETE', completedAt: new Date().toISOString() } });
}

const t0 = performance.now();
let next = 0;
const failures = [];
await Promise.all(
  Array.from({ length: concurrency }, async () => {
    while (next < participants) {
      const i = next;
      next += 1;
      try {
        await runParticipant(i);
      } catch (err) {
        failures.push(`${i}: ${err.message}`);
      }
    }
  }),
);
const seconds = (performance.now() - t0) / 1000;
await Promise.all(instances.map((s) => s.stop()));

// Check what the store holds through the export, as the researchers would see it.
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-load-export-'));
execFileSync(process.execPath, [path.join(PACKAGE_DIR, 'tools', 'export-data.mjs'), out], { env: { ...process.env, ...env } });
const sessions = Object.values(JSON.parse(fs.readFileSync(path.join(out, 'sessions.json'), 'utf8')));
const randomization = JSON.parse(fs.readFileSync(path.join(out, 'randomization.json'), 'utf8'));
const lines = fs.readFileSync(path.join(out, 'events.jsonl'), 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
const problems = [...failures];
const stored = new Map();
for (const e of lines) {
  const key = `${e.participantId}|${e.id}`;
  if (stored.has(key)) problems.push(`duplicate event ${key}`);
  stored.set(key, e);
}
let lost = 0;
for (const [pid, ids] of acked) for (const id of ids) if (!stored.has(`${pid}|${id}`)) lost += 1;
if (lost > 0) problems.push(`${lost} acknowledged events lost`);
const perParticipant = new Map();
for (const s of sessions) perParticipant.set(s.participantId, (perParticipant.get(s.participantId) || 0) + 1);
if (sessions.length !== participants - failures.length) problems.push(`${sessions.length} sessions for ${participants} participants`);
for (const [pid, c] of perParticipant) if (c !== 1) problems.push(`participant ${pid} has ${c} sessions`);
for (const [stratum, state] of Object.entries(randomization)) {
  const inStratum = sessions.filter((s) => s.experienceStratum === stratum);
  if (state.assignments !== inStratum.length) problems.push(`${stratum}: ${state.assignments} assignments counted, ${inStratum.length} sessions`);
  const totals = ['C0', 'C1', 'C2'].map((c) => inStratum.filter((s) => s.condition === c).length + state.queue.filter((q) => q === c).length);
  if (new Set(totals).size !== 1) problems.push(`${stratum}: assigned + pending per condition ${totals.join('/')} is not balanced`);
  const balance = ['C0', 'C1', 'C2'].map((c) => `${c} ${inStratum.filter((s) => s.condition === c).length}`).join(', ');
  console.log(`stratum ${stratum}: ${inStratum.length} assigned (${balance}), ${state.blocksCreated} blocks, ${state.queue.length} pending`);
}
const solutionFiles = fs.readdirSync(path.join(out, 'solutions'));
for (const pid of solutionsAcked) if (!solutionFiles.includes(`${pid}.json`)) problems.push(`solution of ${pid} lost`);

eventLatencies.sort((a, b) => a - b);
const pct = (p) => eventLatencies[Math.min(eventLatencies.length - 1, Math.floor(p * eventLatencies.length))]?.toFixed(1);
console.log(
  `${participants} participants, ${instanceCount} instance(s), ${opt['database-url'] ? 'PostgreSQL' : 'SQLite'}: ` +
    `${seconds.toFixed(1)} s, ${ackCount} events acknowledged, ${lines.length} stored, ${retries} retries, ` +
    `event post p50 ${pct(0.5)} ms p95 ${pct(0.95)} ms; load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`,
);
if (killAfter > 0 && !killed) problems.push('the server was never killed (kill-after too high)');
if (problems.length > 0) {
  console.error(`FAIL\n${problems.slice(0, 30).join('\n')}`);
  process.exit(1);
}
console.log('PASS: nothing acknowledged was lost, one session each, blocks balanced per stratum');
fs.rmSync(out, { recursive: true, force: true });
if (!opt['data-dir']) fs.rmSync(dataDir, { recursive: true, force: true });
