// The study lock: SHA-256 of every file that decides the study, so the server can refuse to run
// the main study on anything else. Besides the sources it covers the bundles and the
// WebAssembly module that are actually served.
import { createHash } from 'node:crypto';
import { existsSync, lstatSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Rec } from '../../../editor/src/research/grader/types';
import { filesUnder, ToolError, writeFileAtomic } from './tool-files';

export const LOCK_FILE = 'research-orv/study-lock.json';
const SCHEMA = 'tavro.calculate.orv.study-lock';

export const STUDY_DATA_FILES = [
  'research-orv/study-manifest.json',
  'research-orv/activity-config.json',
  'research-orv/grader-validation-plan.json',
  'research-orv/content-validation-plan.json',
  'research-orv/content-validation-blueprint.json',
];

// Folders whose every file decides the study: the server and tools, the study runtime, grader,
// activity validator and runtime, the editor shell, and the core's model, formulas and
// calculation.
const SOURCE_FOLDERS = [
  'research-orv/server',
  'research-orv/tools',
  'editor/src/research',
  'editor/src/activity',
  'editor/src/sheets-app',
  'engine/include/tavro',
  'engine/src/model',
  'engine/src/document',
  'engine/src/formula',
  'engine/src/functions',
  'engine/src/calc',
];
const PACKAGE_FOLDERS = ['research-orv/media', 'research-orv/workbooks', 'research-orv/validation'];
// What the browser runs, relative to the served site folder.
const DEPLOYED = [
  'editor/app.js', 'editor/index-study.html', 'engine/tavro-engine.js', 'engine/tavro-engine.wasm',
  'research-orv/study-manifest.json', 'research-orv/activity-config.json',
];

export interface LockContext {
  root: string;
  // The served site folder, relative to the root ("/"-separated).
  site: string;
}

export function lockedSet(ctx: LockContext): string[] {
  const set = new Set<string>(STUDY_DATA_FILES);
  for (const dir of [...SOURCE_FOLDERS, ...PACKAGE_FOLDERS]) for (const file of filesUnder(ctx.root, dir)) set.add(file);
  for (const file of DEPLOYED) set.add(path.posix.join(ctx.site, file));
  set.delete(LOCK_FILE);
  return [...set].sort();
}

function sha256(file: string): { sha256: string; sizeBytes: number } {
  const bytes = readFileSync(file);
  return { sha256: createHash('sha256').update(bytes).digest('hex'), sizeBytes: bytes.length };
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);

function readJson(file: string): unknown {
  return JSON.parse(readFileSync(file, 'utf8')) as unknown;
}

function isRegular(file: string): boolean {
  return existsSync(file) && lstatSync(file).isFile();
}

export function buildLock(ctx: LockContext, now: string): Rec {
  const manifest = readJson(path.join(ctx.root, STUDY_DATA_FILES[0] ?? ''));
  const m = isRecord(manifest) ? manifest : {};
  const files: Record<string, { sha256: string; sizeBytes: number }> = {};
  for (const rel of lockedSet(ctx)) {
    const abs = path.join(ctx.root, rel);
    if (!isRegular(abs)) throw new ToolError(`study_lock_missing_file:${rel}`);
    files[rel] = sha256(abs);
  }
  return {
    schema: SCHEMA,
    schemaVersion: 1,
    studyId: m['studyId'] ?? '',
    protocolVersion: m['protocolVersion'] ?? '',
    appVersion: m['appVersion'] ?? '',
    mode: m['mode'] ?? '',
    generatedAt: now,
    files,
  };
}

export function writeLock(ctx: LockContext, now: string): number {
  const lock = buildLock(ctx, now);
  writeFileAtomic(path.join(ctx.root, LOCK_FILE), `${JSON.stringify(lock, null, 2)}\n`);
  return Object.keys(lock['files'] as Rec).length;
}

export interface LockCheck {
  valid: boolean;
  errors: string[];
  checked: number;
  generatedAt: string;
}

export function verifyLock(ctx: LockContext): LockCheck {
  const lockPath = path.join(ctx.root, LOCK_FILE);
  if (!isRegular(lockPath)) return { valid: false, errors: ['study_lock_missing'], checked: 0, generatedAt: '' };
  let lock: unknown;
  try {
    lock = readJson(lockPath);
  } catch {
    return { valid: false, errors: ['invalid_lock_schema'], checked: 0, generatedAt: '' };
  }
  const errors: string[] = [];
  const l = isRecord(lock) ? lock : {};
  if (l['schema'] !== SCHEMA) errors.push('invalid_lock_schema');
  if (l['schemaVersion'] !== 1) errors.push('invalid_lock_version');
  let manifest: Rec = {};
  try {
    const read = readJson(path.join(ctx.root, STUDY_DATA_FILES[0] ?? ''));
    if (isRecord(read)) manifest = read;
  } catch {
    // A missing or broken manifest shows up as its own missing_file/hash_mismatch below.
  }
  if (l['studyId'] !== manifest['studyId']) errors.push('study_id_mismatch');
  if (l['protocolVersion'] !== manifest['protocolVersion']) errors.push('protocol_version_mismatch');
  const locked = isRecord(l['files']) ? l['files'] : {};
  const current = lockedSet(ctx);
  let checked = 0;
  for (const rel of current) {
    const entry = locked[rel];
    if (!isRecord(entry)) {
      errors.push(`missing_hash:${rel}`);
      continue;
    }
    const abs = path.join(ctx.root, rel);
    if (!isRegular(abs)) {
      errors.push(`missing_file:${rel}`);
      continue;
    }
    checked++;
    const now = sha256(abs);
    if (entry['sha256'] !== now.sha256) errors.push(`hash_mismatch:${rel}`);
    if (entry['sizeBytes'] !== now.sizeBytes) errors.push(`size_mismatch:${rel}`);
  }
  const inSet = new Set(current);
  for (const rel of Object.keys(locked).sort()) if (!inSet.has(rel)) errors.push(`unexpected_locked_file:${rel}`);
  return { valid: errors.length === 0, errors, checked, generatedAt: typeof l['generatedAt'] === 'string' ? l['generatedAt'] : '' };
}
