// The solver dialog's form read into a checked solver call: the rules of which cells may be
// objective, variables and constraint sides, and the variable types from int/bin rows.
import type { SolveArgs, SolverModelRecord, SolverRelation } from '../../../engine/commands/analysis-commands';
import type { RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { DocumentSession } from '../../session/session';
import { sheetRefusal } from '../../session/protection';
import { acceptsNumber, cellFacts, inRange, parseCell, parseRange, type Cell } from './input-cells';

export type FormRelation = SolverRelation | 'int' | 'bin';

export interface SolverForm {
  objective: string;
  variables: string;
  mode: 'max' | 'min' | 'value';
  target: string;
  method: 'nonlinear' | 'simplex';
  nonNegative: boolean;
  answerReport: boolean;
  sensitivityReport: boolean;
  constraints: { lhs: string; relation: FormRelation; rhs: string }[];
}

export interface CheckedModel {
  args: SolveArgs;
  record: SolverModelRecord;
  variables: Cell[];
  variableRange: RangeRecord;
  objective: Cell;
  constraintCells: { lhs: Cell; relation: SolverRelation }[];
}

export const MAX_SOLVER_VARIABLES = 16;

function readNumber(text: string): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return null;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : null;
}

// Sensitivity figures exist only for continuous linear models with a min or max goal.
export function sensitivityAvailable(form: Pick<SolverForm, 'method' | 'mode' | 'constraints'>): boolean {
  return form.method === 'simplex' && form.mode !== 'value' && !form.constraints.some((c) => c.relation === 'int' || c.relation === 'bin');
}

export function checkSolverForm(session: DocumentSession, sheet: string, form: SolverForm): CheckedModel | string {
  const objective = parseCell(form.objective);
  const variableRange = parseRange(form.variables);
  const target = readNumber(form.target);
  if (!objective || !variableRange || (form.mode === 'value' && target === null)) return t('whatIf.badSolverCells', 'Check the objective and variable cells.');
  if (!cellFacts(session, sheet, objective).formula) return t('whatIf.objectiveNeedsFormula', 'The objective cell must contain a formula.');
  const count = (variableRange.maxRow - variableRange.minRow + 1) * (variableRange.maxCol - variableRange.minCol + 1);
  if (count < 1 || count > MAX_SOLVER_VARIABLES) return t('whatIf.variableCount', 'Solver supports 1–16 variable cells.');
  const variables: Cell[] = [];
  for (let row = variableRange.minRow; row <= variableRange.maxRow; row++)
    for (let col = variableRange.minCol; col <= variableRange.maxCol; col++) variables.push({ row, col });
  for (const cell of variables) {
    const facts = cellFacts(session, sheet, cell);
    if (facts.formula || facts.textFormat || facts.spill) return t('whatIf.variableFormula', 'Choose numeric or empty variable cells outside formula results.');
    if (!acceptsNumber(facts)) return t('whatIf.variableNumber', 'Variable cells must contain numbers or be empty.');
  }

  const types: ('continuous' | 'integer' | 'binary')[] = variables.map(() => 'continuous');
  const constraints: SolveArgs['constraints'] = [];
  const constraintCells: CheckedModel['constraintCells'] = [];
  const record: SolverModelRecord['constraints'] = [];
  for (const row of form.constraints) {
    if (row.relation === 'int' || row.relation === 'bin') {
      const range = parseRange(row.lhs);
      if (!range) return t('whatIf.intNeedsRange', 'For int/bin, enter a variable cell or range.');
      const inside = (cell: Cell): boolean => inRange(cell, variableRange);
      if (!inside({ row: range.minRow, col: range.minCol }) || !inside({ row: range.maxRow, col: range.maxCol })) {
        return t('whatIf.intInside', 'An int/bin constraint must be inside the variable-cell range.');
      }
      variables.forEach((cell, i) => {
        if (!inRange(cell, range)) return;
        // "bin" wins over "int" where both name a variable.
        if (row.relation === 'bin' || types[i] !== 'binary') types[i] = row.relation === 'bin' ? 'binary' : 'integer';
      });
      record.push({ relation: row.relation, range });
      continue;
    }
    const rhsText = row.rhs.trim();
    if (row.lhs.trim() === '' && (rhsText === '' || rhsText === '0')) continue;
    const lhs = parseCell(row.lhs);
    const rhsNumber = readNumber(rhsText === '' ? '0' : rhsText);
    const rhsCell = rhsNumber === null ? parseCell(rhsText) : null;
    if (!lhs || (rhsNumber === null && !rhsCell)) return t('whatIf.badConstraints', 'Check the constraints.');
    constraints.push({ lhs: { sheet: '', ...lhs }, relation: row.relation, rhs: rhsNumber, rhsCell: rhsCell ? { sheet: '', ...rhsCell } : null });
    constraintCells.push({ lhs, relation: row.relation });
    record.push({
      relation: row.relation,
      lhs,
      rhs: rhsCell ? { kind: 'cell', ref: rhsCell } : { kind: 'number', value: rhsNumber ?? 0 },
    });
  }
  const discrete = types.some((type) => type !== 'continuous');
  if (discrete && form.method !== 'simplex') return t('whatIf.intNeedsSimplex', 'Integer and binary variables require Simplex LP.');
  const refusal = sheetRefusal(session.model, sheet, 'editCells');
  if (refusal) return refusal;

  const sensitivity = form.sensitivityReport && sensitivityAvailable(form);
  return {
    args: {
      sheet,
      objective: { sheet: '', ...objective },
      variables: variables.map((cell) => ({ sheet: '', ...cell })),
      mode: form.mode,
      target: target ?? 0,
      method: form.method,
      nonNegative: form.nonNegative,
      variableTypes: types,
      constraints,
      tolerance: 1e-6,
      maxIterations: form.method === 'simplex' ? 6000 : 1600,
      maxNodes: 768,
      sensitivity,
    },
    record: {
      objective,
      variables: variableRange,
      mode: form.mode,
      target: target ?? 0,
      method: form.method,
      nonNegative: form.nonNegative,
      reports: { answer: form.answerReport, sensitivity },
      constraints: record,
    },
    variables,
    variableRange,
    objective,
    constraintCells,
  };
}

// The message for an unsuccessful answer.
export function failureText(reason: string): string {
  const known = [
    'non-linear-model',
    'unbounded',
    'infeasible',
    'node-limit',
    'non-finite-solution',
    'non-finite-objective',
    'constraint-violation',
    'target-mismatch',
    'objective-mismatch',
    'iteration-limit',
    'stopped',
    'nonlinear-integer',
  ];
  return known.includes(reason) ? t(`whatIf.reason.${reason}`, reason) : t('whatIf.reason.other', 'No satisfactory solution found.');
}
