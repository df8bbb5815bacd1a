// The validation "stop" checks that edits run before changing anything: one typed input at a
// cell (the core's check), and clearing a range where a stop rule refuses blanks. Paste and fill
// make the same check in the core for every cell they write.
import type { CoreCommandRunner } from '../../engine/core-commands';
import type { JsonRecord, RangeRecord, WorkbookModel } from '../../engine/workbook-model';
import { cutAround, ruleRange } from './rule-ranges';

export type CellInputValue = string | number | boolean | null;

// The alert text of a refused input ("Title: message"), or null when the cell takes it.
export function stopRefusal(runner: CoreCommandRunner, cell: { sheet: string; row: number; col: number }, input: CellInputValue, decimal: '.' | ',' = '.'): string | null {
  const verdict = runner.run('checkValidation', { ...cell, input, decimal });
  if (!verdict.ok || verdict.result.allowed || verdict.result.style !== 'stop') return null;
  return `${verdict.result.title}: ${verdict.result.message}`;
}

// Clearing `range` refused by a stop rule that does not allow blanks, where that rule is the one
// that applies (no later rule covers the cells); its alert text, or null.
export function blankRefusal(model: WorkbookModel, sheet: string, range: RangeRecord): string | null {
  const list = model.sheetById(sheet)?.['dataValidations'];
  if (!Array.isArray(list)) return null;
  const rules = list.filter((r): r is JsonRecord => typeof r === 'object' && r !== null && !Array.isArray(r) && r['odfPreservedOnly'] !== true);
  for (let i = 0; i < rules.length; i++) {
    const rule = rules[i];
    const own = rule ? ruleRange(rule) : null;
    if (!rule || !own || rule['allowBlank'] !== false) continue;
    if (rule['errorStyle'] === 'warning' || rule['errorStyle'] === 'information') continue;
    const meet = { minRow: Math.max(range.minRow, own.minRow), maxRow: Math.min(range.maxRow, own.maxRow), minCol: Math.max(range.minCol, own.minCol), maxCol: Math.min(range.maxCol, own.maxCol) };
    if (meet.minRow > meet.maxRow || meet.minCol > meet.maxCol) continue;
    let pieces = [meet];
    for (const later of rules.slice(i + 1)) {
      const hole = ruleRange(later);
      if (hole) pieces = pieces.flatMap((p) => cutAround(p, hole));
    }
    if (pieces.length === 0) continue;
    const title = typeof rule['errorTitle'] === 'string' && rule['errorTitle'] ? rule['errorTitle'] : 'Error alert';
    const message = typeof rule['errorMessage'] === 'string' && rule['errorMessage'] ? rule['errorMessage'] : 'The value is not allowed by data validation.';
    return `${title}: ${message}`;
  }
  return null;
}
