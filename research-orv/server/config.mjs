// The server's configuration from the environment.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const STUDY_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

const LOOPBACK = new Set(['127.0.0.1', '::1', 'localhost']);

export function isLoopback(host) {
  return LOOPBACK.has(host) || /^127\./.test(host);
}

// The editor and the engine are served from the application root; in a source checkout the
// built site stands in for it.
function defaultSiteDir(appRoot) {
  const built = path.join(appRoot, 'build', 'site');
  if (fs.existsSync(path.join(built, 'editor', 'index-study.html'))) return built;
  return appRoot;
}

export function readConfig(env = process.env) {
  const studyDir = path.resolve(env.TAVRO_ORV_STUDY_DIR || STUDY_DIR);
  const appRoot = path.resolve(env.TAVRO_ORV_APP_ROOT || path.join(STUDY_DIR, '..'));
  const dataDir = path.resolve(env.TAVRO_ORV_DATA_DIR || path.join(STUDY_DIR, 'data'));
  const port = env.TAVRO_ORV_PORT === undefined || env.TAVRO_ORV_PORT === '' ? 8787 : Number(env.TAVRO_ORV_PORT);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error(`TAVRO_ORV_PORT is not a port number: ${env.TAVRO_ORV_PORT}`);
  }
  const store = env.TAVRO_ORV_STORE || (env.TAVRO_ORV_DATABASE_URL ? 'postgres' : 'sqlite');
  if (store !== 'sqlite' && store !== 'postgres') {
    throw new Error(`TAVRO_ORV_STORE must be "sqlite" or "postgres", not "${store}"`);
  }
  if (store === 'postgres' && !env.TAVRO_ORV_DATABASE_URL) {
    throw new Error('TAVRO_ORV_STORE=postgres needs TAVRO_ORV_DATABASE_URL');
  }
  const tlsCert = env.TAVRO_ORV_TLS_CERT || '';
  const tlsKey = env.TAVRO_ORV_TLS_KEY || '';
  if (Boolean(tlsCert) !== Boolean(tlsKey)) {
    throw new Error('TAVRO_ORV_TLS_CERT and TAVRO_ORV_TLS_KEY must be given together');
  }
  return {
    host: env.TAVRO_ORV_HOST || '127.0.0.1',
    port,
    studyDir,
    appRoot,
    siteDir: path.resolve(env.TAVRO_ORV_SITE_DIR || defaultSiteDir(appRoot)),
    dataDir,
    adminToken: env.TAVRO_ORV_ADMIN_TOKEN || '',
    store,
    databaseFile: path.join(dataDir, 'orv.sqlite'),
    databaseUrl: env.TAVRO_ORV_DATABASE_URL || '',
    tlsCert,
    tlsKey,
    largeUploadSlots: Number(env.TAVRO_ORV_LARGE_UPLOADS || 4),
  };
}

export function loadManifest(studyDir) {
  const file = path.join(studyDir, 'study-manifest.json');
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    throw new Error(`study manifest missing: ${file} (TAVRO_ORV_STUDY_DIR names another study folder)`);
  }
  const manifest = JSON.parse(text);
  if (manifest.schema !== 'tavro.calculate.orv.study' || !manifest.studyId || !manifest.protocolVersion) {
    throw new Error(`not a study manifest: ${file}`);
  }
  const r = manifest.randomization;
  if (!r || !Array.isArray(r.conditions) || r.conditions.join(',') !== 'C0,C1,C2' || !Array.isArray(r.strata)) {
    throw new Error('the manifest must list the conditions C0, C1, C2 and the strata');
  }
  for (const s of ['consent', 'eligibility', 'screening', 'technicalCheck', 'instruction']) {
    if (!manifest.intake || !manifest.intake[s]) throw new Error(`the manifest has no intake.${s}`);
  }
  return manifest;
}
