// Writes research-orv/study-lock.json: the SHA-256 of every file that decides the study.
import { readConfig } from '../server/config.mjs';
import { buildStudyLock } from '../lib/study-lock.mjs';

const { appRoot, studyDir, siteDir } = readConfig();
try {
  const lock = buildStudyLock({ appRoot, studyDir, siteDir });
  console.log(`${Object.keys(lock.files).length} SHA-256 entries`);
} catch (err) {
  console.error(err.message);
  process.exit(1);
}
