// Data ▸ What-If Analysis ▸ Solver: objective, variables, goal, method, constraints and
// reports. The search runs in the solver worker and can be stopped; a verified answer is written
// as one history entry "Solver" with the variables' values, the saved model and the reports.
import type { SolveFound, SolverModelRecord } from '../../../engine/commands/analysis-commands';
import type { CellInput } from '../../../engine/core-commands';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { cellRef } from '../../view/formula-refs';
import { actionButton, checkbox, dialogLabels, field, select, statusLine } from './dialog-parts';
import { absolute, rangeText, shortNumber } from './input-cells';
import { checkSolverForm, failureText, sensitivityAvailable, type CheckedModel, type FormRelation, type SolverForm } from './solver-model';
import { answerReport, sensitivityReport, type ReportInput } from './solver-reports';
import { startSolver, type SolverRun } from './solver-run';
import type { ReportSheet } from './what-if-command';

const MAX_CONSTRAINT_ROWS = 100;

function savedModel(app: SheetsApp, sheet: string): SolverModelRecord | null {
  const saved = app.session.model.sheetById(sheet)?.['solverModel'];
  return saved && typeof saved === 'object' && !Array.isArray(saved) && 'objective' in saved ? (saved as unknown as SolverModelRecord) : null;
}

function formOf(app: SheetsApp, sheet: string): SolverForm {
  const saved = savedModel(app, sheet);
  const active = app.session.selection.active;
  if (!saved) {
    return {
      objective: cellRef(active.row, active.col),
      variables: active.col > 0 ? cellRef(active.row, active.col - 1) : 'A1',
      mode: 'max',
      target: '0',
      method: 'nonlinear',
      nonNegative: true,
      answerReport: false,
      sensitivityReport: false,
      constraints: [],
    };
  }
  return {
    objective: cellRef(saved.objective.row, saved.objective.col),
    variables: rangeText(saved.variables),
    mode: saved.mode,
    target: String(saved.target),
    method: saved.method,
    nonNegative: saved.nonNegative,
    answerReport: saved.reports.answer,
    sensitivityReport: saved.reports.sensitivity,
    constraints: saved.constraints.map((c) =>
      'range' in c
        ? { lhs: rangeText(c.range), relation: c.relation, rhs: '' }
        : { lhs: cellRef(c.lhs.row, c.lhs.col), relation: c.relation, rhs: c.rhs.kind === 'cell' ? cellRef(c.rhs.ref.row, c.rhs.ref.col) : String(c.rhs.value) },
    ),
  };
}

function formulaText(app: SheetsApp, sheet: string, row: number, col: number): string {
  const f = app.session.model.getCell(sheet, row, col)?.f;
  return typeof f === 'string' ? `=${f.replace(/^=/, '')}` : '';
}

// The answer written back: the variables' values in their range, row by row.
function valueRows(checked: CheckedModel, found: SolveFound): CellInput[][] {
  const range = checked.variableRange;
  const width = range.maxCol - range.minCol + 1;
  const rows: CellInput[][] = [];
  found.values.forEach((value, i) => {
    const r = Math.floor(i / width);
    (rows[r] ??= []).push(value);
  });
  return rows;
}

export function solverSummary(checked: CheckedModel, found: SolveFound, reports: number): string {
  const parts = [
    t('whatIf.solution', 'Solution'),
    `${cellRef(checked.objective.row, checked.objective.col)} = ${found.objective === null ? '' : shortNumber(found.objective)}`,
    checked.args.method === 'simplex' ? t('whatIf.simplex', 'Simplex LP') : t('whatIf.nonlinear', 'Nonlinear'),
    `${found.iterations} ${t('whatIf.iterations', 'iterations')}`,
  ];
  if ((found.nodes ?? 0) > 1) parts.push(`${found.nodes} ${t('whatIf.nodes', 'nodes')}`);
  if (reports > 0) parts.push(`${reports} ${t('whatIf.reports', 'report(s)')}`);
  return parts.join(' · ');
}

