// Charts and sparklines in the editor: the chart layer over the grid, Insert > Chart for every
// type, the chart dialog, quick elements, the format panel, the chart manager and sparklines
// drawn in cells.
import { CHART_TYPES, type ChartType } from '../../../charts/index';
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { ChartLayer } from './chart-layer';
import { insertChart } from './chart-insert';
import { openChartDialog } from './chart-dialog';
import { openChartFormatPanel } from './format-panel';
import { openChartManager } from './chart-manager';
import { openQuickElements } from './quick-elements';
import { SparklineLayer } from './sparkline-layer';
import { clearSelectedSparklines, openSparklineDialog } from './sparkline-dialog';
import { registerChartTexts } from './chart-texts';
import { accessibleName, sceneFor, typeName } from './chart-render';
import { paintChartCanvas, renderSceneSvg, type ChartData } from '../../../charts/index';
import type { JsonRecord } from '../../../engine/workbook-model';
import { publishService } from '../../../services/publish';
import { t } from '../../../ui/texts';
import { openRibbonMenu } from './ribbon-menu';

let layer: ChartLayer | null = null;

function chartSvg(app: SheetsApp, chartLayerNow: ChartLayer, id: string): SVGSVGElement | null {
  const chart = chartLayerNow.chart(id);
  if (!chart) return null;
  const data = chartLayerNow.cache.get(chartLayerNow.sheet, chart).data;
  const width = Number(chart['width']) || 440;
  const height = Number(chart['height']) || 280;
  const scene = sceneFor(chartLayerNow.service(), chart, data, width, height);
  const name = accessibleName(chartLayerNow.service(), chart, data);
  return renderSceneSvg(app.doc, scene, { label: name.label, description: name.description });
}

export function chartLayer(): ChartLayer | null {
  return layer;
}

// Chart and Sparklines open a menu of their kinds; each inserts from the selection.
const actions: RibbonAction[] = [
  {
    id: 'insert-chart',
    tab: 'insert',
    group: 'charts',
    textKey: 'charts.insert',
    fallback: 'Chart',
    icon: 'chart-no-axes-combined',
    run: (app, anchor) => {
      const chartLayerNow = layer;
      if (!chartLayerNow) return;
      openRibbonMenu(app.doc, anchor, t('charts.insert', 'Chart'), [
        ...CHART_TYPES.map((type: ChartType) => ({
          key: type,
          text: typeName(type),
          run: () => {
            const id = insertChart(app, type);
            if (id) chartLayerNow.select(id, true);
          },
        })),
        { key: 'dialog', text: t('charts.insertMore', 'More chart options…'), run: () => openChartDialog(app, chartLayerNow, null) },
        { key: 'manager', text: t('charts.manager', 'Chart manager'), run: () => openChartManager(app, chartLayerNow) },
      ]);
    },
  },
  {
    id: 'insert-sparklines',
    tab: 'insert',
    group: 'sparklines',
    textKey: 'sparklines.menu',
    fallback: 'Sparklines',
    icon: 'activity',
    run: (app, anchor) =>
      openRibbonMenu(app.doc, anchor, t('sparklines.menu', 'Sparklines'), [
        { key: 'line', text: t('sparklines.type.line', 'Line'), run: () => openSparklineDialog(app, 'line', null) },
        { key: 'column', text: t('sparklines.type.column', 'Column'), run: () => openSparklineDialog(app, 'column', null) },
        { key: 'winLoss', text: t('sparklines.type.winLoss', 'Win/Loss'), run: () => openSparklineDialog(app, 'winLoss', null) },
        { key: 'settings', text: t('sparklines.settings', 'Sparkline settings'), run: () => openSparklineDialog(app, null, null) },
        { key: 'clear', text: t('sparklines.clear', 'Clear sparklines'), run: () => clearSelectedSparklines(app) },
      ]),
  },
];

export const chartsFeature: Feature = {
  id: 'charts',
  actions,
  install(app) {
    registerChartTexts();
    if (!app.grid) return;
    const chartLayerNow = new ChartLayer(app);
    layer = chartLayerNow;
    chartLayerNow.setHooks({
      openEditor: (id) => openChartDialog(app, chartLayerNow, id),
      openFormat: (id) => openChartFormatPanel(app, chartLayerNow, id),
      openElements: (id, anchor) => openQuickElements(app, chartLayerNow, id, anchor),
    });
    new SparklineLayer(app);
    publishService('TavroSheetsCharts', {
      charts: () => chartLayerNow.charts.map((c) => ({ ...c })),
      selected: () => chartLayerNow.selected,
      select: (id: string | null) => chartLayerNow.select(id, true),
      insert: (type: ChartType) => insertChart(app, type),
      openDialog: (id: string | null) => openChartDialog(app, chartLayerNow, id),
      openFormat: (id: string) => openChartFormatPanel(app, chartLayerNow, id),
      openManager: () => openChartManager(app, chartLayerNow),
      stats: () => ({ paints: chartLayerNow.paints, reads: chartLayerNow.cache.reads }),
      // A PNG of the chart in the light colours at its size (data URL), for printing and export.
      picture: (id: string, ratio = 1) => chartLayerNow.picture(id, ratio),
      // The vector form of a chart.
      svg: (id: string) => chartSvg(app, chartLayerNow, id),
      // Lays out and paints a chart record over given data on a canvas of its own (benchmarks).
      draw: (chart: JsonRecord, data: ChartData, width: number, height: number) => {
        const canvas = app.doc.createElement('canvas');
        const scene = sceneFor(chartLayerNow.service(), chart, data, width, height);
        paintChartCanvas(canvas, scene, app.win.devicePixelRatio || 1);
        return canvas;
      },
    });
  },
};
