// Judging a guide step against the practice workbook. Conditions go to the activity condition
// evaluator, so guide steps and activity tasks share one vocabulary; the tool-shaped checks
// (rules, filters, scenarios, the solver model, charts, pivots) read narrow records the practice
// bridge hands over.
import { parseA1, parseRange, type A1Range } from '../activity/validation/a1';
import { numberOf } from '../activity/validation/compare';
import { validateCondition, type ConditionBridge } from '../activity/validation/conditions';
import type { HelpStep, PivotExpectation } from './courses';

export interface RuleRecord {
  readonly range: A1Range;
  readonly bold: boolean;
  readonly [field: string]: unknown;
}

export interface FilterRecord {
  readonly range: A1Range;
  // Zero-based, ascending.
  readonly hiddenRows: readonly number[];
  // Absolute column indexes, ascending.
  readonly columns: readonly number[];
}

export interface ScenarioRecord {
  readonly name: string;
  readonly inputs: readonly { readonly row: number; readonly col: number; readonly value: unknown }[];
}

export interface SolverConstraint {
  readonly relation: string;
  readonly lhs?: { readonly row: number; readonly col: number };
  readonly rhs?: { readonly kind: 'number'; readonly value: number } | { readonly kind: 'cell'; readonly ref: { readonly row: number; readonly col: number } };
}

export interface SolverRecord {
  readonly method: string;
  readonly mode: string;
  readonly nonNegative: boolean;
  readonly objective: { readonly row: number; readonly col: number };
  readonly variables: A1Range;
  readonly constraints: readonly SolverConstraint[];
}

export interface ChartRecord {
  readonly type: string;
  readonly range: A1Range | null;
  readonly firstRowHeaders: boolean;
  readonly firstColLabels: boolean;
  readonly dataOrientation: string;
  readonly showTitle: boolean;
  readonly title: string;
}

export interface PivotState {
  readonly range: A1Range;
  readonly rows: readonly number[];
  readonly columns: readonly number[];
  readonly values: readonly { readonly field: number; readonly aggregate: string }[];
}

export interface PivotRecord extends PivotState {
  readonly onNewSheet: boolean;
  readonly grandTotals: boolean;
  readonly filtered: boolean;
  // Read only when the output has the expected size.
  readonly output: readonly (readonly unknown[])[] | null;
}

export interface PracticeBridge extends ConditionBridge {
  rules(kind: 'conditional' | 'validation'): readonly RuleRecord[];
  filter(): FilterRecord | null;
  scenarios(): readonly ScenarioRecord[];
  solverModel(): SolverRecord | null;
  practiceCharts(): readonly ChartRecord[];
  pivotBuilder(): PivotState | null;
  pivots(expectedRows: number, expectedCols: number): readonly PivotRecord[];
}

export type PivotOutcome = { ok: true } | { ok: false; key: string };

const sameRange = (a: A1Range | null, b: A1Range | null): boolean =>
  a !== null && b !== null && a.minRow === b.minRow && a.maxRow === b.maxRow && a.minCol === b.minCol && a.maxCol === b.maxCol;

const sameList = (a: readonly number[], b: readonly number[]): boolean => a.length === b.length && a.every((x, i) => x === b[i]);

// 10 and "10" are the same rule value; "" is not a number.
function fieldMatches(actual: unknown, expected: unknown): boolean {
  if (typeof expected === 'number') {
    if (actual === '' || actual === null || actual === undefined) return false;
    const n = numberOf(actual);
    return n !== null && n === expected;
  }
  return actual === expected;
}

function rulesMatch(step: NonNullable<HelpStep['rule']>, bridge: PracticeBridge): boolean {
  const range = parseRange(step.range);
  return bridge.rules(step.kind).some(
    (rule) =>
      sameRange(rule.range, range) &&
      Object.entries(step).every(([key, expected]) => key === 'kind' || key === 'range' || fieldMatches(rule[key], expected)),
  );
}

function filterMatches(step: NonNullable<HelpStep['filter']>, bridge: PracticeBridge): boolean {
  const filter = bridge.filter();
  return filter !== null && sameRange(filter.range, parseRange(step.range)) && sameList(filter.hiddenRows, step.hiddenRows) && sameList(filter.columns, step.columns);
}

function scenariosMatch(expected: NonNullable<HelpStep['scenarios']>, bridge: PracticeBridge): boolean {
  const saved = bridge.scenarios();
  return expected.every((want) => {
    const inputs = Object.entries(want.inputs);
    const found = saved.find((s) => s.name === want.name);
    return (
      found !== undefined &&
      found.inputs.length === inputs.length &&
      inputs.every(([address, value]) => {
        const at = parseA1(address);
        return at !== null && found.inputs.some((input) => input.row === at.row && input.col === at.col && input.value === value);
      })
    );
  });
}

// The practice model: maximise D2 over B2:C2, non-negative, simplex, with D3 <= E3 and B2 <= 6.
function solverMatches(bridge: PracticeBridge): boolean {
  const model = bridge.solverModel();
  if (!model || model.method !== 'simplex' || model.mode !== 'max' || !model.nonNegative) return false;
  if (model.objective.row !== 1 || model.objective.col !== 3 || !sameRange(model.variables, parseRange('B2:C2'))) return false;
  if (model.constraints.length !== 2) return false;
  const hours = model.constraints.some(
    (c) => c.relation === '<=' && c.lhs?.row === 2 && c.lhs.col === 3 && c.rhs?.kind === 'cell' && c.rhs.ref.row === 2 && c.rhs.ref.col === 4,
  );
  const cap = model.constraints.some((c) => c.relation === '<=' && c.lhs?.row === 1 && c.lhs.col === 1 && c.rhs?.kind === 'number' && c.rhs.value === 6);
  return hours && cap;
}

