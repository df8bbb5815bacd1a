// Generates the reference corpus and stops at the first case the grader scores differently.
import { utimesSync } from 'node:fs';
import path from 'node:path';
import { createActivityValidation } from '../../../editor/src/activity/validation';
import { createOfflineBridge } from '../../../editor/src/research/grader/offline-bridge';
import { createResearchGrader } from '../../../editor/src/research/grader/grader';
import { finalTest, TEST_GRADER_VERSION } from '../../../editor/src/research/grader/final-test';
import type { GradeResult, Rec } from '../../../editor/src/research/grader/types';
import type { Compute } from './node-engine';
import { caseWorkbook, REFERENCE_CASES, type ReferenceCase } from './reference-cases';
import { scoringTemplate } from './score-sheet';
import { clearGeneratedFolder, ToolError, writeFileAtomic } from './tool-files';

const MODIFIED = new Date('2026-10-06T19:30:00.000Z');

const RATER_README = (count: number) => [
  'UPUTE ZA OCJENJIVAČE',
  '',
  `Referentni korpus sadrži ${count} rješenja završnog testa u mapi "solutions".`,
  'Mapu "reference" s ključem bodova ocjenjivači ne dobivaju.',
  'Svaki kriterij ocijenite samo dopuštenim razinama bodova:',
  'FT01: 0, 10, 20; FT02: 0, 7, 15; FT03: 0, 12, 25; FT04: 0, 7, 15; FT05: 0, 7, 15; FT06: 0, 5, 10.',
  'Bodove upišite u human-scoring-template.csv u redak sa svojom oznakom ocjenjivača.',
  'Svaki ocjenjivač ocjenjuje samostalno, bez dogovora s drugima.',
  '',
].join('\n');

const A1 = /^([A-Z]+)(\d+)$/;
function cellAt(a1: string): [number, number] {
  const m = A1.exec(a1);
  const col = [...(m?.[1] ?? 'A')].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
  return [Number(m?.[2] ?? 1) - 1, col];
}

// A case's workbook with its formula results from the engine, graded through the offline bridge.
export function gradeCase(c: ReferenceCase, compute: Compute | null): { workbook: Rec; grade: GradeResult } {
  let workbook = caseWorkbook(c);
  if (compute) {
    const computed = compute(workbook);
    try {
      workbook = caseWorkbook(c, (a1) => computed.values(0, ...cellAt(a1)));
    } finally {
      computed.dispose();
    }
  }
  const grader = createResearchGrader(createActivityValidation());
  return { workbook, grade: grader.grade(finalTest(), createOfflineBridge(workbook)) };
}

export function generateValidationCorpus(outDir: string, compute: Compute | null, now: string): number {
  const results = REFERENCE_CASES.map((c) => ({ c, ...gradeCase(c, compute) }));
  const wrong = results.find((r) => r.grade.score !== r.c.expectedScore);
  if (wrong) {
    throw new ToolError(`reference_case_mismatch: ${wrong.c.solutionId} expected ${wrong.c.expectedScore} got ${wrong.grade.score}`);
  }
  clearGeneratedFolder(outDir, 'generate-validation-corpus');
  for (const { c, workbook } of results) {
    const file = path.join(outDir, 'blinded', 'solutions', `${c.solutionId}.json`);
    const record = { schema: 'tavro.calculate.orv.rater-solution', schemaVersion: 1, solutionId: c.solutionId, graderVersion: TEST_GRADER_VERSION, workbook };
    writeFileAtomic(file, `${JSON.stringify(record, null, 2)}\n`);
    utimesSync(file, MODIFIED, MODIFIED);
  }
  const key = {
    schema: 'tavro.calculate.orv.validation-reference-key',
    schemaVersion: 1,
    generatedAt: now,
    graderVersion: TEST_GRADER_VERSION,
    cases: results.map(({ c, grade }) => ({
      solutionId: c.solutionId,
      label: c.label,
      category: c.category,
      expectedScore: c.expectedScore,
      automatic: {
        score: grade.score,
        earned: grade.earned,
        total: grade.total,
        criteria: grade.criteria.map((k) => ({ criterionId: k.criterionId, earned: k.earned, level: k.level, pathwayId: k.pathwayId })),
      },
    })),
  };
  writeFileAtomic(path.join(outDir, 'reference', 'REFERENCE-KEY.json'), `${JSON.stringify(key, null, 2)}\n`);
  writeFileAtomic(path.join(outDir, 'blinded', 'human-scoring-template.csv'), scoringTemplate(results.map((r) => r.c.solutionId)));
  writeFileAtomic(path.join(outDir, 'blinded', 'README-HR.txt'), RATER_README(results.length));
  return results.length;
}
