// Derives the analysis tables and the blind rating package from an exported data folder.
//   node research-orv/tools/derive-dataset.mjs [data folder, default TAVRO_ORV_DATA_DIR or
//        research-orv/data] [output folder, default "derived" in the data folder]
import path from 'node:path';
import { deriveDataset } from '../lib/derive-dataset.mjs';
import { loadManifest, readConfig } from '../server/config.mjs';

const config = readConfig();
const dataDir = path.resolve(process.argv[2] || config.dataDir);
const outDir = path.resolve(process.argv[3] || path.join(dataDir, 'derived'));
const m = deriveDataset({ dataDir, outDir, manifest: loadManifest(config.studyDir) });
console.log(
  `derived into ${outDir}: ${m.participants} participants, ${m.intakeRecords} intake records, ` +
    `${m.events} events, ${m.blindSolutions} blind solutions`,
);
