// Formulas ▸ Evaluate Formula: the formula and its result, the direct precedents with their
// displayed values, and the engine's evaluation steps one at a time.
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { cellRef } from '../../view/formula-refs';

const MAX_STEPS = 500;

function shown(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
  return String(value);
}

// The lines the dialog steps through: the formula, then each traced step with its result.
export function evaluationSteps(formula: string, steps: { expression: string; result: string }[], truncated: boolean): string[] {
  const lines = [formula, ...steps.slice(0, MAX_STEPS).map((s) => `${s.expression}  →  ${s.result}`)];
  if (truncated || steps.length > MAX_STEPS) lines.push(t('audit.truncated', '… Additional steps were truncated.'));
  return lines;
}

export function openEvaluateDialog(app: SheetsApp): string | null {
  const { sheetId: sheet, active } = app.session.selection;
  const model = app.session.model;
  const f = model.getCell(sheet, active.row, active.col)?.f;
  if (typeof f !== 'string' || f === '') return t('audit.noFormula', 'The active cell does not contain a formula.');
  const engine = app.session.calcEngine;
  const trace = engine.traceFormula(sheet, active.row, active.col, { maxSteps: MAX_STEPS });
  const sheetName = String(model.sheetById(sheet)?.['name'] ?? '');
  const formula = `=${f.replace(/^=/, '')}`;
  const doc = app.doc;
  const dialog = createDialog({ title: t('audit.evaluate', 'Evaluate Formula'), cardClass: 'what-if-dialog audit-evaluate', showApply: false, labels: { cancel: t('dialog.close', 'Close') }, document: doc });
  const facts = doc.createElement('dl');
  facts.className = 'audit-facts';
  for (const [label, text] of [
    [t('audit.cell', 'Cell'), `${sheetName}!${cellRef(active.row, active.col)}`],
    [t('audit.formula', 'Formula'), formula],
    [t('audit.result', 'Result'), shown(engine.evaluateCell(sheet, active.row, active.col))],
  ] as const) {
    const dt = doc.createElement('dt');
    dt.textContent = label;
    const dd = doc.createElement('dd');
    dd.textContent = text;
    facts.append(dt, dd);
  }
  dialog.body.append(facts);
  const heading = doc.createElement('h3');
  heading.textContent = t('audit.precedentsHeading', 'Direct precedents');
  const list = doc.createElement('ul');
  list.className = 'audit-precedents';
  const precedents = engine.precedentsForFormula(sheet, active.row, active.col);
  const nameOf = (id: string): string => String(model.sheetById(id)?.['name'] ?? id);
  for (const c of precedents.direct) {
    const item = doc.createElement('li');
    item.textContent = `${nameOf(c.sheet)}!${cellRef(c.row, c.col)} = ${shown(engine.evaluateCell(c.sheet, c.row, c.col))}`;
    list.append(item);
  }
  for (const r of precedents.ranges) {
    const item = doc.createElement('li');
    const cells = (r.range.maxRow - r.range.minRow + 1) * (r.range.maxCol - r.range.minCol + 1);
    item.textContent = `${nameOf(r.sheet)}!${cellRef(r.range.minRow, r.range.minCol)}:${cellRef(r.range.maxRow, r.range.maxCol)} (${cells}${t('audit.cells', ' cells')})`;
    list.append(item);
  }
  if (list.childElementCount === 0) {
    const item = doc.createElement('li');
    item.textContent = '—';
    list.append(item);
  }
  dialog.body.append(heading, list);

  const lines = evaluationSteps(formula, trace?.steps ?? [], trace?.truncated ?? false);
  let index = 0;
  const step = doc.createElement('pre');
  step.className = 'audit-step';
  const counter = doc.createElement('p');
  counter.className = 'audit-counter';
  const show = (): void => {
    step.textContent = lines[index] ?? '';
    counter.textContent = `${index + 1} / ${lines.length}`;
    next.disabled = index >= lines.length - 1;
  };
  const next = doc.createElement('button');
  next.type = 'button';
  next.className = 'tavro-ui-button tavro-ui-button-primary';
  next.textContent = t('audit.evaluateStep', 'Evaluate');
  next.addEventListener('click', () => {
    index = Math.min(lines.length - 1, index + 1);
    show();
  });
  const restart = doc.createElement('button');
  restart.type = 'button';
  restart.className = 'tavro-ui-button';
  restart.textContent = t('audit.restart', 'Restart');
  restart.addEventListener('click', () => {
    index = 0;
    show();
  });
  dialog.body.append(step, counter);
  dialog.footer.append(restart, next);
  show();
  next.focus();
  return null;
}
