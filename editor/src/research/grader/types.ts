// Records of the research grader: rubric entries in, grade results out.
import type { ConditionBridge } from '../../activity/validation/conditions';

export type Rec = Record<string, unknown>;

export interface Pathway {
  id: string;
  condition: unknown;
}

export interface CriterionResult {
  criterionId: string;
  skillId: string;
  label: string;
  points: number;
  earned: number;
  ok: boolean;
  level: 'full' | 'partial' | 'none';
  pathwayId: string;
  reason: '' | 'criterion_not_met';
}

export interface GradeResult {
  version: string;
  graderVersion: string;
  score: number;
  earned: number;
  total: number;
  criteria: CriterionResult[];
}

// The grader reads only these members of the editor bridge.
export type GraderBridge = Pick<ConditionBridge, 'cell' | 'value'> & Partial<ConditionBridge> & { workbook?: () => unknown };

export interface ConditionEvaluator {
  validateCondition(condition: unknown, bridge: ConditionBridge): { ok: boolean; reason: string };
}
