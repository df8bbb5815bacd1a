// Agreement between automatic grades and human ratings: errors, correlation, ICC(A,1) and exact
// agreement per criterion, with the validation plan's thresholds when the plan is locked.
import type { GradeResult, Rec } from '../../../editor/src/research/grader/types';
import { parseCsv } from './score-sheet';

export interface GradedSolution {
  solutionId: string;
  grade: GradeResult;
}

interface Rating {
  rater: string;
  scores: Record<string, number>;
  total: number;
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const round4 = (value: number) => Math.round(value * 10000) / 10000;
const mean = (xs: number[]) => xs.reduce((a, b) => a + b, 0) / xs.length;

export function rubricLevels(criteria: unknown[]): Map<string, number[]> {
  const out = new Map<string, number[]>();
  for (const c of criteria) {
    if (!isRecord(c) || typeof c['id'] !== 'string') continue;
    const full = typeof c['points'] === 'number' && c['points'] > 0 ? c['points'] : 0;
    const levels = new Set<number>([0, full]);
    for (const p of Array.isArray(c['partialCredit']) ? c['partialCredit'] : []) {
      if (isRecord(p) && typeof p['points'] === 'number' && p['points'] > 0) levels.add(Math.min(full, p['points']));
    }
    out.set(c['id'], [...levels].sort((a, b) => a - b));
  }
  return out;
}

export function pearson(xs: number[], ys: number[]): number | null {
  if (xs.length < 2) return null;
  const mx = mean(xs);
  const my = mean(ys);
  let sxy = 0;
  let sxx = 0;
  let syy = 0;
  xs.forEach((x, i) => {
    const dx = x - mx;
    const dy = (ys[i] ?? 0) - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  });
  if (sxx === 0 || syy === 0) return null;
  return sxy / Math.sqrt(sxx * syy);
}

// Two-way model, absolute agreement, single measures, two "raters" (automatic, human mean).
export function iccA1(pairs: [number, number][]): number | null {
  const n = pairs.length;
  const k = 2;
  if (n < 2) return null;
  const grand = mean(pairs.flat());
  const rowMeans = pairs.map(([a, b]) => (a + b) / 2);
  const colMeans = [mean(pairs.map((p) => p[0])), mean(pairs.map((p) => p[1]))];
  const ssr = k * rowMeans.reduce((s, m) => s + (m - grand) ** 2, 0);
  const ssc = n * colMeans.reduce((s, m) => s + (m - grand) ** 2, 0);
  const sst = pairs.flat().reduce((s, x) => s + (x - grand) ** 2, 0);
  const sse = sst - ssr - ssc;
  const msr = ssr / (n - 1);
  const msc = ssc / (k - 1);
  const mse = sse / ((n - 1) * (k - 1));
  const denominator = msr + (k - 1) * mse + (k * (msc - mse)) / n;
  if (denominator === 0 || !Number.isFinite(denominator)) return null;
  return (msr - mse) / denominator;
}

export interface AgreementInput {
  solutions: GradedSolution[];
  scoreSheet: string;
  criteria: unknown[];
  plan: unknown;
  graderVersion: string;
  generatedAt: string;
}

export function agreementReport(input: AgreementInput): Rec {
  const warnings: string[] = [];
  const levels = rubricLevels(input.criteria);
  const ids = [...levels.keys()];
  const plan = isRecord(input.plan) ? input.plan : {};
  const human = isRecord(plan['humanRating']) ? plan['humanRating'] : {};
  const minRaters = Math.max(1, typeof human['minimumIndependentRaters'] === 'number' ? Math.floor(human['minimumIndependentRaters']) : 2);
  const known = new Map(input.solutions.map((s) => [s.solutionId, s]));

  const ratings = new Map<string, Rating[]>();
  let completed = 0;
  const rows = parseCsv(input.scoreSheet);
  const head = (rows[0] ?? []).map((h) => h.trim());
  const column = (name: string) => head.indexOf(name);
  for (const row of rows.slice(1)) {
    const cell = (name: string) => (column(name) >= 0 ? (row[column(name)] ?? '').trim() : '');
    const solution = cell('solution_id');
    const rater = cell('rater_id');
    if (solution === '' || rater === '') continue;
    if (!known.has(solution)) {
      warnings.push(`unknown_solution:${solution}`);
      continue;
    }
    const scores: Record<string, number> = {};
    let usable = true;
    let blank = false;
    for (const id of ids) {
      const raw = cell(id);
      if (raw === '') {
        blank = true;
        usable = false;
        break;
      }
      const value = Number(raw.replace(',', '.'));
      if (!Number.isFinite(value)) {
        warnings.push(`non_numeric:${solution}:${rater}:${id}`);
        usable = false;
        break;
      }
      if (!(levels.get(id) ?? []).some((l) => Math.abs(l - value) < 1e-9)) {
        warnings.push(`non_rubric_score_rejected:${solution}:${rater}:${id}:${raw}`);
        usable = false;
        break;
      }
      scores[id] = value;
    }
    if (!usable || blank) continue;
    const list = ratings.get(solution) ?? [];
    list.push({ rater, scores, total: ids.reduce((s, id) => s + (scores[id] ?? 0), 0) });
    ratings.set(solution, list);
    completed++;
  }

  const perSolution: Rec[] = [];
  const pairs: [number, number][] = [];
  const errors: number[] = [];
  const below: string[] = [];
  let matches = 0;
  let comparisons = 0;
  let humanSame = 0;
  let humanPairs = 0;
  for (const s of input.solutions) {
    const rated = ratings.get(s.solutionId) ?? [];
    if (rated.length === 0) continue;
    if (rated.length < minRaters) below.push(s.solutionId);
    const automatic: Record<string, number> = Object.fromEntries(s.grade.criteria.map((c) => [c.criterionId, c.earned]));
    const humanMean: Record<string, number> = Object.fromEntries(ids.map((id) => [id, round4(mean(rated.map((r) => r.scores[id] ?? 0)))]));
    const humanTotal = ids.reduce((sum, id) => sum + mean(rated.map((r) => r.scores[id] ?? 0)), 0);
    const error = Math.abs(s.grade.score - humanTotal);
    for (const r of rated) {
      for (const id of ids) {
        comparisons++;
        if (Math.abs((r.scores[id] ?? 0) - (automatic[id] ?? 0)) <= 1e-9) matches++;
      }
    }
    for (let a = 0; a < rated.length; a++) {
      for (let b = a + 1; b < rated.length; b++) {
        for (const id of ids) {
          humanPairs++;
          if (rated[a]?.scores[id] === rated[b]?.scores[id]) humanSame++;
        }
      }
    }
    pairs.push([s.grade.score, humanTotal]);
    errors.push(s.grade.score - humanTotal);
    perSolution.push({
      solutionId: s.solutionId,
      automaticScore: s.grade.score,
      humanMeanScore: round4(humanTotal),
      absoluteError: round4(error),
      raters: rated.map((r) => r.rater),
      automaticCriteria: automatic,
      humanMeanCriteria: humanMean,
    });
  }
  if (below.length > 0) warnings.push(`insufficient_independent_raters:${below.join('|')}`);

  const n = pairs.length;
  const summary = {
    mae: n > 0 ? round4(mean(errors.map(Math.abs))) : null,
    rmse: n > 0 ? round4(Math.sqrt(mean(errors.map((e) => e * e)))) : null,
    meanBiasAutomaticMinusHuman: n > 0 ? round4(mean(errors)) : null,
    pearsonAutomaticVsHumanMean: pearson(pairs.map((p) => p[0]), pairs.map((p) => p[1])),
    iccA1AutomaticVsHumanMean: iccA1(pairs),
    criterionExactAgreement: comparisons > 0 ? matches / comparisons : null,
    humanInterraterCriterionExactAgreement: humanPairs > 0 ? humanSame / humanPairs : null,
  };

  const thresholds = isRecord(plan['thresholds']) ? plan['thresholds'] : {};
  const names = ['totalScoreIccA1Minimum', 'criterionExactAgreementMinimum', 'humanInterraterCriterionExactAgreementMinimum', 'totalScoreMaeMaximum'];
  const assessed = plan['locked'] === true && names.every((k) => typeof thresholds[k] === 'number');
  const at = (k: string) => thresholds[k] as number;
  const atLeast = (value: number | null, min: number) => value !== null && value >= min;
  const checks = assessed
    ? {
        minimumIndependentRaters: below.length === 0,
        totalScoreIccA1: atLeast(summary.iccA1AutomaticVsHumanMean, at('totalScoreIccA1Minimum')),
        criterionExactAgreement: atLeast(summary.criterionExactAgreement, at('criterionExactAgreementMinimum')),
        humanInterraterCriterionExactAgreement: atLeast(summary.humanInterraterCriterionExactAgreement, at('humanInterraterCriterionExactAgreementMinimum')),
        totalScoreMae: summary.mae !== null && summary.mae <= at('totalScoreMaeMaximum'),
      }
    : {};
  return {
    schema: 'tavro.calculate.orv.grader-agreement-report',
    schemaVersion: 1,
    generatedAt: input.generatedAt,
    graderVersion: input.graderVersion,
    validationPlanVersion: typeof plan['version'] === 'string' ? plan['version'] : '',
    solutionsAvailable: input.solutions.length,
    solutionsWithHumanRatings: n,
    completedHumanRatings: completed,
    minimumIndependentRaters: minRaters,
    solutionsBelowRequiredRaters: below,
    warnings,
    summary,
    thresholdAssessment: {
      status: assessed ? 'locked' : 'not_locked',
      passed: assessed ? Object.values(checks).every(Boolean) : null,
      checks,
    },
    solutions: perSolution,
  };
}

const fixed = (value: unknown, digits: number) => (typeof value === 'number' && Number.isFinite(value) ? value.toFixed(digits) : 'n/a');

export function agreementMarkdown(report: Rec): string {
  const summary = (report['summary'] ?? {}) as Rec;
  const assessment = (report['thresholdAssessment'] ?? {}) as Rec;
  const warnings = (report['warnings'] as string[] | undefined) ?? [];
  const solutions = (report['solutions'] as Rec[] | undefined) ?? [];
  const lines = [
    '# Izvješće o slaganju automatskog i ljudskog ocjenjivanja',
    '',
    `- Verzija ocjenjivača: ${String(report['graderVersion'] ?? '')}`,
    `- Ocijenjena rješenja: ${String(report['solutionsWithHumanRatings'])} od ${String(report['solutionsAvailable'])}`,
    `- Dovršene ljudske ocjene: ${String(report['completedHumanRatings'])}`,
    '',
    '## Sažetak',
    '',
    `- MAE: ${fixed(summary['mae'], 4)}`,
    `- RMSE: ${fixed(summary['rmse'], 4)}`,
    `- Prosječna pristranost (automatski − ljudski): ${fixed(summary['meanBiasAutomaticMinusHuman'], 4)}`,
    `- Pearsonova korelacija: ${fixed(summary['pearsonAutomaticVsHumanMean'], 4)}`,
    `- ICC(A,1): ${fixed(summary['iccA1AutomaticVsHumanMean'], 4)}`,
    `- Točno slaganje po kriterijima: ${fixed(summary['criterionExactAgreement'], 4)}`,
    `- Slaganje među ocjenjivačima po kriterijima: ${fixed(summary['humanInterraterCriterionExactAgreement'], 4)}`,
    '',
    '## Pragovi',
    '',
    assessment['status'] === 'locked' ? `- Pragovi zadovoljeni: ${assessment['passed'] === true ? 'DA' : 'NE'}` : '- Plan validacije nije zaključan; pragovi nisu procijenjeni.',
    '',
    '## Upozorenja',
    '',
    ...(warnings.length > 0 ? warnings.map((w) => `- ${w}`) : ['Nema upozorenja.']),
    '',
    '## Rješenja',
    '',
    '| Rješenje | Automatski | Ljudski prosjek | Apsolutna razlika |',
    '|---|---|---|---|',
    ...solutions.map((s) => `| ${String(s['solutionId']).replace(/\|/g, '\\|')} | ${fixed(s['automaticScore'], 2)} | ${fixed(s['humanMeanScore'], 2)} | ${fixed(s['absoluteError'], 2)} |`),
    '',
  ];
  return lines.join('\n');
}
