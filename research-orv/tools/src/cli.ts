// The researchers' command-line tools: reference corpus, blind rating package, agreement report
// and the study lock. Usage errors end with status 2, failures with status 1.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { createActivityValidation } from '../../../editor/src/activity/validation';
import { finalTest } from '../../../editor/src/research/grader/final-test';
import { createResearchGrader } from '../../../editor/src/research/grader/grader';
import { createOfflineBridge } from '../../../editor/src/research/grader/offline-bridge';
import type { Rec } from '../../../editor/src/research/grader/types';
import { agreementMarkdown, agreementReport, type GradedSolution } from './agreement';
import { loadNodeEngine, type Compute } from './node-engine';
import { jsonFilesOf, ToolError, writeFileAtomic } from './tool-files';
import { generateValidationCorpus } from './validation-corpus';

const USAGE: Record<string, string> = {
  'generate-validation-corpus': 'generate-validation-corpus [output folder]',
  'compare-human-scoring': 'compare-human-scoring <solutions folder> <human score sheet> [output folder]',
};

export interface ToolContext {
  root: string;
  site: string;
  cwd: string;
  now: () => string;
  out: (line: string) => void;
  err: (line: string) => void;
  engine?: () => Promise<Compute>;
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);

function readJsonOr(file: string, fallback: unknown): unknown {
  if (!existsSync(file)) return fallback;
  return JSON.parse(readFileSync(file, 'utf8')) as unknown;
}

// The manifest's final test when it has criteria, else the shipped one.
function studyFinalTest(pkg: string): Rec {
  const manifest = readJsonOr(path.join(pkg, 'study-manifest.json'), null);
  const test = isRecord(manifest) ? manifest['finalTest'] : null;
  return isRecord(test) && Array.isArray(test['criteria']) ? test : finalTest();
}

async function gradeFolder(dir: string, test: Rec, compute: Compute): Promise<GradedSolution[]> {
  const grader = createResearchGrader(createActivityValidation());
  const out: GradedSolution[] = [];
  for (const name of jsonFilesOf(dir)) {
    let record: Rec = {};
    try {
      const parsed = JSON.parse(readFileSync(path.join(dir, name), 'utf8')) as unknown;
      if (isRecord(parsed)) record = parsed;
    } catch {
      // An unreadable file is graded as an empty workbook rather than dropped from the report.
    }
    const workbook = isRecord(record['workbook']) ? record['workbook'] : { sheets: [] };
    const computed = compute(workbook);
    try {
      const grade = grader.grade(test, createOfflineBridge(workbook, computed.values));
      const id = typeof record['solutionId'] === 'string' && record['solutionId'] !== '' ? record['solutionId'] : name.replace(/\.json$/, '');
      out.push({ solutionId: id, grade });
    } finally {
      computed.dispose();
    }
  }
  return out;
}

export async function runTool(args: string[], ctx: ToolContext): Promise<number> {
  const [tool, ...rest] = args;
  const pkg = path.join(ctx.root, 'research-orv');
  const at = (p: string) => path.resolve(ctx.cwd, p);
  const engine = ctx.engine ?? (() => loadNodeEngine(path.join(ctx.root, ctx.site)));
  if (tool === undefined || tool === '--help' || tool === '-h' || !(tool in USAGE)) {
    const lines = ['usage: node research-orv/tools/<tool>.mjs [arguments]', ...Object.values(USAGE).map((u) => `  ${u}`)];
    (tool === '--help' || tool === '-h' ? ctx.out : ctx.err)(lines.join('\n'));
    return tool === '--help' || tool === '-h' ? 0 : 2;
  }
  if (rest.includes('--help')) {
    ctx.out(`usage: node research-orv/tools/${USAGE[tool] ?? ''}`);
    return 0;
  }
  try {
    switch (tool) {
      case 'generate-validation-corpus': {
        const out = at(rest[0] ?? path.join(pkg, 'validation', 'reference-corpus'));
        const count = generateValidationCorpus(out, await engine(), ctx.now());
        ctx.out(`Generated ${count} reference workbooks in ${out}.`);
        return 0;
      }
      case 'compare-human-scoring': {
        if (rest.length < 2) {
          ctx.err(`usage: node research-orv/tools/${USAGE[tool] ?? ''}`);
          return 2;
        }
        const solutions = at(rest[0] ?? '');
        const sheet = at(rest[1] ?? '');
        if (!existsSync(sheet)) throw new ToolError(`score_sheet_missing: ${sheet}`);
        const out = at(rest[2] ?? path.join(path.dirname(sheet), 'agreement-report'));
        const test = studyFinalTest(pkg);
        const graded = await gradeFolder(solutions, test, await engine());
        const report = agreementReport({
          solutions: graded,
          scoreSheet: readFileSync(sheet, 'utf8'),
          criteria: test['criteria'] as unknown[],
          plan: readJsonOr(path.join(pkg, 'grader-validation-plan.json'), {}),
          graderVersion: graded[0]?.grade.graderVersion ?? String(test['graderVersion'] ?? ''),
          generatedAt: ctx.now(),
        });
        writeFileAtomic(path.join(out, 'agreement-report.json'), `${JSON.stringify(report, null, 2)}\n`);
        writeFileAtomic(path.join(out, 'agreement-report.md'), agreementMarkdown(report));
        ctx.out(`Wrote ${path.join(out, 'agreement-report.json')} (${String(report['solutionsWithHumanRatings'])} rated solutions).`);
        return 0;
      }
    }
  } catch (error) {
    ctx.err(error instanceof Error ? error.message : String(error));
    return error instanceof ToolError ? error.status : 1;
  }
  return 2;
}
