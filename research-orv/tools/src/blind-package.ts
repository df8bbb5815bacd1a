// The blind rating package: rater copies in a random order that carry no participant, session,
// condition, author or profile data, plus the researcher-only map back to the sources.
import { randomInt } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Rec } from '../../../editor/src/research/grader/types';
import { csvText, scoringTemplate } from './score-sheet';
import { clearGeneratedFolder, jsonFilesOf, writeFileAtomic } from './tool-files';

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value : '');

// Only what grading needs survives: cells, names and layout, never who made the workbook.
export function anonymousWorkbook(workbook: unknown): Rec {
  const w = isRecord(workbook) ? workbook : {};
  const sheets = (Array.isArray(w['sheets']) ? w['sheets'] : []).map((sheet) => {
    const s = isRecord(sheet) ? { ...sheet } : {};
    if (Array.isArray(s['comments'])) s['comments'] = s['comments'].map((c) => (isRecord(c) ? { ...c, author: '' } : c));
    return s;
  });
  const out: Rec = { schema: 'tavro.calculate.workbook', formatVersion: 1, title: 'Rješenje', sheets };
  if (Array.isArray(w['namedRanges'])) out['namedRanges'] = w['namedRanges'];
  if (typeof w['activeSheetId'] === 'string') out['activeSheetId'] = w['activeSheetId'];
  return out;
}

export function shuffled<T>(items: T[], pick: (bound: number) => number = randomInt): T[] {
  const out = [...items];
  for (let i = out.length - 1; i > 0; i--) {
    const j = pick(i + 1);
    [out[i], out[j]] = [out[j] as T, out[i] as T];
  }
  return out;
}

const RATER_README = (count: number) => [
  'UPUTE ZA OCJENJIVAČE',
  '',
  `Paket sadrži ${count} rješenja završnog testa u mapi "solutions".`,
  'Datoteke ne sadrže identitet sudionika, oznaku sesije ni eksperimentalni uvjet.',
  'Ne pokušavajte otkriti sudionika ni uvjet.',
  'Svaki kriterij ocijenite samo dopuštenim razinama bodova:',
  'FT01: 0, 10, 20; FT02: 0, 7, 15; FT03: 0, 12, 25; FT04: 0, 7, 15; FT05: 0, 7, 15; FT06: 0, 5, 10.',
  'Bodove upišite u human-scoring-template.csv u redak sa svojom oznakom ocjenjivača.',
  'Svaki ocjenjivač ocjenjuje samostalno, bez dogovora s drugima.',
  '',
].join('\n');

export function prepareBlindRating(solutionsDir: string, outDir: string, pick?: (bound: number) => number): number {
  clearGeneratedFolder(outDir, 'prepare-blind-rating');
  const files = shuffled(jsonFilesOf(solutionsDir), pick);
  const map: unknown[][] = [['solution_id', 'participant_id', 'session_id', 'grader_version', 'submitted_at', 'stored_at', 'source_file']];
  const ids: string[] = [];
  files.forEach((name, i) => {
    let record: Rec = {};
    try {
      const parsed = JSON.parse(readFileSync(path.join(solutionsDir, name), 'utf8')) as unknown;
      if (isRecord(parsed)) record = parsed;
    } catch {
      // An unreadable solution still gets its number, with an empty workbook for the raters to see.
    }
    const id = `SOL-${String(i + 1).padStart(4, '0')}`;
    ids.push(id);
    const copy = { schema: 'tavro.calculate.orv.rater-solution', schemaVersion: 1, solutionId: id, graderVersion: text(record['graderVersion']), workbook: anonymousWorkbook(record['workbook']) };
    writeFileAtomic(path.join(outDir, 'rater-package', 'solutions', `${id}.json`), `${JSON.stringify(copy, null, 2)}\n`);
    map.push([id, text(record['participantId']), text(record['sessionId']), text(record['graderVersion']), text(record['submittedAt']), text(record['storedAt']), name]);
  });
  writeFileAtomic(path.join(outDir, 'rater-package', 'human-scoring-template.csv'), scoringTemplate(ids));
  writeFileAtomic(path.join(outDir, 'rater-package', 'README-HR.txt'), RATER_README(ids.length));
  writeFileAtomic(path.join(outDir, 'researcher-only', 'solution-map.csv'), csvText(map));
  return ids.length;
}

export { RATER_README };
