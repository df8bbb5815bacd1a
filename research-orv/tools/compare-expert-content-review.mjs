// Compares filled expert review forms and writes the content validation report.
//   node research-orv/tools/compare-expert-content-review.mjs <forms folder> [output folder,
//        default "report" inside the forms folder]
import fs from 'node:fs';
import path from 'node:path';
import { compareExpertReview } from '../lib/content-review-compare.mjs';
import { loadManifest, readConfig } from '../server/config.mjs';

const forms = process.argv[2];
if (!forms) {
  console.error('usage: compare-expert-content-review.mjs <forms folder> [output folder]');
  process.exit(2);
}
const { studyDir } = readConfig();
const read = (name) => JSON.parse(fs.readFileSync(path.join(studyDir, name), 'utf8'));
try {
  const formsDir = path.resolve(forms);
  const outDir = path.resolve(process.argv[3] || path.join(formsDir, 'report'));
  const report = compareExpertReview({
    formsDir,
    outDir,
    manifest: loadManifest(studyDir),
    blueprint: read('content-validation-blueprint.json'),
    plan: read('content-validation-plan.json'),
  });
  console.log(`${report.experts.length} experts, ${report.criterionCount} criteria: ${report.decision.status}`);
} catch (err) {
  console.error(err.message);
  process.exit(1);
}
