// @ts-check
// Bundles the pages that page tests drive (the widget page) into <site>/../page-fixtures, apart
// from the site that the desktop program compiles in.
import { build } from 'esbuild';
import { cp, mkdir, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { lucideIcons } from './lucide-icons.mjs';
import { editorDir, siteDir } from './paths.mjs';

const require = createRequire(import.meta.url);

export function pageFixturesDir() {
  return path.join(siteDir(), '..', 'page-fixtures');
}

export async function buildPageFixtures() {
  const outDir = path.join(pageFixturesDir(), 'widgets');
  const source = path.join(editorDir, 'tests', 'page', 'fixtures', 'widgets');
  await rm(outDir, { recursive: true, force: true });
  await mkdir(outDir, { recursive: true });
  const result = await build({
    entryPoints: [path.join(source, 'widgets.ts')],
    outfile: path.join(outDir, 'widgets.js'),
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: ['es2022'],
    charset: 'utf8',
    legalComments: 'none',
    logLevel: 'warning',
    plugins: [lucideIcons()],
  });
  await cp(path.join(source, 'index.html'), path.join(outDir, 'index.html'));
  for (const name of ['editor.css', 'kit.css']) await cp(path.join(editorDir, 'styles', name), path.join(outDir, name));
  // The audit runs axe-core from the page's own origin, as the policy asks of every script.
  await cp(require.resolve('axe-core/axe.min.js'), path.join(outDir, 'axe.min.js'));
  await mkdir(path.join(outDir, 'texts'), { recursive: true });
  await cp(path.join(source, 'en.json'), path.join(outDir, 'texts', 'en.json'));
  return result.warnings.length;
}
