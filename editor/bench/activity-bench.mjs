// @ts-check
// Node benchmark of the activity runtime over the real engine: one evaluation after an edit for
// an activity of 30 conditions on a 10,000-cell workbook. Prints figures; asserts nothing.
// Run after scripts/build-wasm.sh:  node bench/activity-bench.mjs
import { build } from 'esbuild';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const editorDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = mkdtempSync(path.join(os.tmpdir(), 'tavro-activity-bench-'));
try {
  await build({
    entryPoints: [path.join(editorDir, 'bench', 'activity-check.ts')],
    outfile: path.join(out, 'activity-check.mjs'),
    bundle: true,
    packages: 'external',
    platform: 'node',
    format: 'esm',
    target: ['node20'],
    logLevel: 'warning',
  });
  const site = process.env['TAVRO_SITE_DIR'] || path.join(editorDir, '..', 'build', 'site');
  const run = spawnSync(process.execPath, [path.join(out, 'activity-check.mjs')], { stdio: 'inherit', env: { ...process.env, TAVRO_SITE_DIR: site } });
  process.exitCode = run.status ?? 1;
} finally {
  rmSync(out, { recursive: true, force: true });
}
