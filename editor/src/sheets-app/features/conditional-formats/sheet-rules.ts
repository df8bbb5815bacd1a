// A sheet's rule lists as the model holds them.
import type { JsonData, JsonRecord } from '../../../engine/workbook-model';
import type { SheetsApp } from '../feature';

function records(value: JsonData | undefined): JsonRecord[] {
  return Array.isArray(value) ? value.filter((r): r is JsonRecord => typeof r === 'object' && r !== null && !Array.isArray(r)) : [];
}

export function sheetRules(app: SheetsApp, sheet: string): JsonRecord[] {
  return records(app.session.model.sheetById(sheet)?.['conditionalFormats']);
}

export function sheetValidations(app: SheetsApp, sheet: string): JsonRecord[] {
  return records(app.session.model.sheetById(sheet)?.['dataValidations']);
}

// A closed dialog gives the grid its focus back, unless another dialog (the manager under an
// edited rule) is still open and has taken it.
export function focusGridUnlessDialog(app: SheetsApp): void {
  if (!app.doc.querySelector('.tavro-ui-dialog-overlay')) app.grid?.focus();
}