function nearMatches(step: NonNullable<HelpStep['near']>, bridge: PracticeBridge): boolean {
  const at = parseA1(step.cell);
  if (!at) return false;
  const v = bridge.value('', at.row, at.col);
  return typeof v === 'number' && Number.isFinite(v) && Math.abs(v - step.value) < 1e-6;
}

function chartMatches(step: NonNullable<HelpStep['chart']>, bridge: PracticeBridge): boolean {
  const range = parseRange(step.range);
  const title = step.title?.trim().toLowerCase();
  return bridge
    .practiceCharts()
    .some(
      (chart) =>
        chart.type === step.type &&
        sameRange(chart.range, range) &&
        chart.firstRowHeaders &&
        chart.firstColLabels &&
        chart.dataOrientation !== 'rows' &&
        (title === undefined || (chart.showTitle && chart.title.trim().toLowerCase() === title)),
    );
}

function pivotFailure(want: PivotExpectation, pivot: PivotState | PivotRecord): string | null {
  if (want.rows && !sameList(pivot.rows, want.rows)) return 'needRows';
  if (want.columns && !sameList(pivot.columns, want.columns)) return 'needColumns';
  if (want.values) {
    const same =
      pivot.values.length === want.values.length && want.values.every((v, i) => pivot.values[i]?.field === v.field && pivot.values[i]?.aggregate === v.aggregate);
    if (!same) return 'needValues';
  }
  if (want.output) {
    const record = pivot as PivotRecord;
    if (!record.onNewSheet) return 'needOutput';
    const output = record.output;
    const same =
      output !== null &&
      output.length === want.output.length &&
      want.output.every((row, r) => {
        const got = output[r];
        return got !== undefined && got.length === row.length && row.every((v, c) => got[c] === v);
      });
    if (!record.grandTotals || record.filtered || !same) return 'needTotals';
  }
  return null;
}

export function checkPivot(want: PivotExpectation, bridge: PracticeBridge): PivotOutcome {
  const range = parseRange(want.range);
  let candidates: readonly (PivotState | PivotRecord)[];
  if (want.output) {
    const rows = want.output.length;
    const cols = want.output[0]?.length ?? 0;
    candidates = bridge.pivots(rows, cols);
  } else {
    const builder = bridge.pivotBuilder();
    candidates = builder ? [builder] : [];
  }
  const matches = candidates.filter((c) => sameRange(c.range, range));
  if (matches.length === 0) return { ok: false, key: candidates.length > 0 ? 'range' : want.output ? 'needOutput' : 'builder' };
  let first: string | null = null;
  for (const match of matches) {
    const failure = pivotFailure(want, match);
    if (failure === null) return { ok: true };
    first ??= failure;
  }
  return { ok: false, key: first ?? 'retry' };
}

// The step's own check, without the session-level ones (file stages, the active sheet, recorded
// analysis runs).
export function checkStep(step: HelpStep, bridge: PracticeBridge): boolean {
  if (step.explanation) return true;
  if (step.condition && !validateCondition(step.condition, bridge).ok) return false;
  if (step.scenarios && !scenariosMatch(step.scenarios, bridge)) return false;
  if (step.solver && !solverMatches(bridge)) return false;
  if (step.numericCell) {
    const at = parseA1(step.numericCell);
    if (!at || typeof bridge.cell('', at.row, at.col)?.v !== 'number') return false;
  }
  if (step.rule) return rulesMatch(step.rule, bridge);
  if (step.filter) return filterMatches(step.filter, bridge);
  if (step.near) return nearMatches(step.near, bridge);
  if (step.condition) return true;
  if (step.pivot) return checkPivot(step.pivot, bridge).ok;
  if (step.chart) return chartMatches(step.chart, bridge);
  return false;
}

function sameAnalysisField(actual: unknown, expected: unknown): boolean {
  if (Array.isArray(expected)) return Array.isArray(actual) && actual.length === expected.length && expected.every((x, i) => actual[i] === x);
  return actual === expected;
}

export interface JudgeContext {
  readonly bridge: PracticeBridge;
  readonly onPracticeSheet: boolean;
  readonly analysis: ReadonlyMap<string, Readonly<Record<string, unknown>>>;
  fileProgress(stage: 'saved' | 'reopened' | 'reviewed'): boolean;
}

export type Judgement = { passed: true } | { passed: false; key: string };

// The whole judgement, first failure wins. A check that throws counts as not passed: a broken
// record on the sheet must never stop the grid that runs live checks inside its repaint.
export function judgeStep(step: HelpStep, context: JudgeContext): Judgement {
  try {
    if (step.file) return context.fileProgress(step.file) ? { passed: true } : { passed: false, key: step.retry ?? 'retry' };
    if (!context.onPracticeSheet && !step.pivot) return { passed: false, key: 'returnSheet' };
    if (step.pivot) {
      const outcome = checkPivot(step.pivot, context.bridge);
      return outcome.ok ? { passed: true } : { passed: false, key: outcome.key };
    }
    if (step.analysis) {
      const recorded = context.analysis.get(step.analysis.kind);
      const same = recorded !== undefined && Object.entries(step.analysis).every(([key, v]) => key === 'kind' || sameAnalysisField(recorded[key], v));
      if (!same) return { passed: false, key: 'retry' };
    }
    return checkStep(step, context.bridge) ? { passed: true } : { passed: false, key: step.retry ?? 'retry' };
  } catch {
    return { passed: false, key: step.retry ?? 'retry' };
  }
}
