// Home ▸ Cells as three menus, Insert, Delete and Format, as people know them: rows, columns
// and sheets in each, instead of a wall of buttons that would push the Home groups into "More".
import type { RibbonAction, RibbonMenuItem, SheetsApp } from '../feature';
import { sheetTabs } from '../sheets/index';
import { askLineSize, deleteLines, hideLines, insertLines, unhideAll } from './line-actions';

const active = (app: SheetsApp): string => app.session.selection.sheetId;
const structureOpen = (app: SheetsApp): boolean => app.session.model.properties.protectStructure !== true;

function item(id: string, textKey: string, fallback: string, icon: string, run: (app: SheetsApp) => void, enabled?: (app: SheetsApp) => boolean): RibbonMenuItem {
  return enabled ? { id, textKey, fallback, icon, run, enabled } : { id, textKey, fallback, icon, run };
}

function menu(id: string, textKey: string, fallback: string, icon: string, items: readonly RibbonMenuItem[]): RibbonAction {
  return { id, tab: 'home', group: 'cells', groupTextKey: 'cells', groupFallback: 'Cells', textKey, fallback, icon, size: 'large', kind: 'menu', menu: () => items, run: () => undefined };
}

export const CELLS_MENUS: readonly RibbonAction[] = [
  menu('cells-insert', 'cells.insert', 'Insert', 'between-horizontal-start', [
    item('insert-rows', 'lines.insertRows', 'Insert Rows', 'between-horizontal-start', (app) => insertLines(app, 'row')),
    item('insert-columns', 'lines.insertCols', 'Insert Columns', 'between-vertical-start', (app) => insertLines(app, 'col')),
    item('insert-sheet', 'ribbon.insertSheet', 'Insert Sheet', 'file-plus-2', () => sheetTabs()?.addSheet(), structureOpen),
  ]),
  menu('cells-delete', 'cells.delete', 'Delete', 'trash-2', [
    item('delete-rows', 'lines.deleteRows', 'Delete Rows', 'trash-2', (app) => deleteLines(app, 'row')),
    item('delete-columns', 'lines.deleteCols', 'Delete Columns', 'trash', (app) => deleteLines(app, 'col')),
    item('delete-sheet', 'ribbon.deleteSheet', 'Delete Sheet', 'file-minus-2', (app) => sheetTabs()?.deleteSheet(active(app)), structureOpen),
  ]),
  menu('cells-format', 'cells.format', 'Format', 'move-vertical', [
    item('row-height', 'lines.rowHeightMenu', 'Row Height…', 'move-vertical', (app) => askLineSize(app, 'row')),
    item('column-width', 'lines.columnWidthMenu', 'Column Width…', 'move-horizontal', (app) => askLineSize(app, 'col')),
    item('hide-rows', 'lines.hideRows', 'Hide Rows', 'eye-off', (app) => hideLines(app, 'row')),
    item('hide-columns', 'lines.hideCols', 'Hide Columns', 'eye-off', (app) => hideLines(app, 'col')),
    item('unhide-rows', 'lines.unhideRows', 'Unhide Rows', 'eye', (app) => unhideAll(app, 'row')),
    item('unhide-columns', 'lines.unhideCols', 'Unhide Columns', 'eye', (app) => unhideAll(app, 'col')),
    item('rename-sheet', 'ribbon.renameSheet', 'Rename Sheet', 'pencil', (app) => sheetTabs()?.renameWithPrompt(active(app)), structureOpen),
    item('hide-sheet', 'ribbon.hideSheet', 'Hide Sheet', 'eye-off', (app) => void app.dispatch({ type: 'setSheetHidden', sheet: active(app), hidden: true }), structureOpen),
    item('unhide-sheet', 'ribbon.unhideSheet', 'Unhide Sheet', 'eye', () => sheetTabs()?.showUnhide(), (app) => structureOpen(app) && (sheetTabs()?.anyHidden() ?? false)),
  ]),
];
