// The study lock: a SHA-256 snapshot of every file that decides the study. The main study only
// starts while the files still match it.
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeJsonAtomic } from './atomic-file.mjs';

function listFiles(root, rel) {
  const abs = path.join(root, rel);
  let entries;
  try {
    entries = fs.readdirSync(abs, { withFileTypes: true });
  } catch {
    return [];
  }
  const out = [];
  for (const e of entries) {
    const child = `${rel}/${e.name}`;
    if (e.isDirectory()) out.push(...listFiles(root, child));
    else if (e.isFile()) out.push(child);
  }
  return out;
}

const PACKAGE_SOURCES = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'study-lock-sources.json');

// Besides the sources, the bundles and the WebAssembly module the participants' browsers are
// actually served (`siteFiles`, relative to the served site folder) are locked.
export function lockedPaths({ appRoot, studyDir, siteDir = appRoot }) {
  const own = path.join(studyDir, 'study-lock-sources.json');
  const sources = JSON.parse(fs.readFileSync(fs.existsSync(own) ? own : PACKAGE_SOURCES, 'utf8'));
  const set = new Set(sources.files || []);
  for (const folder of sources.folders || []) for (const f of listFiles(appRoot, folder)) set.add(f);
  for (const f of sources.siteFiles || []) set.add(path.relative(appRoot, path.join(siteDir, f)).split(path.sep).join('/'));
  set.delete(path.relative(appRoot, path.join(studyDir, 'study-lock.json')).split(path.sep).join('/'));
  return [...set].sort();
}

function hashFile(file) {
  const bytes = fs.readFileSync(file);
  return { sha256: createHash('sha256').update(bytes).digest('hex'), sizeBytes: bytes.length };
}

export function buildStudyLock({ appRoot, studyDir, siteDir = appRoot, now = new Date().toISOString() }) {
  const manifest = JSON.parse(fs.readFileSync(path.join(studyDir, 'study-manifest.json'), 'utf8'));
  const files = {};
  for (const rel of lockedPaths({ appRoot, studyDir, siteDir })) {
    const abs = path.join(appRoot, rel);
    if (!fs.existsSync(abs) || !fs.statSync(abs).isFile()) throw new Error(`study_lock_missing_file:${rel}`);
    files[rel] = hashFile(abs);
  }
  const lock = {
    schema: 'tavro.calculate.orv.study-lock',
    schemaVersion: 1,
    studyId: manifest.studyId,
    protocolVersion: manifest.protocolVersion,
    appVersion: manifest.appVersion,
    mode: manifest.mode,
    generatedAt: now,
    files,
  };
  writeJsonAtomic(path.join(studyDir, 'study-lock.json'), lock);
  return lock;
}

export function verifyStudyLock({ appRoot, studyDir, siteDir = appRoot }) {
  const lockFile = path.join(studyDir, 'study-lock.json');
  if (!fs.existsSync(lockFile)) return { errors: ['study_lock_missing'], checked: 0, lock: null };
  let lock;
  try {
    lock = JSON.parse(fs.readFileSync(lockFile, 'utf8'));
  } catch {
    return { errors: ['invalid_lock_schema'], checked: 0, lock: null };
  }
  const errors = [];
  if (lock.schema !== 'tavro.calculate.orv.study-lock') errors.push('invalid_lock_schema');
  if (lock.schemaVersion !== 1) errors.push('invalid_lock_version');
  let manifest = {};
  try {
    manifest = JSON.parse(fs.readFileSync(path.join(studyDir, 'study-manifest.json'), 'utf8'));
  } catch {
    // a missing manifest shows up as its own missing_file error below
  }
  if (lock.studyId !== manifest.studyId) errors.push('study_id_mismatch');
  if (lock.protocolVersion !== manifest.protocolVersion) errors.push('protocol_version_mismatch');
  const locked = lock.files && typeof lock.files === 'object' ? lock.files : {};
  const current = lockedPaths({ appRoot, studyDir, siteDir });
  for (const rel of current) {
    const entry = locked[rel];
    if (!entry) {
      errors.push(`missing_hash:${rel}`);
      continue;
    }
    const abs = path.join(appRoot, rel);
    if (!fs.existsSync(abs)) {
      errors.push(`missing_file:${rel}`);
      continue;
    }
    const now = hashFile(abs);
    if (now.sha256 !== entry.sha256) errors.push(`hash_mismatch:${rel}`);
    if (now.sizeBytes !== entry.sizeBytes) errors.push(`size_mismatch:${rel}`);
  }
  const currentSet = new Set(current);
  for (const rel of Object.keys(locked)) if (!currentSet.has(rel)) errors.push(`unexpected_locked_file:${rel}`);
  return { errors, checked: current.length, lock };
}
