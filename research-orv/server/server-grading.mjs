// The server's own grading of final solutions, from the grader bundle the editor build writes
// into the site folder. Without it the server still stores solutions and says so at start.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export function serverGraderFile(siteDir) {
  return path.join(siteDir, 'research-orv-server', 'grader.mjs');
}

export async function loadServerGrading(siteDir, manifest, log = (...a) => console.error(...a)) {
  const file = serverGraderFile(siteDir);
  if (!fs.existsSync(file)) {
    log(`[orv] final solutions are not graded on the server: ${file} is missing (build the site)`);
    return null;
  }
  const { createServerGrader } = await import(pathToFileURL(file).href);
  const grade = await createServerGrader(siteDir);
  const finalTest = manifest.finalTest || {};
  return (workbook) => grade(finalTest, workbook);
}
