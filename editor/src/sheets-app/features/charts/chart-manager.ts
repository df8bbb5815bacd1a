// The chart manager: the sheet's charts by title (or type) and range, with Go To, Edit and
// Delete. Titles come from workbooks and are shown as text.
import type { RangeRecord } from '../../../engine/workbook-model';
import { button as kitButton } from '../../../ui/kit/dom';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { selectCell } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { rangeText } from './chart-dialog';
import type { ChartLayer } from './chart-layer';
import { typeName } from './chart-render';
import { openChartFormatPanel } from './format-panel';

export function openChartManager(app: SheetsApp, layer: ChartLayer): void {
  const doc = app.doc;
  const dialog = createDialog({
    document: doc,
    title: t('charts.manager', 'Chart manager'),
    showApply: false,
    labels: { cancel: t('dialog.close', 'Close'), close: t('dialog.close', 'Close') },
  });
  const list = doc.createElement('ul');
  list.className = 'chart-manager-list';
  const fill = (): void => {
    list.replaceChildren();
    if (layer.charts.length === 0) {
      const empty = doc.createElement('li');
      empty.textContent = t('charts.noCharts', 'No charts on this sheet.');
      list.append(empty);
      return;
    }
    for (const chart of layer.charts) {
      const id = String(chart['id']);
      const li = doc.createElement('li');
      const name = doc.createElement('span');
      name.className = 'name';
      const title = String(chart['title'] ?? '').trim();
      name.textContent = title || typeName(chart['type']);
      name.title = name.textContent;
      const range = doc.createElement('span');
      range.className = 'range';
      const source = chart['sourceRange'] as unknown as RangeRecord | undefined;
      range.textContent = source ? rangeText(source) : '';
      const action = (text: string, run: () => void): HTMLButtonElement => {
        const b = kitButton(doc, text);
        b.addEventListener('click', run);
        return b;
      };
      li.append(
        name,
        range,
        action(t('charts.goTo', 'Go To'), () => {
          dialog.close('close');
          if (source) {
            const sel = selectCell(app.session.selection, source.minRow, source.minCol);
            app.session.select({ ...sel, range: { ...source } });
          }
          const box = layer.origin(chart);
          const grid = app.grid;
          if (grid) grid.scrollCellIntoView(grid.layout.rows.indexAt(box.y), grid.layout.cols.indexAt(box.x));
          layer.select(id, true);
        }),
        action(t('charts.editShort', 'Edit'), () => {
          dialog.close('close');
          openChartFormatPanel(app, layer, id);
        }),
        action(t('charts.deleteShort', 'Delete'), () => {
          layer.remove(id);
          fill();
        }),
      );
      list.append(li);
    }
  };
  fill();
  dialog.body.append(list);
}
