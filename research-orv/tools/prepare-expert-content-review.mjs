// Prepares the expert content review package of the final test.
//   node research-orv/tools/prepare-expert-content-review.mjs <output folder>
import fs from 'node:fs';
import path from 'node:path';
import { prepareExpertReview } from '../lib/content-review-prepare.mjs';
import { loadManifest, readConfig } from '../server/config.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: prepare-expert-content-review.mjs <output folder>');
  process.exit(2);
}
const { studyDir } = readConfig();
const read = (name) => JSON.parse(fs.readFileSync(path.join(studyDir, name), 'utf8'));
try {
  const r = prepareExpertReview({
    outDir: path.resolve(out),
    manifest: loadManifest(studyDir),
    blueprint: read('content-validation-blueprint.json'),
    plan: read('content-validation-plan.json'),
  });
  console.log(`expert review package for ${r.criteria} criteria in ${path.resolve(out)}`);
} catch (err) {
  console.error(err.message);
  process.exit(1);
}
