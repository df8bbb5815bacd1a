// Merge and unmerge on the selection; merging asks first when cells other than the top-left
// hold content, since only the top-left keeps it.
import { CELL_FLAG } from '../../../engine/viewport';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { mergeCells } from './commands';
import { readRange } from './range-read';

const ASK_LIMIT = 100000;

export function mergeSelection(app: SheetsApp): void {
  const sel = app.session.selection;
  const r = sel.range;
  if (r.minRow === r.maxRow && r.minCol === r.maxCol) return;
  const cells = (r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1);
  const read = cells <= ASK_LIMIT ? readRange(app, sel.sheetId, r) : null;
  let others = cells > ASK_LIMIT;
  if (read) {
    for (let i = 1; i < read.kinds.length && !others; i++) {
      others = (read.kinds[i] ?? 0) !== 0 || ((read.flags[i] ?? 0) & CELL_FLAG.FORMULA) !== 0;
    }
    for (let i = 0; i < read.flags.length; i++) {
      if ((read.flags[i] ?? 0) & (CELL_FLAG.SPILL_MEMBER | CELL_FLAG.SPILL_ANCHOR)) {
        app.toast(t('merge.spill', 'Edit the source formula before changing part of a spilled range.'), 'error');
        return;
      }
    }
  }
  // Refusals come before the question, so nobody confirms a merge that cannot happen.
  const command = { type: 'mergeCells' as const, sheet: sel.sheetId, range: r };
  const refusal = mergeCells.check?.({ model: app.session.model, runner: app.session.runner, selection: sel }, command);
  if (refusal) {
    app.toast(refusal, 'error');
    return;
  }
  if (others && !app.win.confirm(t('merge.confirm', 'Merging would remove the contents of cells outside the top-left cell. Continue?'))) return;
  const result = app.dispatch(command);
  if (result.ok) app.grid?.select({ ...sel, range: { ...r } }, false);
}

export function unmergeSelection(app: SheetsApp): void {
  const sel = app.session.selection;
  app.dispatch({ type: 'unmergeCells', sheet: sel.sheetId, range: sel.range });
}
