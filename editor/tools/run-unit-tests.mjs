// @ts-check
// Bundles the TypeScript unit tests for Node and runs them with the built-in test runner.
import { build } from 'esbuild';
import { spawnSync } from 'node:child_process';
import { readdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { lucideIcons } from './lucide-icons.mjs';
import { editorDir, siteDir } from './paths.mjs';

const testDir = path.join(editorDir, 'tests', 'unit');
// Inside node_modules so that bundled tests still resolve installed packages.
const outDir = path.join(editorDir, 'node_modules', '.cache', 'tavro-unit-tests');

const entries = (await readdir(testDir, { recursive: true }))
  .filter((name) => name.endsWith('.test.ts'))
  .map((name) => path.join(testDir, name));
if (entries.length === 0) {
  console.error(`no tests under ${testDir}`);
  process.exit(1);
}

await rm(outDir, { recursive: true, force: true });
await build({
  entryPoints: entries,
  outdir: outDir,
  outbase: testDir,
  outExtension: { '.js': '.mjs' },
  bundle: true,
  packages: 'external',
  platform: 'node',
  format: 'esm',
  target: ['node20'],
  sourcemap: 'inline',
  logLevel: 'warning',
  plugins: [lucideIcons()],
});

const outputs = entries.map((file) => path.join(outDir, path.relative(testDir, file)).replace(/\.ts$/, '.mjs'));
const run = spawnSync(process.execPath, ['--enable-source-maps', '--test', ...process.argv.slice(2), ...outputs], {
  stdio: 'inherit',
  env: { ...process.env, TAVRO_SITE_DIR: siteDir(), TAVRO_EDITOR_DIR: editorDir },
});
process.exit(run.status ?? 1);
