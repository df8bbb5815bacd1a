// The study server's request handler: the API under "/api/orv", the "/orv" entry and static files.
import { randomInt } from 'node:crypto';
import { adminSummary, reissueToken } from './admin-routes.mjs';
import { readJsonBody, sendJson, UploadSlots } from './http-io.mjs';
import { intakeEvents, intakeStep } from './intake-routes.mjs';
import { Refusal } from './refusal.mjs';
import {
  analyticEvents,
  clientState,
  finalSolution,
  practiceStart,
  startSession,
} from './session-routes.mjs';
import { StaticFiles } from './static-files.mjs';

const MB = 1_000_000;

// path → [method, body limit, handler(ctx, req, body)]
const ROUTES = {
  '/intake/status': ['POST', MB, (c, r, b) => intakeStep(c, r, 'status', b)],
  '/intake/consent': ['POST', MB, (c, r, b) => intakeStep(c, r, 'consent', b)],
  '/intake/eligibility': ['POST', MB, (c, r, b) => intakeStep(c, r, 'eligibility', b)],
  '/intake/screening': ['POST', MB, (c, r, b) => intakeStep(c, r, 'screening', b)],
  '/intake/technical': ['POST', MB, (c, r, b) => intakeStep(c, r, 'technical', b)],
  '/intake/instruction': ['POST', MB, (c, r, b) => intakeStep(c, r, 'instruction', b)],
  '/intake/events': ['POST', 2 * MB, intakeEvents],
  '/session/start': ['POST', MB, startSession],
  '/session/practice-start': ['POST', MB, practiceStart],
  '/session/state': ['POST', MB, clientState],
  '/session/final-solution': ['POST', 15 * MB, finalSolution],
  '/events': ['POST', 2 * MB, analyticEvents],
  '/admin/session-token': ['POST', MB, reissueToken],
};

// Only the participant's identifiers travel on; addresses of the API, the manifest or an
// activity configuration are fixed here and never taken from the link.
const FORWARDED_PARAMETERS = ['participant', 'session'];

export function studyRedirect(search) {
  const incoming = new URLSearchParams(search);
  const out = new URLSearchParams();
  for (const name of FORWARDED_PARAMETERS) {
    const v = incoming.get(name);
    if (v !== null) out.set(name, v.slice(0, 200));
  }
  out.set('orvResearch', '1');
  out.set('activity', '1');
  out.set('activityConfig', '../research-orv/activity-config.json');
  out.set('orvManifest', '../research-orv/study-manifest.json');
  return `/editor/index-study.html?${out.toString()}`;
}

export function createOrvApp(options) {
  const ctx = {
    manifest: options.manifest,
    store: options.store,
    adminToken: options.adminToken || '',
    now: options.now || (() => new Date().toISOString()),
    randomInt: options.randomInt || randomInt,
    slots: new UploadSlots(options.largeUploadSlots ?? 4),
    log: options.log || ((...a) => console.error(...a)),
    grade: options.grade || null,
  };
  const files = new StaticFiles({
    siteDir: options.siteDir,
    studyDir: options.studyDir,
    forbiddenDirs: [options.dataDir],
  });

  async function api(req, res, sub) {
    try {
      if (sub === '/health' && req.method === 'GET') {
        const m = ctx.manifest;
        sendJson(res, 200, {
          ok: true,
          studyId: m.studyId,
          protocolVersion: m.protocolVersion,
          mode: m.mode,
          serverNow: ctx.now(),
        });
        return;
      }
      if (sub === '/admin/summary' && req.method === 'GET') {
        sendJson(res, 200, await adminSummary(ctx, req));
        return;
      }
      const route = ROUTES[sub];
      if (!route) throw new Refusal('not_found', 404);
      const [method, limit, handler] = route;
      if (req.method !== method) throw new Refusal('method_not_allowed', 405);
      const body = await readJsonBody(req, limit, ctx.slots);
      sendJson(res, 200, await handler(ctx, req, body));
    } catch (err) {
      if (err instanceof Refusal) {
        const headers = {};
        if (err.status === 405) headers.Allow = ROUTES[sub]?.[0] ?? 'GET';
        if (err.extra?.retryAfterSeconds) headers['Retry-After'] = String(err.extra.retryAfterSeconds);
        sendJson(res, err.status, { error: err.code, serverNow: ctx.now() }, headers);
        return;
      }
      ctx.log('[orv] request failed:', sub, err && err.stack ? err.stack : err);
      if (!res.headersSent) sendJson(res, 500, { error: 'internal_error', serverNow: ctx.now() });
      else res.destroy();
    }
  }

  function handle(req, res) {
    const url = req.url || '/';
    const q = url.indexOf('?');
    const rawPath = q >= 0 ? url.slice(0, q) : url;
    const search = q >= 0 ? url.slice(q) : '';
    if (rawPath === '/api/orv' || rawPath.startsWith('/api/orv/')) {
      api(req, res, rawPath.slice('/api/orv'.length) || '/');
      return;
    }
    if (rawPath === '/orv' || rawPath === '/orv/') {
      res.writeHead(302, { Location: studyRedirect(search), 'Cache-Control': 'no-store' });
      res.end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain; charset=utf-8' });
      res.end('Method not allowed');
      return;
    }
    files.serve(req, res, rawPath);
  }

  return { handle, ctx };
}
