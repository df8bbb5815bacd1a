// Rows and columns (Home ▸ Cells), merging (Home ▸ Alignment), borders (Home ▸ Font) and
// outline groups (Data ▸ Outline), with the header menus and auto-fit.
import { t } from '../../../ui/texts';
import { selectedRanges } from '../../view/selection';
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { showPopupMenu } from '../menus/popup-menu';
import { edgesForAction, type BorderAction } from './borders';
import { showMoreBorders } from './borders-dialog';
import { installHeaderInput } from './header-input';
import { askLineSize, deleteLines, groupLines, hideLines, insertLines, toggleDetail, unhideAll } from './line-actions';
import { mergeSelection, unmergeSelection } from './merge';
import './texts';

function cells(id: string, textKey: string, fallback: string, icon: string, run: (app: SheetsApp) => void): RibbonAction {
  return { id, tab: 'home', group: 'cells', textKey, fallback, icon, run };
}

function showBordersMenu(app: SheetsApp, anchor: HTMLElement | null): void {
  const box = anchor?.getBoundingClientRect();
  const apply = (action: BorderAction): void => {
    const sel = app.session.selection;
    app.dispatch({ type: 'setBorders', sheet: sel.sheetId, ranges: selectedRanges(sel), edges: edgesForAction(action), label: 'Borders' });
  };
  const item = (action: BorderAction, key: string, fallback: string) => ({ label: t(key, fallback), run: () => apply(action) });
  showPopupMenu(app.doc, box?.left ?? 100, box?.bottom ?? 100, [
    item('none', 'borders.none', 'None'),
    item('all', 'borders.all', 'All'),
    item('outside', 'borders.outside', 'Outside'),
    item('inside', 'borders.inside', 'Inside'),
    item('top', 'borders.top', 'Top'),
    item('bottom', 'borders.bottom', 'Bottom'),
    item('left', 'borders.left', 'Left'),
    item('right', 'borders.right', 'Right'),
    { label: t('borders.moreMenu', 'More Borders…'), run: () => showMoreBorders(app), separatorBefore: true },
  ]);
}

export const linesFeature: Feature = {
  id: 'lines',
  actions: [
    cells('insert-rows', 'lines.insertRows', 'Insert Rows', 'between-horizontal-start', (app) => insertLines(app, 'row')),
    cells('insert-columns', 'lines.insertCols', 'Insert Columns', 'between-vertical-start', (app) => insertLines(app, 'col')),
    cells('delete-rows', 'lines.deleteRows', 'Delete Rows', 'trash-2', (app) => deleteLines(app, 'row')),
    cells('delete-columns', 'lines.deleteCols', 'Delete Columns', 'trash', (app) => deleteLines(app, 'col')),
    cells('row-height', 'lines.rowHeightMenu', 'Row Height…', 'move-vertical', (app) => askLineSize(app, 'row')),
    cells('column-width', 'lines.columnWidthMenu', 'Column Width…', 'move-horizontal', (app) => askLineSize(app, 'col')),
    cells('hide-rows', 'lines.hideRows', 'Hide Rows', 'eye-off', (app) => hideLines(app, 'row')),
    cells('hide-columns', 'lines.hideCols', 'Hide Columns', 'eye-off', (app) => hideLines(app, 'col')),
    cells('unhide-rows', 'lines.unhideRows', 'Unhide Rows', 'eye', (app) => unhideAll(app, 'row')),
    cells('unhide-columns', 'lines.unhideCols', 'Unhide Columns', 'eye', (app) => unhideAll(app, 'col')),
    { id: 'merge-cells', tab: 'home', group: 'alignment', textKey: 'merge.merge', fallback: 'Merge Cells', icon: 'merge', run: mergeSelection },
    { id: 'unmerge-cells', tab: 'home', group: 'alignment', textKey: 'merge.unmerge', fallback: 'Unmerge Cells', icon: 'split', run: unmergeSelection },
    { id: 'borders', tab: 'home', group: 'font', textKey: 'borders.menu', fallback: 'Borders', icon: 'square-dashed', run: showBordersMenu },
    { id: 'group-lines', tab: 'data', group: 'outline', textKey: 'lines.group', fallback: 'Group', icon: 'group', run: (app) => groupLines(app, true) },
    { id: 'ungroup-lines', tab: 'data', group: 'outline', textKey: 'lines.ungroup', fallback: 'Ungroup', icon: 'ungroup', run: (app) => groupLines(app, false) },
    { id: 'hide-detail', tab: 'data', group: 'outline', textKey: 'lines.hideDetail', fallback: 'Hide Detail', icon: 'minus-square', run: (app) => toggleDetail(app, true) },
    { id: 'show-detail', tab: 'data', group: 'outline', textKey: 'lines.showDetail', fallback: 'Show Detail', icon: 'plus-square', run: (app) => toggleDetail(app, false) },
  ],
  install: installHeaderInput,
};
