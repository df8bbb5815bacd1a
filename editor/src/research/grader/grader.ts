// Scores the final practical test against its rubric: the first full-credit pathway that holds
// wins, else the richest partial credit, else none. Grading never throws.
import type { ConditionBridge } from '../../activity/validation/conditions';
import type { ConditionEvaluator, CriterionResult, GradeResult, GraderBridge, Pathway, Rec } from './types';

export const GRADER_VERSION = '0.4.0-WIP';

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const round4 = (value: number): number => Math.round(value * 10000) / 10000;

function pointsOf(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) && n > 0 ? n : 0;
}

function empty(entry: unknown): boolean {
  return entry === null || entry === undefined || entry === '' || (isRecord(entry) && Object.keys(entry).length === 0);
}

export function pathwaysOf(criterion: Rec): Pathway[] {
  const source = criterion['fullCredit'] ?? criterion['condition'];
  const asPathway = (entry: unknown, id: string): Pathway => {
    const r = isRecord(entry) ? entry : {};
    const given = text(r['id']);
    return { id: given !== '' ? given : id, condition: 'condition' in r ? r['condition'] : entry };
  };
  if (Array.isArray(source)) return source.filter((e) => !empty(e)).map((e, i) => asPathway(e, `path-${i + 1}`));
  if (isRecord(source)) return [asPathway(source, 'path-1')];
  return [];
}

export function createResearchGrader(evaluator: ConditionEvaluator | null | undefined) {
  const holds = (condition: unknown, bridge: GraderBridge): boolean => {
    if (!evaluator) return false; // validator_missing
    try {
      return evaluator.validateCondition(condition, bridge as ConditionBridge).ok === true;
    } catch {
      return false; // validator_error
    }
  };

  const gradeCriterion = (criterion: unknown, bridge: GraderBridge): CriterionResult => {
    const c = isRecord(criterion) ? criterion : {};
    const points = pointsOf(c['points']);
    const base = { criterionId: text(c['id']), skillId: text(c['skillId']), label: text(c['label']), points };
    for (const pathway of pathwaysOf(c)) {
      if (holds(pathway.condition, bridge)) {
        return { ...base, earned: points, ok: true, level: 'full', pathwayId: pathway.id, reason: '' };
      }
    }
    let best: { id: string; points: number } | null = null;
    const partial = c['partialCredit'];
    if (Array.isArray(partial)) {
      for (const entry of partial) {
        if (!isRecord(entry)) continue;
        const worth = Math.min(points, pointsOf(entry['points']));
        if ((best === null || worth > best.points) && holds(entry['condition'], bridge)) {
          best = { id: text(entry['id']) || 'partial', points: worth };
        }
      }
    }
    if (best !== null) return { ...base, earned: best.points, ok: false, level: 'partial', pathwayId: best.id, reason: '' };
    return { ...base, earned: 0, ok: false, level: 'none', pathwayId: '', reason: 'criterion_not_met' };
  };

  const grade = (test: unknown, bridge: GraderBridge): GradeResult => {
    const t = isRecord(test) ? test : {};
    const criteria = (Array.isArray(t['criteria']) ? t['criteria'] : []).map((c) => gradeCriterion(c, bridge));
    const earned = criteria.reduce((sum, c) => sum + c.earned, 0);
    const total = criteria.reduce((sum, c) => sum + c.points, 0);
    const declared = text(t['graderVersion']);
    return {
      version: GRADER_VERSION,
      graderVersion: declared !== '' ? declared : GRADER_VERSION,
      score: total > 0 ? round4((earned / total) * 100) : 0,
      earned: round4(earned),
      total: round4(total),
      criteria,
    };
  };

  return { version: GRADER_VERSION, grade, gradeCriterion };
}

export type ResearchGrader = ReturnType<typeof createResearchGrader>;
