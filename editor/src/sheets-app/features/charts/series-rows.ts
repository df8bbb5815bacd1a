// One row of controls per series (per slice for pie charts): type and secondary axis for combo
// charts, line width and style, trendline, and the colour. Names are shown as text.
import type { ChartsService } from '../../../engine/charts';
import type { ChartDataResult } from '../../../engine/commands/chart-data';
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { ChartForm } from './dialog-form';
import { lineWidthInput, selectOf, type Choice } from './form-controls';

const TRENDS: [string, string, string][] = [
  ['none', 'charts.trend.none', 'None'],
  ['linear', 'charts.trend.linear', 'Linear'],
  ['exponential', 'charts.trend.exponential', 'Exponential'],
  ['logarithmic', 'charts.trend.logarithmic', 'Logarithmic'],
  ['polynomial', 'charts.trend.polynomial', 'Polynomial'],
  ['movingAverage', 'charts.trend.movingAverage', 'Moving average'],
];

export function renderSeriesRows(form: ChartForm, charts: ChartsService, chart: JsonRecord, data: ChartDataResult | null, palette: string[]): void {
  const doc = form.series.ownerDocument;
  const state = charts.chartSeriesEditorState(chart, data ?? { categories: [], series: [] }, palette).slice(0, 32);
  const type = String(chart['type'] ?? 'column');
  const pieLike = type === 'pie' || type === 'doughnut';
  form.series.replaceChildren();
  for (const item of state) {
    const row = doc.createElement('div');
    row.className = ['chart-series-color-row', 'chart-series-row', type === 'combo' ? 'combo' : '', item.trendlineEditable ? 'trend' : '', pieLike ? 'per-point' : ''].filter(Boolean).join(' ');
    const name = doc.createElement('span');
    name.className = 'chart-series-name';
    name.textContent = item.label;
    name.title = item.label;
    row.append(name);
    const select = (field: string, options: Choice[], value: string, label: string): void => {
      const s = selectOf(doc, options, value);
      s.dataset['seriesField'] = field;
      s.setAttribute('aria-label', `${label}: ${item.label}`);
      row.append(s);
    };
    if (item.typeEditable) select('type', [['column', t('charts.type.column', 'Column')], ['line', t('charts.type.line', 'Line')]], item.seriesType, t('charts.seriesType', 'Series type'));
    if (item.secondaryAxisEditable) {
      const box = doc.createElement('input');
      box.type = 'checkbox';
      box.dataset['seriesField'] = 'secondary';
      box.checked = item.secondaryAxis;
      const label = doc.createElement('label');
      label.append(box, doc.createTextNode(t('charts.secondaryAxis', '2nd axis')));
      row.append(label);
    }
    if (item.lineEditable) {
      const width = lineWidthInput(doc, item.lineWidth, `${t('charts.lineWidth', 'Series line width')}: ${item.label}`);
      width.dataset['seriesField'] = 'lineWidth';
      row.append(width);
      select('lineStyle', [['solid', t('charts.solid', 'Solid')], ['dash', t('charts.dashed', 'Dashed')], ['dot', t('charts.dotted', 'Dotted')]], item.lineStyle, t('charts.lineStyle', 'Line style'));
    }
    if (item.trendlineEditable) select('trendline', TRENDS.map(([v, key, text]): Choice => [v, t(key, text)]), item.trendline, t('charts.trendline', 'Trendline'));
    const color = doc.createElement('input');
    color.type = 'color';
    color.value = item.color;
    color.dataset['seriesField'] = 'color';
    color.dataset[pieLike ? 'pointColor' : 'seriesColor'] = String(item.index);
    color.setAttribute('aria-label', `${t('charts.color', 'Color')}: ${item.label}`);
    row.append(color);
    form.series.append(row);
  }
}
