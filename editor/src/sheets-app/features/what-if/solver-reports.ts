// The solver's answer and sensitivity reports as report sheets: rows of cells, which rows are
// headers, the column widths, and the cells that hold texts to keep as typed.
import type { CellInput } from '../../../engine/core-commands';
import type { SolveFound } from '../../../engine/commands/analysis-commands';
import { t } from '../../../ui/texts';
import type { ReportSheet } from './what-if-command';

export interface ReportCell {
  ref: string;  // sheet-qualified reference, e.g. Sheet1!$B$2
}

export interface ReportInput {
  sheetName: string;
  method: 'simplex' | 'nonlinear';
  objective: ReportCell & { formula: string };
  variables: (ReportCell & { type: 'continuous' | 'integer' | 'binary' })[];
  constraints: (ReportCell & { relation: '<=' | '>=' | '=' })[];
  found: SolveFound;
}

const dash = '—';

function methodName(method: ReportInput['method']): string {
  return method === 'simplex' ? t('whatIf.simplex', 'Simplex LP') : t('whatIf.nonlinear', 'Nonlinear');
}

function relationText(relation: '<=' | '>=' | '='): string {
  return relation === '<=' ? '≤' : relation === '>=' ? '≥' : '=';
}

// Slack never below 0; tiny values shown as 0.
export function slackOf(relation: '<=' | '>=' | '=', lhs: number, rhs: number): number {
  const raw = relation === '<=' ? rhs - lhs : relation === '>=' ? lhs - rhs : Math.abs(lhs - rhs);
  return raw < 1e-9 ? 0 : raw;
}

export function isBinding(lhs: number, rhs: number): boolean {
  return Math.abs(lhs - rhs) <= 1e-6 * Math.max(1, Math.abs(rhs));
}

class Sheet {
  rows: CellInput[][] = [];
  headerRows: number[] = [];
  textCells: [number, number][] = [];
  add(cells: CellInput[], header = false): void {
    if (header) this.headerRows.push(this.rows.length);
    this.rows.push(cells);
  }
}

export function answerReport(input: ReportInput): ReportSheet {
  const s = new Sheet();
  const { found } = input;
  s.add([t('whatIf.report.answerTitle', 'Solver Answer Report')]);
  s.add([t('whatIf.report.source', 'Source worksheet'), input.sheetName]);
  s.textCells.push([1, 1]);
  s.add([t('whatIf.report.method', 'Method'), methodName(input.method)]);
  s.add([]);
  s.add([t('whatIf.report.objectiveCell', 'Objective Cell')]);
  s.add([t('whatIf.report.cell', 'Cell'), t('whatIf.report.formula', 'Formula'), t('whatIf.report.finalValue', 'Final Value')], true);
  s.textCells.push([s.rows.length, 0], [s.rows.length, 1]);
  s.add([input.objective.ref, input.objective.formula, found.objective]);
  s.add([]);
  s.add([t('whatIf.report.variableCells', 'Variable Cells')]);
  s.add(
    [t('whatIf.report.cell', 'Cell'), t('whatIf.report.originalValue', 'Original Value'), t('whatIf.report.finalValue', 'Final Value'), t('whatIf.report.type', 'Type')],
    true,
  );
  input.variables.forEach((v, i) => {
    s.textCells.push([s.rows.length, 0]);
    s.add([v.ref, found.initial[i] ?? null, found.values[i] ?? null, t(`whatIf.report.${v.type}`, v.type)]);
  });
  if (input.constraints.length > 0) {
    s.add([]);
    s.add([t('whatIf.report.constraints', 'Constraints')]);
    s.add(
      [
        t('whatIf.report.cell', 'Cell'),
        t('whatIf.report.relation', 'Relation'),
        t('whatIf.report.rhs', 'R.H. Side'),
        t('whatIf.report.finalValue', 'Final Value'),
        t('whatIf.report.slack', 'Slack'),
        t('whatIf.report.status', 'Status'),
      ],
      true,
    );
    input.constraints.forEach((c, i) => {
      const sides = found.verifiedConstraints[i];
      s.textCells.push([s.rows.length, 0], [s.rows.length, 1]);
      const lhs = sides?.lhs ?? null;
      const rhs = sides?.rhs ?? null;
      const status =
        lhs !== null && rhs !== null && isBinding(lhs, rhs) ? t('whatIf.report.binding', 'Binding') : t('whatIf.report.notBinding', 'Not Binding');
      s.add([c.ref, relationText(c.relation), rhs, lhs, lhs !== null && rhs !== null ? slackOf(c.relation, lhs, rhs) : null, status]);
    });
  }
  return {
    name: t('whatIf.report.answerSheet', 'Answer Report'),
    rows: s.rows,
    headerRows: s.headerRows,
    titleRow: 0,
    widths: [170, 220, 130, 120, 120, 120],
    textCells: s.textCells,
  };
}

export function sensitivityReport(input: ReportInput): ReportSheet | null {
  const sensitivity = input.found.sensitivity;
  if (!sensitivity) return null;
  const s = new Sheet();
  s.add([t('whatIf.report.sensitivityTitle', 'Solver Sensitivity Report')]);
  s.add([t('whatIf.report.source', 'Source worksheet'), input.sheetName]);
  s.textCells.push([1, 1]);
  s.add([]);
  s.add([t('whatIf.report.variableCells', 'Variable Cells')]);
  s.add(
    [
      t('whatIf.report.cell', 'Cell'),
      t('whatIf.report.finalValue', 'Final Value'),
      t('whatIf.report.reducedCost', 'Reduced Cost'),
      t('whatIf.report.objectiveCoefficient', 'Objective Coefficient'),
      t('whatIf.report.lowerBound', 'Lower Bound'),
      t('whatIf.report.upperBound', 'Upper Bound'),
    ],
    true,
  );
  for (const v of sensitivity.variables) {
    s.textCells.push([s.rows.length, 0]);
    s.add([input.variables[v.index]?.ref ?? '', v.finalValue, v.reducedCost, v.objectiveCoefficient, v.lowerBound ?? dash, v.upperBound ?? dash]);
  }
  if (sensitivity.constraints.length > 0) {
    s.add([]);
    s.add([t('whatIf.report.constraints', 'Constraints')]);
    s.add(
      [
        t('whatIf.report.cell', 'Cell'),
        t('whatIf.report.finalValue', 'Final Value'),
        t('whatIf.report.shadowPrice', 'Shadow Price'),
        t('whatIf.report.rhs', 'R.H. Side'),
        t('whatIf.report.slack', 'Slack'),
        t('whatIf.report.status', 'Status'),
      ],
      true,
    );
    for (const c of sensitivity.constraints) {
      const lhs = input.found.verifiedConstraints[c.index]?.lhs ?? null;
      s.textCells.push([s.rows.length, 0]);
      s.add([
        input.constraints[c.index]?.ref ?? '',
        lhs,
        c.shadowPrice,
        c.rhs,
        c.slack,
        c.binding ? t('whatIf.report.binding', 'Binding') : t('whatIf.report.notBinding', 'Not Binding'),
      ]);
    }
  }
  s.add([]);
  s.add([t('whatIf.report.note', 'Note'), t('whatIf.report.noteText', '')]);
  return {
    name: t('whatIf.report.sensitivitySheet', 'Sensitivity Report'),
    rows: s.rows,
    headerRows: s.headerRows,
    titleRow: 0,
    widths: [190, 150, 150, 150, 130, 130],
    textCells: s.textCells,
  };
}
