#!/usr/bin/env node
// @ts-check
// Runs one of the study's research tools. The tools share the editor's grader and condition
// evaluator, so they are bundled from the editor's sources on each run (esbuild, a fraction of
// a second) instead of keeping a second copy.
// Usage: node research-orv/tools/orv-tools.mjs <tool> [arguments]   (--help lists the tools)
import { createRequire } from 'node:module';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const editor = path.join(root, 'editor');
const require = createRequire(path.join(editor, 'package.json'));
/** @type {{ build(options: object): Promise<unknown> }} */
const esbuild = require('esbuild');

const outDir = path.join(editor, 'node_modules', '.cache', 'tavro-orv-tools');
mkdirSync(outDir, { recursive: true });
const outfile = path.join(outDir, `cli-${process.pid}.mjs`);
await esbuild.build({
  stdin: {
    contents: "export { runTool } from './src/cli';",
    resolveDir: here,
    loader: 'ts',
  },
  outfile,
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: ['node20'],
  logLevel: 'warning',
});
try {
  const { runTool } = await import(pathToFileURL(outfile).href);
  const site = process.env['TAVRO_SITE_DIR'] ? path.relative(root, path.resolve(process.env['TAVRO_SITE_DIR'])) : 'build/site';
  process.exitCode = await runTool(process.argv.slice(2), {
    root,
    site: site.split(path.sep).join('/'),
    cwd: process.cwd(),
    now: () => new Date().toISOString(),
    out: (/** @type {string} */ line) => console.log(line),
    err: (/** @type {string} */ line) => console.error(line),
  });
} finally {
  const { rmSync } = await import('node:fs');
  rmSync(outfile, { force: true });
}
