// Writes the data folder the analysis tools read, exactly as the store holds it: three JSON maps,
// two event logs of one JSON record per line, and one file per final solution.
import fs from 'node:fs';
import path from 'node:path';
import { writeFileAtomic, writeJsonAtomic } from '../lib/atomic-file.mjs';

const fromPairs = (pairs) => Object.fromEntries(pairs);
const jsonl = (lines) => lines.map((l) => `${l}\n`).join('');

export function writeDataFolder(snapshot, outDir) {
  fs.mkdirSync(path.join(outDir, 'solutions'), { recursive: true });
  writeJsonAtomic(path.join(outDir, 'sessions.json'), fromPairs(snapshot.sessions));
  writeJsonAtomic(path.join(outDir, 'intake.json'), fromPairs(snapshot.intake));
  writeJsonAtomic(path.join(outDir, 'randomization.json'), fromPairs(snapshot.randomization));
  writeFileAtomic(path.join(outDir, 'events.jsonl'), jsonl(snapshot.events));
  writeFileAtomic(path.join(outDir, 'intake-events.jsonl'), jsonl(snapshot.intakeEvents));
  const keep = new Set();
  for (const { fileName, record } of snapshot.solutions) {
    keep.add(fileName);
    writeJsonAtomic(path.join(outDir, 'solutions', fileName), record);
  }
  // A solution file the store does not hold is left over from an earlier export of other data.
  for (const name of fs.readdirSync(path.join(outDir, 'solutions'))) {
    if (name.endsWith('.json') && !keep.has(name)) fs.rmSync(path.join(outDir, 'solutions', name));
  }
  return {
    sessions: snapshot.sessions.length,
    intake: snapshot.intake.length,
    events: snapshot.events.length,
    intakeEvents: snapshot.intakeEvents.length,
    solutions: snapshot.solutions.length,
  };
}
