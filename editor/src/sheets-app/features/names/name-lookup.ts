// Reading defined names: which one a sheet sees, and how a name's target is written. A
// worksheet-scoped name of the current sheet hides a workbook-scoped name of the same name.
import type { JsonRecord, RangeRecord, WorkbookModel } from '../../../engine/workbook-model';
import { colLetters } from '../../view/formula-refs';

export interface DefinedName {
  id: string;
  name: string;
  sheetId: string;
  scope: 'workbook' | 'worksheet';
  scopeSheetId: string;
  description: string;
  range: RangeRecord | null;
  formula: string;
}

function rangeOf(value: unknown): RangeRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  const n = (k: string): number => Number(r[k]);
  const range = { minRow: n('minRow'), maxRow: n('maxRow'), minCol: n('minCol'), maxCol: n('maxCol') };
  return Object.values(range).every(Number.isInteger) ? range : null;
}

export function definedNames(model: WorkbookModel): DefinedName[] {
  return model.namedRanges.map((raw: JsonRecord) => ({
    id: String(raw['id'] ?? ''),
    name: String(raw['name'] ?? ''),
    sheetId: String(raw['sheetId'] ?? ''),
    scope: raw['scope'] === 'worksheet' ? 'worksheet' : 'workbook',
    scopeSheetId: String(raw['scopeSheetId'] ?? ''),
    description: String(raw['description'] ?? ''),
    range: rangeOf(raw['range']),
    formula: typeof raw['formula'] === 'string' ? raw['formula'] : '',
  }));
}

export function sortedNames(names: readonly DefinedName[]): DefinedName[] {
  return [...names].sort((a, b) => a.name.localeCompare(b.name, undefined, { sensitivity: 'base' }) || a.scope.localeCompare(b.scope));
}

export function visibleName(names: readonly DefinedName[], text: string, sheetId: string): DefinedName | null {
  const wanted = text.trim().toLowerCase();
  if (!wanted) return null;
  const matches = names.filter((n) => n.name.toLowerCase() === wanted);
  return matches.find((n) => n.scope === 'worksheet' && n.scopeSheetId === sheetId) ?? matches.find((n) => n.scope === 'workbook') ?? null;
}

function quotedSheet(name: string): string {
  return /^[A-Za-z_][A-Za-z0-9_.]*$/.test(name) && !/^[A-Za-z]{1,3}[0-9]+$/.test(name) ? name : `'${name.replace(/'/g, "''")}'`;
}

// "=Sheet1!$A$1:$B$4" for a range, the formula itself otherwise.
export function refersToText(model: WorkbookModel, name: DefinedName): string {
  if (!name.range) return name.formula;
  const sheet = model.sheetById(name.sheetId);
  const sheetName = typeof sheet?.['name'] === 'string' ? sheet['name'] : '';
  const absolute = (row: number, col: number): string => `$${colLetters(col)}$${row + 1}`;
  const r = name.range;
  const single = r.minRow === r.maxRow && r.minCol === r.maxCol;
  return `=${quotedSheet(sheetName)}!${absolute(r.minRow, r.minCol)}${single ? '' : `:${absolute(r.maxRow, r.maxCol)}`}`;
}
