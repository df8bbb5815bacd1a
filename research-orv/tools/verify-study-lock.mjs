// Checks research-orv/study-lock.json against the files.
import { readConfig } from '../server/config.mjs';
import { verifyStudyLock } from '../lib/study-lock.mjs';

const { appRoot, studyDir, siteDir } = readConfig();
const { errors, checked, lock } = verifyStudyLock({ appRoot, studyDir, siteDir });
if (errors.length > 0) {
  for (const e of errors) console.error(e);
  process.exit(1);
}
console.log(`PASS Orv study lock: ${checked} files match SHA-256 snapshot ${lock.generatedAt}.`);
