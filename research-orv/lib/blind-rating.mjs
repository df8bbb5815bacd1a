// The blind rating package: every stored final solution renamed "SOL-0001"… with nothing that
// names the participant, the session or the condition; the key back to the participants goes to
// a separate researcher-only folder.
import { randomInt } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { csvLine } from './csv.mjs';
import { writeFileAtomic, writeJsonAtomic } from './atomic-file.mjs';

export const RATERS = ['RATER_A', 'RATER_B'];
const DEFAULT_CRITERIA = ['FT01', 'FT02', 'FT03', 'FT04', 'FT05', 'FT06'];

function readmeHr(count, criteria, levels) {
  const levelLines = criteria.map((id) => `  ${id}: ${(levels[id] || []).join(' / ') || '0 … puni bodovi'}`);
  return [
    'Paket za slijepo ocjenjivanje završnog praktičnog testa',
    '',
    `Paket sadrži ${count} rješenja (mapa solutions/, oznake SOL-0001 i dalje).`,
    'Datoteke ne sadrže identifikator sudionika, identifikator sesije ni eksperimentalni uvjet.',
    'Ne pokušavajte otkriti tko je sudionik ni u kojem je uvjetu bio.',
    '',
    'Svako rješenje ocijenite samostalno, bez dogovora s drugim ocjenjivačem, u datoteci',
    'human-scoring-template.csv (u svom retku: RATER_A ili RATER_B).',
    'Upisujte samo dopuštene razine bodova po kriteriju:',
    ...levelLines,
    '',
    'Napomene upišite u stupac notes.',
    '',
  ].join('\n');
}

// Allowed rubric levels per criterion: 0, every partial-credit value, full points.
export function rubricLevels(criteria) {
  const out = {};
  for (const c of criteria || []) {
    const full = Math.max(0, Number(c.points) || 0);
    const set = new Set([0, full]);
    for (const p of Array.isArray(c.partialCredit) ? c.partialCredit : []) {
      set.add(Math.min(full, Math.max(0, Number(p.points) || 0)));
    }
    out[c.id] = [...set].sort((a, b) => a - b);
  }
  return out;
}

// Names that could point back at the participant do not travel to the raters.
function blindWorkbook(workbook) {
  const copy = structuredClone(workbook);
  if (!copy || typeof copy !== 'object') return copy;
  if (copy.properties && typeof copy.properties === 'object') copy.properties.author = '';
  // A title or a comment's author may carry a name; creation times may order the participants.
  if ('title' in copy) copy.title = 'Rješenje';
  delete copy.createdAt;
  delete copy.modifiedAt;
  for (const sheet of Array.isArray(copy.sheets) ? copy.sheets : []) {
    for (const c of Array.isArray(sheet?.comments) ? sheet.comments : []) if (c && typeof c === 'object') c.author = '';
  }
  return copy;
}

// Raters see the solutions in an order nobody can read the participants from: a uniform
// shuffle from the cryptographic generator.
export function shuffled(items, pick = randomInt) {
  const out = [...items];
  for (let i = out.length - 1; i > 0; i--) {
    const j = pick(i + 1);
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

export function prepareBlindRating({ solutionsDir, outDir, criteria }) {
  const ids = criteria && criteria.length > 0 ? criteria.map((c) => c.id) : DEFAULT_CRITERIA;
  const raterDir = path.join(outDir, 'rater-package');
  const researcherDir = path.join(outDir, 'researcher-only');
  fs.rmSync(raterDir, { recursive: true, force: true });
  fs.rmSync(researcherDir, { recursive: true, force: true });
  fs.mkdirSync(path.join(raterDir, 'solutions'), { recursive: true });
  fs.mkdirSync(researcherDir, { recursive: true });

  let names = [];
  try {
    names = shuffled(fs.readdirSync(solutionsDir).filter((n) => n.endsWith('.json') && fs.lstatSync(path.join(solutionsDir, n)).isFile()).sort());
  } catch {
    // no solutions folder: an empty package
  }
  const template = [csvLine(['solution_id', 'rater_id', ...ids, 'notes'])];
  const map = [csvLine(['solution_id', 'participant_id', 'session_id', 'grader_version', 'submitted_at', 'stored_at', 'source_file'])];
  let count = 0;
  const skipped = [];
  for (const name of names) {
    let rec;
    try {
      rec = JSON.parse(fs.readFileSync(path.join(solutionsDir, name), 'utf8'));
    } catch {
      skipped.push(name);
      continue;
    }
    if (!rec || typeof rec !== 'object' || !rec.workbook) {
      skipped.push(name);
      continue;
    }
    count += 1;
    const solutionId = `SOL-${String(count).padStart(4, '0')}`;
    writeJsonAtomic(path.join(raterDir, 'solutions', `${solutionId}.json`), {
      schema: 'tavro.calculate.orv.rater-solution',
      schemaVersion: 1,
      solutionId,
      graderVersion: rec.graderVersion ?? '',
      workbook: blindWorkbook(rec.workbook),
    });
    for (const rater of RATERS) template.push(csvLine([solutionId, rater, ...ids.map(() => ''), '']));
    map.push(csvLine([solutionId, rec.participantId, rec.sessionId, rec.graderVersion, rec.submittedAt, rec.storedAt, name]));
  }
  writeFileAtomic(path.join(raterDir, 'human-scoring-template.csv'), `${template.join('\n')}\n`);
  writeFileAtomic(path.join(researcherDir, 'solution-map.csv'), `${map.join('\n')}\n`);
  writeFileAtomic(path.join(raterDir, 'README-HR.txt'), readmeHr(count, ids, rubricLevels(criteria)));
  return { solutions: count, skipped };
}
