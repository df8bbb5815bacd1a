// @ts-check
// Runs the research tools that grade: they share the editor's grader and condition evaluator,
// so they are bundled from the editor's sources on each run (esbuild, a fraction of a second)
// instead of keeping a second copy, and they compute formula results with the built
// WebAssembly core.
import { createRequire } from 'node:module';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const editor = path.join(root, 'editor');
const require = createRequire(path.join(editor, 'package.json'));
/** @type {{ build(options: object): Promise<unknown> }} */
const esbuild = require('esbuild');

/**
 * @param {string} tool
 * @param {string[]} args
 * @returns {Promise<number>} the exit status
 */
export async function runGraderTool(tool, args) {
  const outDir = path.join(editor, 'node_modules', '.cache', 'tavro-orv-tools');
  mkdirSync(outDir, { recursive: true });
  const outfile = path.join(outDir, `cli-${process.pid}.mjs`);
  await esbuild.build({
    stdin: { contents: "export { runTool } from './src/cli';", resolveDir: here, loader: 'ts' },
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
    return await runTool([tool, ...args], {
      root,
      site: site.split(path.sep).join('/'),
      cwd: process.cwd(),
      now: () => new Date().toISOString(),
      out: (/** @type {string} */ line) => console.log(line),
      err: (/** @type {string} */ line) => console.error(line),
    });
  } finally {
    rmSync(outfile, { force: true });
  }
}
