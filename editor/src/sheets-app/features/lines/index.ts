// Rows and columns (Home ▸ Cells), merging (Home ▸ Alignment), borders (Home ▸ Font) and
// outline groups (Data ▸ Outline), with the header menus and auto-fit.
import { t } from '../../../ui/texts';
import { selectedRanges } from '../../view/selection';
import type { Feature, SheetsApp } from '../feature';
import { showPopupMenu } from '../menus/popup-menu';
import { edgesForAction, type BorderAction } from './borders';
import { showMoreBorders } from './borders-dialog';
import { installHeaderInput } from './header-input';
import { CELLS_MENUS } from './cells-menus';
import { groupLines, toggleDetail } from './line-actions';
import { mergeSelection, unmergeSelection } from './merge';
import './texts';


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
    ...CELLS_MENUS,
    { id: 'merge-cells', tab: 'home', size: 'small', iconOnly: true, group: 'alignment', textKey: 'merge.merge', fallback: 'Merge Cells', icon: 'merge', run: mergeSelection },
    { id: 'unmerge-cells', tab: 'home', size: 'small', iconOnly: true, group: 'alignment', textKey: 'merge.unmerge', fallback: 'Unmerge Cells', icon: 'split', run: unmergeSelection },
    { id: 'borders', tab: 'home', size: 'small', iconOnly: true, group: 'font', textKey: 'borders.menu', fallback: 'Borders', icon: 'square-dashed', run: showBordersMenu },
    { id: 'group-lines', tab: 'data', group: 'outline', textKey: 'lines.group', fallback: 'Group', icon: 'group', run: (app) => groupLines(app, true) },
    { id: 'ungroup-lines', tab: 'data', group: 'outline', textKey: 'lines.ungroup', fallback: 'Ungroup', icon: 'ungroup', run: (app) => groupLines(app, false) },
    { id: 'hide-detail', tab: 'data', group: 'outline', textKey: 'lines.hideDetail', fallback: 'Hide Detail', icon: 'minus-square', run: (app) => toggleDetail(app, true) },
    { id: 'show-detail', tab: 'data', group: 'outline', textKey: 'lines.showDetail', fallback: 'Show Detail', icon: 'plus-square', run: (app) => toggleDetail(app, false) },
  ],
  install: installHeaderInput,
};
