// How the server meets the network: HTTPS from a configured certificate, loopback only without
// one, and a cap on large uploads read at the same time.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';
import { test } from 'node:test';
import { OrvClient } from '../load/orv-client.mjs';
import { startServer, tempDir } from './support/server-process.mjs';

const STUDY = { studyId: 'orv-test-study', protocolVersion: 'Orv-test-1' };

test('without a certificate a public address falls back to loopback and says so', async () => {
  const s = await startServer({ TAVRO_ORV_HOST: '0.0.0.0' });
  try {
    assert.match(s.output(), /no TLS certificate configured .* listening on loopback only instead of 0\.0\.0\.0/);
    assert.match(s.base, /^http:\/\/127\.0\.0\.1:/);
  } finally {
    await s.stop();
  }
});

test('with a certificate and key the server speaks HTTPS', async () => {
  const dir = tempDir('orv-tls-');
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const s = await startServer({ TAVRO_ORV_TLS_CERT: cert, TAVRO_ORV_TLS_KEY: key });
  try {
    assert.match(s.base, /^https:\/\//);
    const body = await new Promise((resolve, reject) => {
      https
        .get(`${s.base}/api/orv/health`, { ca: fs.readFileSync(cert) }, (res) => {
          let text = '';
          res.on('data', (c) => (text += c));
          res.on('end', () => resolve(JSON.parse(text)));
        })
        .on('error', reject);
    });
    assert.equal(body.ok, true);
  } finally {
    await s.stop();
  }
});

test('a large upload beyond the free slots is told to come back', async () => {
  const s = await startServer({ TAVRO_ORV_LARGE_UPLOADS: '1' });
  try {
    const c = new OrvClient(s.base, { ...STUDY, participantId: 'U1', sessionId: 'u1' });
    await c.completeIntake();
    await c.ok('/session/start');
    const { hostname, port } = new URL(s.base);
    // The first upload streams without a declared length and stays open.
    const slow = http.request({ host: hostname, port, method: 'POST', path: '/api/orv/session/final-solution', headers: { 'content-type': 'application/json', 'x-tavro-orv-session-token': c.token } });
    const slowAnswer = new Promise((resolve) => slow.on('response', (res) => { let t = ''; res.on('data', (d) => (t += d)); res.on('end', () => resolve([res.statusCode, JSON.parse(t)])); }));
    const head = JSON.stringify({ ...c.identity, workbook: { sheets: [], pad: 'x'.repeat(1_500_000) } });
    slow.write(head.slice(0, 1_200_000));
    await new Promise((r) => setTimeout(r, 200));
    const second = await fetch(`${s.base}/api/orv/session/final-solution`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-tavro-orv-session-token': c.token },
      body: head,
    });
    assert.equal(second.status, 503);
    assert.equal(second.headers.get('retry-after'), '2');
    assert.equal((await second.json()).error, 'server_busy');
    // Small bodies never wait for a slot.
    assert.equal((await c.post('/session/state', { state: { phase: 'FINAL_TEST' } })).status, 200);
    slow.end(head.slice(1_200_000));
    const [status, body] = await slowAnswer;
    assert.equal(status, 200);
    assert.equal(body.ok, true);
    // The slot is free again.
    const third = await c.post('/session/final-solution', { workbook: { sheets: [], pad: 'y'.repeat(1_200_000) } });
    assert.equal(third.status, 200);
  } finally {
    await s.stop();
  }
});

test('an upload over its limit is refused however it is sent', async () => {
  const s = await startServer({});
  try {
    const c = new OrvClient(s.base, { ...STUDY, participantId: 'U2', sessionId: 'u2' });
    const r = await c.post('/events', {}, { raw: `{"events":"${'e'.repeat(2_000_001)}"}` });
    assert.equal(r.body.error, 'request_too_large');
  } finally {
    await s.stop();
  }
});
