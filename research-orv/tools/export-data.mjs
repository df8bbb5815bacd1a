// Exports the study store into the data folder the tools read.
//   node research-orv/tools/export-data.mjs [output folder, default the data folder]
// The store is chosen as the server chooses it (TAVRO_ORV_DATA_DIR, TAVRO_ORV_STORE,
// TAVRO_ORV_DATABASE_URL). Safe to run while the server runs: it reads one consistent snapshot.
import path from 'node:path';
import { readConfig } from '../server/config.mjs';
import { writeDataFolder } from '../store/export-data-folder.mjs';
import { openStore } from '../store/store.mjs';

const config = readConfig();
const out = path.resolve(process.argv[2] || config.dataDir);
const store = await openStore(config);
try {
  const counts = writeDataFolder(await store.snapshot(), out);
  console.log(
    `exported to ${out}: ${counts.sessions} sessions, ${counts.intake} intake records, ` +
      `${counts.events} events, ${counts.intakeEvents} intake events, ${counts.solutions} solutions`,
  );
} finally {
  await store.close();
}
