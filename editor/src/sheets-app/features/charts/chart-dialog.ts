// Insert Chart and Edit Chart: the form with a live preview (redrawn at most once per frame
// from the core's read of the draft's range), checks on apply, then one history entry.
import { paintChartCanvas } from '../../../charts/index';
import type { ChartsService } from '../../../engine/charts';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { cellRef } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';
import type { SheetsApp } from '../feature';
import type { ChartLayer } from './chart-layer';
import { cellCount, chartSourceRange, insertChart, newChartOptions } from './chart-insert';
import { chartsService, sceneFor, stylePalette } from './chart-render';
import { MAX_SOURCE_CELLS } from './chart-commands';
import { buildChartForm, readChartForm, syncChartFormCapabilities, writeChartForm, type ChartForm } from './dialog-form';
import { renderSeriesRows } from './series-rows';

export function rangeText(range: RangeRecord): string {
  return `${cellRef(range.minRow, range.minCol)}:${cellRef(range.maxRow, range.maxCol)}`;
}

const ISSUES: Record<string, [string, string]> = {
  'source-too-small': ['charts.atLeastTwo', 'Select at least two cells.'],
  'source-too-large': ['charts.tooLargeVersion', 'Charts are limited to 50,000 source cells in this version.'],
  'scatter-needs-xy': ['charts.scatterNeedsXY', 'Scatter charts require an X column and at least one Y column.'],
  'radar-needs-three-categories': ['charts.radarNeedsThree', 'Radar charts require at least three data categories.'],
  'x-axis-order': ['charts.xOrder', 'X maximum must be greater than X minimum.'],
  'y-axis-order': ['charts.yOrder', 'Y maximum must be greater than Y minimum.'],
  'secondary-axis-order': ['charts.secondaryOrder', 'Secondary maximum must be greater than secondary minimum.'],
  'combo-all-secondary': ['charts.comboPrimary', 'At least one combo series must use the primary axis.'],
};

export interface ChartDialogHandle {
  form: ChartForm;
  read(): JsonRecord;
  apply(): boolean;
  close(): void;
}

let open: ChartDialogHandle | null = null;

export function currentChartDialog(): ChartDialogHandle | null {
  return open;
}

function tableRangeMatch(app: SheetsApp, sheet: string, range: RangeRecord): string | null {
  const tables = app.session.model.sheetById(sheet)?.['tables'];
  if (!Array.isArray(tables)) return null;
  for (const table of tables as JsonRecord[]) {
    const r = table['range'] as RangeRecord | undefined;
    if (!r) continue;
    const chartRange = app.session.model.tableChartRange(table);
    const same = (a: RangeRecord): boolean => a.minRow === range.minRow && a.maxRow === range.maxRow && a.minCol === range.minCol && a.maxCol === range.maxCol;
    if (same(r) || same(chartRange)) return typeof table['id'] === 'string' ? table['id'] : null;
  }
  return null;
}

