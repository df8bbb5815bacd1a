// Trace Precedents and Trace Dependents: the engine lists the active cell's direct links and
// the arrow layer shows them; the toast says how many there are.
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import type { ArrowLayer } from './arrows';

export const AUDIT_FORMULA_LIMIT = 100000;

export type TraceOutcome = { ok: true; count: number; message: string; warning?: string } | { ok: false; message: string };

function hasFormula(app: SheetsApp, sheet: string, row: number, col: number): boolean {
  const f = app.session.model.getCell(sheet, row, col)?.f;
  return typeof f === 'string' && f !== '';
}

export function tracePrecedents(app: SheetsApp, arrows: ArrowLayer | null): TraceOutcome {
  const { sheetId: sheet, active } = app.session.selection;
  if (!hasFormula(app, sheet, active.row, active.col)) return { ok: false, message: t('audit.noFormula', 'The active cell does not contain a formula.') };
  const found = app.session.calcEngine.precedentsForFormula(sheet, active.row, active.col);
  const cells = found.direct.filter((c) => c.sheet === sheet).map(({ row, col }) => ({ row, col }));
  const ranges = found.ranges.filter((r) => r.sheet === sheet).map((r) => r.range);
  const count = found.direct.length + found.ranges.length;
  arrows?.show(count > 0 ? { mode: 'precedents', sheet, origin: { ...active }, cells, ranges } : null);
  return { ok: true, count, message: count > 0 ? `${count} ${t('audit.precedents', 'precedents')}` : t('audit.noPrecedents', 'No direct precedents found.') };
}

export function traceDependents(app: SheetsApp, arrows: ArrowLayer | null): TraceOutcome {
  const { sheetId: sheet, active } = app.session.selection;
  const engine = app.session.calcEngine;
  const graph = engine.buildDependencyGraph(AUDIT_FORMULA_LIMIT);
  const found = engine.dependentsForCell(sheet, active.row, active.col);
  const cells = found.filter((c) => c.sheet === sheet).map(({ row, col }) => ({ row, col }));
  arrows?.show(found.length > 0 ? { mode: 'dependents', sheet, origin: { ...active }, cells, ranges: [] } : null);
  const outcome: TraceOutcome = {
    ok: true,
    count: found.length,
    message: found.length > 0 ? `${found.length} ${t('audit.dependents', 'dependent cells')}` : t('audit.noDependents', 'No direct dependents found.'),
  };
  if (graph.truncated) outcome.warning = t('audit.limited', 'Auditing is limited to the first 100,000 formulas.');
  return outcome;
}
