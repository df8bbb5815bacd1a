// Builds the blind rating package from the stored final solutions.
//   node research-orv/tools/prepare-blind-rating.mjs [solutions folder, default data/solutions]
//        [output folder, default data/derived/rating-validation]
import path from 'node:path';
import { prepareBlindRating } from '../lib/blind-rating.mjs';
import { loadManifest, readConfig } from '../server/config.mjs';

const config = readConfig();
const solutionsDir = path.resolve(process.argv[2] || path.join(config.dataDir, 'solutions'));
const outDir = path.resolve(process.argv[3] || path.join(config.dataDir, 'derived', 'rating-validation'));
let criteria = [];
try {
  criteria = loadManifest(config.studyDir).finalTest?.criteria || [];
} catch {
  // without a manifest the template lists FT01 … FT06
}
const r = prepareBlindRating({ solutionsDir, outDir, criteria });
console.log(`blind rating package: ${r.solutions} solutions in ${outDir}`);
for (const s of r.skipped) console.error(`skipped unreadable solution ${s}`);
