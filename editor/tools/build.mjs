// @ts-check
// Bundles the editor into <site>/editor: app.js, the page and its style sheets.
import { build } from 'esbuild';
import { cp, mkdir, readdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { buildPageFixtures } from './build-page-fixtures.mjs';
import { lucideIcons } from './lucide-icons.mjs';
import { editorDir, siteDir } from './paths.mjs';

const outDir = path.join(siteDir(), 'editor');

// The folder is ours alone; clearing it keeps deleted files from lingering in the served tree.
await rm(outDir, { recursive: true, force: true });
await mkdir(outDir, { recursive: true });

const result = await build({
  entryPoints: [path.join(editorDir, 'src', 'main.ts')],
  outfile: path.join(outDir, 'app.js'),
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: ['es2022'],
  charset: 'utf8',
  legalComments: 'none',
  logLevel: 'warning',
  plugins: [lucideIcons()],
});
if (result.warnings.length > 0) process.exitCode = 1;

// The workers run the core's writers and the solver away from the page's thread.
/** @type {[string, string][]} */
const workers = [
  [path.join(editorDir, 'src', 'export', 'export-worker.ts'), 'export-worker.js'],
  [path.join(editorDir, 'src', 'sheets-app', 'features', 'what-if', 'solver-worker.ts'), 'solver-worker.js'],
];
for (const [entry, name] of workers) {
  const worker = await build({
    entryPoints: [entry],
    outfile: path.join(outDir, name),
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: ['es2022'],
    charset: 'utf8',
    legalComments: 'none',
    logLevel: 'warning',
  });
  if (worker.warnings.length > 0) process.exitCode = 1;
}

await cp(path.join(editorDir, 'index-study.html'), path.join(outDir, 'index-study.html'));
// The study package's participant-facing files travel with the site that runs them.
const studyOut = path.join(siteDir(), 'research-orv');
await rm(studyOut, { recursive: true, force: true });
await mkdir(studyOut, { recursive: true });
for (const name of ['study-manifest.json', 'activity-config.json']) {
  await cp(path.join(editorDir, '..', 'research-orv', name), path.join(studyOut, name));
}
// The study server grades final solutions again with this bundle; it lies outside what the
// server serves.
const serverGrader = await build({
  entryPoints: [path.join(editorDir, '..', 'research-orv', 'tools', 'src', 'server-grader.ts')],
  outfile: path.join(siteDir(), 'research-orv-server', 'grader.mjs'),
  bundle: true,
  format: 'esm',
  platform: 'node',
  target: ['node20'],
  legalComments: 'none',
  logLevel: 'warning',
});
if (serverGrader.warnings.length > 0) process.exitCode = 1;
for (const name of await readdir(path.join(editorDir, 'styles'))) {
  if (name.endsWith('.css')) await cp(path.join(editorDir, 'styles', name), path.join(outDir, name));
}
// The bundled icon drawings are Lucide's (ISC licence), whose notice travels with them.
await mkdir(path.join(outDir, 'licenses'), { recursive: true });
await cp(path.join(editorDir, 'node_modules', 'lucide-static', 'LICENSE'), path.join(outDir, 'licenses', 'lucide-static.txt'));
console.log(`editor: ${outDir}`);
if ((await buildPageFixtures()) > 0) process.exitCode = 1;
