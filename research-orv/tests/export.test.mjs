// The export writes the data folder exactly: the same determined run through either store gives
// the golden folder byte for byte.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { loadManifest } from '../server/config.mjs';
import { writeDataFolder } from '../store/export-data-folder.mjs';
import { PostgresStore } from '../store/postgres-store.mjs';
import { SqliteStore } from '../store/sqlite-store.mjs';
import { runGoldenScenario } from './support/golden-scenario.mjs';
import { freshDatabase, TEST_DATABASE_URL } from './support/postgres.mjs';
import { FIXTURE_STUDY_DIR, PACKAGE_DIR, tempDir } from './support/server-process.mjs';

export const GOLDEN_DIR = path.join(PACKAGE_DIR, 'tests', 'golden', 'data-folder');

function listTree(dir, prefix = '') {
  return fs
    .readdirSync(dir, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? listTree(path.join(dir, e.name), `${prefix}${e.name}/`) : [`${prefix}${e.name}`]))
    .sort();
}

async function exportRun(store) {
  const dataDir = tempDir('orv-golden-data-');
  await runGoldenScenario({
    manifest: loadManifest(FIXTURE_STUDY_DIR),
    store,
    siteDir: PACKAGE_DIR,
    studyDir: FIXTURE_STUDY_DIR,
    dataDir,
  });
  const out = tempDir('orv-golden-out-');
  writeDataFolder(await store.snapshot(), out);
  await store.close();
  return out;
}

function compareWithGolden(out) {
  if (process.env.ORV_UPDATE_GOLDEN === '1') {
    fs.rmSync(GOLDEN_DIR, { recursive: true, force: true });
    fs.cpSync(out, GOLDEN_DIR, { recursive: true });
  }
  assert.deepEqual(listTree(out), listTree(GOLDEN_DIR));
  for (const f of listTree(GOLDEN_DIR)) {
    assert.equal(fs.readFileSync(path.join(out, f), 'utf8'), fs.readFileSync(path.join(GOLDEN_DIR, f), 'utf8'), f);
  }
}

test('SQLite store exports the golden data folder', async () => {
  const store = new SqliteStore(path.join(tempDir('orv-sqlite-'), 'orv.sqlite'));
  await store.init();
  compareWithGolden(await exportRun(store));
});

test('PostgreSQL store exports the same golden data folder', { skip: !TEST_DATABASE_URL && 'no test cluster (tests/with-postgres.sh)' }, async () => {
  const store = new PostgresStore(await freshDatabase('orv_golden'));
  await store.init();
  compareWithGolden(await exportRun(store));
});

test('export over an older export removes solutions the store no longer holds', async () => {
  const store = new SqliteStore(path.join(tempDir('orv-sqlite-'), 'orv.sqlite'));
  await store.init();
  const out = tempDir('orv-old-export-');
  fs.mkdirSync(path.join(out, 'solutions'));
  fs.writeFileSync(path.join(out, 'solutions', 'stale.json'), '{}');
  writeDataFolder(await store.snapshot(), out);
  await store.close();
  assert.deepEqual(fs.readdirSync(path.join(out, 'solutions')), []);
  assert.equal(fs.readFileSync(path.join(out, 'events.jsonl'), 'utf8'), '');
  assert.equal(fs.readFileSync(path.join(out, 'sessions.json'), 'utf8'), '{}\n');
});
