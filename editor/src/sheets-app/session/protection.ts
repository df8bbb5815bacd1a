// Protection checks made before a command touches the model.
import type { WorkbookModel } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import type { SheetAction } from './handler';

export function sheetRefusal(model: WorkbookModel, sheetId: string, action: SheetAction): string | null {
  const sheet = model.sheetById(sheetId);
  if (!sheet || sheet['protected'] !== true) return null;
  const protection = sheet['protection'];
  const allow = protection && typeof protection === 'object' && !Array.isArray(protection) ? protection['allow'] : null;
  const allowed = allow && typeof allow === 'object' && !Array.isArray(allow) && allow[action] === true;
  // Cell edits are never among a protected sheet's allowed actions.
  if (allowed && action !== 'editCells') return null;
  return t('protect.sheet', 'Protected sheet: ') + String(sheet['name'] ?? '');
}

export function structureRefusal(model: WorkbookModel): string | null {
  return model.properties.protectStructure ? t('protect.structure', 'Workbook structure is protected.') : null;
}