export function openChartDialog(app: SheetsApp, layer: ChartLayer, id: string | null): ChartDialogHandle | null {
  const charts = chartsService(app.win);
  if (!charts) return null;
  open?.close();
  const sheet = layer.sheet;
  const existing = id ? layer.chart(id) : null;
  let source: RangeRecord;
  if (existing) {
    source = existing['sourceRange'] as unknown as RangeRecord;
  } else {
    const found = chartSourceRange(app);
    if ('error' in found) {
      app.toast(found.error, 'error');
      return null;
    }
    source = found.range;
  }
  const doc = app.doc;
  const form = buildChartForm(doc);
  let previous: JsonRecord = existing ? { ...existing } : { ...newChartOptions(app, sheet, source, 'column'), sourceRange: source as unknown as JsonRecord };
  writeChartForm(form, charts, previous, rangeText(source));
  let frame = 0;
  const parseRange = (): RangeRecord | null => {
    const text = form.field('chartRange')?.value.replace(/^.*!/, '') ?? '';
    return parseNameBox(text)?.range ?? null;
  };
  const draft = (): JsonRecord => {
    const raw = readChartForm(form, previous);
    const range = parseRange();
    if (range) raw['sourceRange'] = range as unknown as JsonRecord;
    return raw;
  };
  const renderRows = (): void => {
    const chart = charts.normalizeWorksheetChart(draft());
    const data = layer.cache.read(sheet, { ...chart, sourceRange: parseRange() }).data;
    renderSeriesRows(form, charts, chart, data, stylePalette(charts, chart['chartStyleId']));
  };
  const paint = (): void => {
    frame = 0;
    const raw = draft();
    const range = parseRange();
    const canvas = form.preview;
    const width = Math.max(220, canvas.clientWidth || 600);
    const height = Math.max(120, canvas.clientHeight || Math.round((width * 7) / 16));
    const ctx = canvas.getContext('2d');
    // A source beyond the limit draws nothing.
    if (!range || cellCount(range) > MAX_SOURCE_CELLS) {
      canvas.width = width;
      canvas.height = height;
      ctx?.clearRect(0, 0, width, height);
      return;
    }
    const chart = charts.normalizeWorksheetChart(raw);
    const data = layer.cache.read(sheet, { ...chart, sourceRange: range }).data;
    paintChartCanvas(canvas, sceneFor(charts, chart, data, width, height), app.win.devicePixelRatio || 1);
  };
  const schedule = (): void => {
    if (frame) return;
    frame = app.win.requestAnimationFrame(paint);
  };
  const sync = (): void => {
    syncChartFormCapabilities(form, charts);
  };
  const error = (text: string): false => {
    form.error.textContent = text;
    return false;
  };
  const apply = (): boolean => {
    form.error.textContent = '';
    const range = parseRange();
    if (!range || cellCount(range) < 2) return error(t('charts.atLeastTwo', 'Select at least two cells.'));
    if (cellCount(range) > MAX_SOURCE_CELLS) return error(t('charts.tooLarge', 'Charts are limited to 50,000 source cells.'));
    const raw = draft();
    raw['sourceRange'] = range as unknown as JsonRecord;
    const issues = charts.validateWorksheetChart(raw, { maxSourceCells: MAX_SOURCE_CELLS });
    // A combo chart with every series on the secondary axis moves the first one back.
    if (issues.some((i) => i.code === 'combo-all-secondary') && Array.isArray(raw['secondaryAxisSeries'])) {
      raw['secondaryAxisSeries'] = (raw['secondaryAxisSeries'] as number[]).filter((i) => i !== 0);
    }
    const blocking = issues.find((i) => i.code !== 'combo-all-secondary');
    if (blocking) {
      const [key, text] = ISSUES[blocking.code] ?? ['charts.invalid', 'Invalid chart configuration.'];
      return error(t(key, text));
    }
    const data = layer.cache.read(sheet, { ...charts.normalizeWorksheetChart(raw), sourceRange: range }).data;
    if (!data || data.series.length === 0 || data.categories.length === 0) return error(t('charts.noData', 'The chart range has no data cells with these header settings.'));
    const type = String(raw['type'] ?? 'column');
    const table = type === 'scatter' ? null : tableRangeMatch(app, sheet, range);
    if (table) raw['sourceTableId'] = table;
    else delete raw['sourceTableId'];
    if (!existing) {
      const { sourceRange: _range, ...options } = raw;
      const created = insertChart(app, type as Parameters<typeof insertChart>[1], options, range);
      if (!created) return false;
      layer.select(created, true);
      return true;
    }
    const patch: JsonRecord = { ...raw, sourceRange: range as unknown as JsonRecord, sourceSheetId: sheet, seriesSourceRefs: [] };
    const result = app.dispatch({ type: 'updateChart', sheet, id: existing['id'] as string, patch, label: 'Edit chart' });
    return result.ok;
  };
  const dialog = createDialog({
    document: doc,
    title: existing ? t('charts.edit', 'Edit chart') : t('charts.insertTitle', 'Insert Chart'),
    cardClass: 'chart-dialog',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('charts.apply', 'Apply'), close: t('dialog.close', 'Close') },
    onApply: () => apply(),
    onClose: () => {
      if (frame) app.win.cancelAnimationFrame(frame);
      open = null;
      app.grid?.focus();
    },
  });
  dialog.card.dataset['tavroChartEditor'] = 'worksheet';
  dialog.body.append(form.root);
  form.root.addEventListener('input', (event) => {
    if ((event.target as HTMLElement).id === 'chartType' || (event.target as HTMLElement).id === 'chartRange') renderRows();
    schedule();
  });
  form.root.addEventListener('change', (event) => {
    const target = event.target as HTMLElement;
    if (target.id === 'chartType') {
      sync();
      renderRows();
    }
    if (target.id === 'chartStyleId' || target.id === 'chartRange' || target.id === 'chartFirstRowHeaders' || target.id === 'chartFirstColLabels') renderRows();
    schedule();
  });
  form.field<HTMLButtonElement>('chartSwitchData')?.addEventListener('click', () => {
    const scatter = form.field<HTMLSelectElement>('chartType')?.value === 'scatter';
    const field = form.field(scatter ? 'chartScatterSwapAxes' : 'chartDataOrientation');
    if (field) field.value = scatter ? (field.value === 'true' ? 'false' : 'true') : field.value === 'rows' ? 'columns' : 'rows';
    renderRows();
    schedule();
  });
  form.field<HTMLButtonElement>('chartAxisAuto')?.addEventListener('click', () => {
    for (const input of form.root.querySelectorAll<HTMLInputElement>('#chartAxisScaleSection input[type="number"]')) input.value = '';
    schedule();
  });
  sync();
  renderRows();
  schedule();
  const handle: ChartDialogHandle = {
    form,
    read: () => charts.normalizeWorksheetChart(draft()),
    apply: () => {
      const ok = apply();
      if (ok) dialog.close('apply');
      return ok;
    },
    close: () => dialog.close('cancel'),
  };
  previous = { ...previous };
  open = handle;
  return handle;
}

export type { ChartsService };
