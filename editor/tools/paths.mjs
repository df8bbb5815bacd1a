// @ts-check
// Folders shared by the build, the server and the tests.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const editorDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/** The served site: TAVRO_SITE_DIR, else build/site of the checkout. */
export function siteDir() {
  const fromEnv = process.env['TAVRO_SITE_DIR'];
  return path.resolve(fromEnv && fromEnv.length > 0 ? fromEnv : path.join(editorDir, '..', 'build', 'site'));
}
