// Pivot Tables: Insert ▸ PivotTable, Slicer, Timeline and PivotChart; Data ▸ Refresh and
// PivotTable Fields; the builder panel and the slicers and timelines over the grid.
import { t } from '../../../ui/texts';
import { chartLayer } from '../charts/charts-feature';
import { insertChart } from '../charts/chart-insert';
import { openChartDialog } from '../charts/chart-dialog';
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { LOCALE_EVENT } from '../language/page-texts';
import { pivotBuilderState, redrawPivotBuilder, showPivotDialog, showPivotFields } from './builder-panel';
import { showPivotControlDialog } from './control-dialog';
import { PivotControlLayer } from './control-layer';
import { pivotAt, pivotAtOrFirst } from './pivot-records';
import './texts';

let controls: PivotControlLayer | null = null;

export function pivotControlLayer(): PivotControlLayer | null {
  return controls;
}

// Refresh: the pivot at the active cell, else every pivot of the sheet.
export function refreshPivotTables(app: SheetsApp): void {
  const sel = app.session.selection;
  const at = pivotAt(app.session.model, sel.sheetId, sel.active.row, sel.active.col);
  const result = app.dispatch({ type: 'refreshPivots', sheet: sel.sheetId, ids: at ? [at.id] : [] });
  if (result.ok) app.toast(t('pivots.refreshed', 'Pivot Table refreshed.'));
}

// A column chart of the pivot's output, following the pivot when it is rewritten.
export function showPivotChart(app: SheetsApp): void {
  const sel = app.session.selection;
  const pivot = pivotAtOrFirst(app.session.model, sel.sheetId, sel.active.row, sel.active.col);
  if (!pivot || !pivot.outputRange) {
    app.toast(t('pivots.selectCell', 'Select a cell inside a Pivot Table.'), 'error');
    return;
  }
  const id = insertChart(app, 'column', { sourcePivotId: pivot.id, firstRowHeaders: true, firstColLabels: true, title: pivot.name }, pivot.outputRange);
  const layer = chartLayer();
  if (id && layer) {
    layer.select(id, true);
    openChartDialog(app, layer, id);
  }
}

const hasPivot = (app: SheetsApp): boolean => {
  const sel = app.session.selection;
  return pivotAtOrFirst(app.session.model, sel.sheetId, sel.active.row, sel.active.col) !== null;
};

const group = { group: 'pivots', groupTextKey: 'pivots.group', groupFallback: 'Pivot Tables' } as const;

const actions: RibbonAction[] = [
  { id: 'insert-pivot', tab: 'insert', ...group, textKey: 'pivots.insert', fallback: 'PivotTable', icon: 'table-properties', size: 'large', run: showPivotDialog },
  { id: 'insert-slicer', tab: 'insert', ...group, textKey: 'pivots.slicer', fallback: 'Slicer', icon: 'list-filter', size: 'small', run: (app) => showPivotControlDialog(app, 'slicer', null), enabled: hasPivot },
  { id: 'insert-timeline', tab: 'insert', ...group, textKey: 'pivots.timeline', fallback: 'Timeline', icon: 'calendar-range', size: 'small', run: (app) => showPivotControlDialog(app, 'timeline', null), enabled: hasPivot },
  { id: 'insert-pivot-chart', tab: 'insert', ...group, textKey: 'pivots.chart', fallback: 'PivotChart', icon: 'chart-column', size: 'small', run: showPivotChart, enabled: hasPivot },
  { id: 'pivot-refresh', tab: 'data', ...group, textKey: 'pivots.refresh', fallback: 'Refresh', icon: 'refresh-cw', size: 'large', run: refreshPivotTables, enabled: hasPivot },
  { id: 'pivot-fields', tab: 'data', ...group, textKey: 'pivots.fields', fallback: 'PivotTable Fields', icon: 'layout-list', size: 'small', run: showPivotFields, enabled: hasPivot },
];

export const pivotsFeature: Feature = {
  id: 'pivots',
  actions,
  install(app) {
    if (app.grid) controls = new PivotControlLayer(app);
    app.hooks.helpPivotBuilder = pivotBuilderState;
    app.win.addEventListener(LOCALE_EVENT, () => {
      redrawPivotBuilder();
      controls?.reload();
    });
  },
};