export function applySolverAnswer(app: SheetsApp, sheet: string, form: SolverForm, checked: CheckedModel, found: SolveFound): { ok: boolean; message: string } {
  if (!found.success) return { ok: false, message: failureText(found.reason) };
  const sheetName = String(app.session.model.sheetById(sheet)?.['name'] ?? '');
  const qualified = (row: number, col: number): string => `${sheetName}!${absolute({ row, col })}`;
  const input: ReportInput = {
    sheetName,
    method: checked.args.method,
    objective: { ref: qualified(checked.objective.row, checked.objective.col), formula: formulaText(app, sheet, checked.objective.row, checked.objective.col) },
    variables: checked.variables.map((cell, i) => ({ ref: qualified(cell.row, cell.col), type: checked.args.variableTypes[i] ?? 'continuous' })),
    constraints: checked.constraintCells.map((c) => ({ ref: qualified(c.lhs.row, c.lhs.col), relation: c.relation })),
    found,
  };
  const reports: ReportSheet[] = [];
  if (form.answerReport) reports.push(answerReport(input));
  if (checked.args.sensitivity) {
    const report = sensitivityReport(input);
    if (report) reports.push(report);
  }
  const result = app.dispatch({
    type: 'whatIfResult',
    label: t('whatIf.solver', 'Solver'),
    sheet,
    blocks: [{ row: checked.variableRange.minRow, col: checked.variableRange.minCol, rows: valueRows(checked, found) }],
    solverModel: checked.record,
    reports,
  });
  if (!result.ok) return { ok: false, message: result.reason };
  app.hooks.helpAnalysisEvent?.('solver', {});
  return { ok: true, message: solverSummary(checked, found, reports.length) };
}

const RELATIONS: readonly (readonly [FormRelation, string])[] = [
  ['<=', '≤'],
  ['=', '='],
  ['>=', '≥'],
  ['int', 'int'],
  ['bin', 'bin'],
];

