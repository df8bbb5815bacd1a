// Data ▸ What-If Analysis ▸ Goal Seek: the value of one input cell that makes a formula reach a
// target. The search runs in the core on a copy of the workbook; only the found value is
// written, as one history entry "Goal Seek".
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { cellRef } from '../../view/formula-refs';
import { actionButton, dialogLabels, field, statusLine } from './dialog-parts';
import { acceptsNumber, cellFacts, parseCell, shortNumber, type Cell } from './input-cells';
import { sheetRefusal } from '../../session/protection';
import { stopRefusal } from '../../session/validation-stop';

export interface GoalSeekRequest {
  setCell: string;
  target: string;
  changingCell: string;
}

export type GoalSeekOutcome = { ok: true; message: string } | { ok: false; message: string };

// Checks the request, runs the search and writes the value; the message is the dialog's status.
export function runGoalSeek(app: SheetsApp, request: GoalSeekRequest): GoalSeekOutcome {
  const session = app.session;
  const sheet = session.selection.sheetId;
  const setCell = parseCell(request.setCell);
  const changing = parseCell(request.changingCell);
  const target = Number(request.target.trim().replace(',', '.'));
  if (!setCell || !changing || request.target.trim() === '' || !Number.isFinite(target)) {
    return { ok: false, message: t('whatIf.badGoalSeek', 'Check the cell addresses and enter a numeric target.') };
  }
  if (!cellFacts(session, sheet, setCell).formula) return { ok: false, message: t('whatIf.setNeedsFormula', 'The set cell must contain a formula.') };
  if (sheetRefusal(session.model, sheet, 'editCells')) return { ok: false, message: t('whatIf.protected', 'The worksheet is protected against cell edits.') };
  if (!acceptsNumber(cellFacts(session, sheet, changing))) {
    return { ok: false, message: t('whatIf.badInputCell', 'Choose a numeric or empty input cell outside formulas, merged cells, tables and spilled ranges.') };
  }
  const answer = session.runner.run('goalSeekCells', {
    sheet,
    setCell: { sheet: '', ...setCell },
    target,
    changingCell: { sheet: '', ...changing },
    tolerance: 1e-7,
    maxIterations: 120,
  });
  const found = answer.ok ? answer.result : null;
  if (!found || !found.success || found.objective === null || Math.abs(found.objective - target) > 1e-6) {
    return { ok: false, message: t('whatIf.noSolution', 'No numeric solution was found.') };
  }
  if (stopRefusal(session.runner, { sheet, ...changing }, found.value) !== null) {
    return { ok: false, message: t('whatIf.resultInvalid', 'A result does not pass data validation.') };
  }
  const before = session.model.getCell(sheet, changing.row, changing.col)?.v;
  if (before !== found.value) {
    const result = app.dispatch({ type: 'whatIfResult', label: t('whatIf.goalSeek', 'Goal Seek'), sheet, blocks: [{ ...changing, rows: [[found.value]] }] });
    if (!result.ok) return { ok: false, message: result.reason };
  }
  app.hooks.helpAnalysisEvent?.('goalSeek', { objective: ref(setCell), input: ref(changing), target });
  return { ok: true, message: `${ref(changing)} = ${shortNumber(found.value)} · ${ref(setCell)} = ${shortNumber(found.objective)}` };
}

const ref = (cell: Cell): string => cellRef(cell.row, cell.col);

export function openGoalSeekDialog(app: SheetsApp): void {
  const active = app.session.selection.active;
  const dialog = createDialog({
    title: t('whatIf.goalSeek', 'Goal Seek'),
    cardClass: 'what-if-dialog',
    labels: dialogLabels(),
    showApply: false,
    document: app.doc,
  });
  dialog.card.dataset['tool'] = 'goal-seek';
  const setCell = field(app.doc, dialog.body, t('whatIf.setCell', 'Set cell'), cellRef(active.row, active.col));
  const target = field(app.doc, dialog.body, t('whatIf.toValue', 'To value'), '');
  const changing = field(app.doc, dialog.body, t('whatIf.changingCell', 'By changing cell'), active.col > 0 ? cellRef(active.row, active.col - 1) : 'A1');
  const status = statusLine(app.doc, dialog.body);
  actionButton(app.doc, dialog.footer, t('whatIf.run', 'Run'), () => {
    const outcome = runGoalSeek(app, { setCell: setCell.value, target: target.value, changingCell: changing.value });
    if (outcome.ok) status.info(outcome.message);
    else status.error(outcome.message);
  });
  target.focus();
}
