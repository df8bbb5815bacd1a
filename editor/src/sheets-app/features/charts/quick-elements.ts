// The chart elements menu beside a chart: check boxes for legend, data labels, gridlines, title
// and axes; each change is one "Chart elements" entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import type { ChartLayer } from './chart-layer';
import { openChartFormatPanel } from './format-panel';

let menu: HTMLElement | null = null;

export function closeQuickElements(): void {
  menu?.remove();
  menu = null;
}

export function openQuickElements(app: SheetsApp, layer: ChartLayer, id: string, anchor: HTMLElement): void {
  closeQuickElements();
  const chart = layer.chart(id);
  if (!chart) return;
  const doc = app.doc;
  const box = doc.createElement('div');
  box.className = 'chart-menu';
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', t('charts.elements', 'Chart elements'));
  const items: [key: string, text: string, on: boolean, patch: (on: boolean) => JsonRecord, section?: string][] = [
    ['legend', t('charts.el.legend', 'Legend'), chart['showLegend'] !== false, (on) => ({ showLegend: on })],
    ['labels', t('charts.el.labels', 'Data labels'), chart['dataLabelMode'] !== 'none' && chart['dataLabelMode'] !== undefined, (on) => ({ dataLabelMode: on ? 'value' : 'none', showDataLabels: on })],
    ['gridlines', t('charts.el.gridlines', 'Gridlines'), chart['showGridlines'] !== false, (on) => ({ showGridlines: on })],
    [
      'title',
      t('charts.el.title', 'Title'),
      chart['showTitle'] !== false && String(chart['title'] ?? '').trim() !== '',
      (on) => (on ? { showTitle: true, title: String(chart['title'] ?? '').trim() || 'Chart Title' } : { showTitle: false }),
      'title',
    ],
    ['axes', t('charts.el.axes', 'Axes'), chart['showXAxis'] !== false && chart['showYAxis'] !== false, (on) => ({ showXAxis: on, showYAxis: on }), 'axes'],
  ];
  for (const [key, text, on, patch, section] of items) {
    const label = doc.createElement('label');
    const check = doc.createElement('input');
    check.type = 'checkbox';
    check.checked = on;
    check.dataset['element'] = key;
    check.addEventListener('change', () => {
      const result = app.dispatch({ type: 'updateChart', sheet: layer.sheet, id, patch: patch(check.checked), label: 'Chart elements' });
      if (result.ok && check.checked && section) openChartFormatPanel(app, layer, id, section);
    });
    label.append(check, doc.createTextNode(` ${text}`));
    box.append(label);
  }
  const rect = anchor.getBoundingClientRect();
  box.style.left = `${Math.round(rect.right + 6)}px`;
  box.style.top = `${Math.round(rect.top)}px`;
  doc.body.append(box);
  menu = box;
  box.querySelector('input')?.focus();
  const away = (event: Event): void => {
    if (menu && !menu.contains(event.target as Node) && event.target !== anchor) {
      closeQuickElements();
      doc.removeEventListener('pointerdown', away, true);
    }
  };
  doc.addEventListener('pointerdown', away, true);
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeQuickElements();
      anchor.focus();
    }
  });
}