export function openSolverDialog(app: SheetsApp): void {
  const doc = app.doc;
  const sheet = app.session.selection.sheetId;
  const initial = formOf(app, sheet);
  let running: SolverRun | null = null;
  const dialog = createDialog({
    title: t('whatIf.solver', 'Solver'),
    cardClass: 'what-if-dialog solver-dialog',
    labels: dialogLabels(),
    showApply: false,
    document: doc,
    // Closing the dialog ends a search still running.
    onClose: () => running?.stop(),
  });
  dialog.card.dataset['tool'] = 'solver';
  const body = dialog.body;
  const objective = field(doc, body, t('whatIf.objective', 'Objective cell'), initial.objective);
  const goal = doc.createElement('fieldset');
  goal.className = 'what-if-goal';
  const legend = doc.createElement('legend');
  legend.textContent = t('whatIf.goal', 'Goal');
  goal.append(legend);
  const modes = new Map<SolverForm['mode'], HTMLInputElement>();
  for (const [mode, key, fallback] of [
    ['max', 'whatIf.max', 'Maximise'],
    ['min', 'whatIf.min', 'Minimise'],
    ['value', 'whatIf.value', 'Value of'],
  ] as const) {
    const label = doc.createElement('label');
    const radio = doc.createElement('input');
    radio.type = 'radio';
    radio.name = 'solver-mode';
    radio.value = mode;
    radio.checked = initial.mode === mode;
    label.append(radio, doc.createTextNode(t(key, fallback)));
    goal.append(label);
    modes.set(mode, radio);
  }
  body.append(goal);
  const target = field(doc, body, t('whatIf.target', 'Target value'), initial.target);
  const targetField = target.parentElement as HTMLElement;
  const variables = field(doc, body, t('whatIf.variables', 'Variable cells'), initial.variables);
  const methodLabel = doc.createElement('label');
  methodLabel.className = 'tavro-ui-field what-if-field';
  const methodCaption = doc.createElement('span');
  methodCaption.className = 'tavro-ui-field-label';
  methodCaption.textContent = t('whatIf.method', 'Method');
  const method = select(
    doc,
    [
      ['nonlinear', t('whatIf.nonlinear', 'Nonlinear')],
      ['simplex', t('whatIf.simplex', 'Simplex LP')],
    ] as const,
    initial.method,
  );
  methodLabel.append(methodCaption, method);
  body.append(methodLabel);
  const nonNegative = checkbox(doc, body, t('whatIf.nonNegative', 'Make unconstrained variables non-negative'), initial.nonNegative);

  const list = doc.createElement('div');
  list.className = 'what-if-constraints';
  const heading = doc.createElement('h3');
  heading.textContent = t('whatIf.constraints', 'Constraints');
  list.append(heading);
  const rows: { lhs: HTMLInputElement; relation: HTMLSelectElement; rhs: HTMLInputElement; element: HTMLElement }[] = [];
  const readForm = (): SolverForm => ({
    objective: objective.value,
    variables: variables.value,
    mode: [...modes].find(([, radio]) => radio.checked)?.[0] ?? 'max',
    target: target.value,
    method: method.value === 'simplex' ? 'simplex' : 'nonlinear',
    nonNegative: nonNegative.checked,
    answerReport: answer.checked,
    sensitivityReport: sensitivity.checked,
    constraints: rows.map((r) => ({ lhs: r.lhs.value, relation: r.relation.value as FormRelation, rhs: r.rhs.value })),
  });
  const sync = (): void => {
    const form = readForm();
    targetField.hidden = form.mode !== 'value';
    // int and bin rows force the linear method and have no right side.
    if (form.constraints.some((c) => c.relation === 'int' || c.relation === 'bin')) method.value = 'simplex';
    for (const r of rows) {
      const discrete = r.relation.value === 'int' || r.relation.value === 'bin';
      r.rhs.disabled = discrete;
      if (discrete) r.rhs.value = '';
    }
    const available = sensitivityAvailable(readForm());
    sensitivity.disabled = !available;
    if (!available) sensitivity.checked = false;
    sensitivityLabel.title = available ? '' : t('whatIf.sensitivityOnlyLp', 'Sensitivity Report is available for continuous Simplex LP.');
  };
  const addRow = (lhs: string, relation: FormRelation, rhs: string): void => {
    if (rows.length >= MAX_CONSTRAINT_ROWS) return;
    const element = doc.createElement('div');
    element.className = 'what-if-constraint';
    const left = doc.createElement('input');
    left.className = 'tavro-ui-input';
    left.value = lhs;
    left.maxLength = 64;
    left.setAttribute('aria-label', t('whatIf.constraintCell', 'Cell'));
    const rel = select(doc, RELATIONS, relation);
    rel.setAttribute('aria-label', t('whatIf.constraintRelation', 'Relation'));
    const right = doc.createElement('input');
    right.className = 'tavro-ui-input';
    right.value = rhs;
    right.maxLength = 64;
    right.setAttribute('aria-label', t('whatIf.constraintRhs', 'Right side'));
    const remove = doc.createElement('button');
    remove.type = 'button';
    remove.className = 'tavro-ui-button';
    remove.textContent = t('whatIf.removeConstraint', 'Remove');
    const entry = { lhs: left, relation: rel, rhs: right, element };
    remove.addEventListener('click', () => {
      rows.splice(rows.indexOf(entry), 1);
      element.remove();
      sync();
    });
    rel.addEventListener('change', sync);
    element.append(left, rel, right, remove);
    list.insertBefore(element, add);
    rows.push(entry);
  };
  const add = doc.createElement('button');
  add.type = 'button';
  add.className = 'tavro-ui-button';
  add.textContent = t('whatIf.addConstraint', 'Add constraint');
  add.addEventListener('click', () => {
    addRow('', '<=', '0');
    sync();
    rows[rows.length - 1]?.lhs.focus();
  });
  list.append(add);
  body.append(list);
  const answer = checkbox(doc, body, t('whatIf.answerReport', 'Answer report'), initial.answerReport);
  const sensitivity = checkbox(doc, body, t('whatIf.sensitivityReport', 'Sensitivity report'), initial.sensitivityReport);
  const sensitivityLabel = sensitivity.parentElement as HTMLElement;
  for (const c of initial.constraints) addRow(c.lhs, c.relation, c.rhs);
  const status = statusLine(doc, body);
  for (const radio of modes.values()) radio.addEventListener('change', sync);
  method.addEventListener('change', sync);
  sync();

  const solve = actionButton(doc, dialog.footer, t('whatIf.solve', 'Solve'), () => {
    if (running) return;
    const form = readForm();
    const checked = checkSolverForm(app.session, sheet, form);
    if (typeof checked === 'string') {
      status.error(checked);
      return;
    }
    status.info(t('whatIf.solving', 'Solving…'));
    solve.disabled = true;
    stop.hidden = false;
    const run = startSolver(app.win, app.session, checked.args);
    running = run;
    void run.result.then((reply) => {
      running = null;
      solve.disabled = false;
      stop.hidden = true;
      if (!dialog.open) return;
      if (reply === null) {
        status.error(failureText('stopped'));
        return;
      }
      if (!reply.ok) {
        status.error(reply.error);
        return;
      }
      const outcome = applySolverAnswer(app, sheet, form, checked, reply.result);
      if (outcome.ok) status.info(outcome.message);
      else status.error(outcome.message);
    });
  });
  const stop = actionButton(doc, dialog.footer, t('whatIf.stop', 'Stop'), () => running?.stop());
  stop.hidden = true;
  objective.focus();
}
