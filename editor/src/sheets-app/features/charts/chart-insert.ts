// Where a new chart takes its data and its first settings: the selection when it is larger than
// one cell, else the sheet's used range; headers and labels guessed from the shape of the range.
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import type { ChartType } from '../../../charts/index';

export function cellCount(range: RangeRecord): number {
  return (range.maxRow - range.minRow + 1) * (range.maxCol - range.minCol + 1);
}

export function chartSourceRange(app: SheetsApp): { range: RangeRecord } | { error: string } {
  const { session } = app;
  const selection = session.selection;
  if (cellCount(selection.range) > 1) return { range: { ...selection.range } };
  const used = session.model.usedRange(selection.sheetId);
  if (used && cellCount(used) > 1) return { range: used };
  return { error: t('charts.selectRange', 'Select a data range for the chart.') };
}

function isText(app: SheetsApp, sheet: string, row: number, col: number): boolean {
  const cell = app.session.model.getCell(sheet, row, col);
  if (!cell) return false;
  if (typeof cell.f === 'string') return false;
  return typeof cell.v === 'string' && cell.v.trim() !== '' && !Number.isFinite(Number(cell.v));
}

export function newChartOptions(app: SheetsApp, sheet: string, range: RangeRecord, type: ChartType): JsonRecord {
  const rows = range.maxRow - range.minRow + 1;
  const cols = range.maxCol - range.minCol + 1;
  const textCorner = isText(app, sheet, range.minRow, range.minCol);
  // A text in the first row beside the corner also marks a header row (a blank corner is common).
  const textTop = cols > 1 && isText(app, sheet, range.minRow, range.minCol + 1);
  const textLeft = rows > 1 && isText(app, sheet, range.minRow + 1, range.minCol);
  const headers = rows > 1 && (cols > 1 || textCorner) && (textCorner || textTop);
  const labels = cols > 1 && (rows > 1 || textCorner) && (textCorner || textLeft || type === 'scatter');
  const charts = app.session.model.sheetById(sheet)?.['charts'];
  const z = Array.isArray(charts) ? charts.reduce((m: number, c) => Math.max(m, Number((c as JsonRecord)['zIndex']) || 0), -1) + 1 : 0;
  return {
    type,
    title: '',
    firstRowHeaders: headers,
    firstColLabels: type === 'scatter' ? true : labels,
    dataOrientation: 'columns',
    showLegend: true,
    legendPosition: 'right',
    dataLabelMode: 'none',
    showGridlines: true,
    seriesLineWidth: 2,
    seriesLineStyle: 'solid',
    zIndex: z,
  };
}

// Inserts a chart and returns its id (the newest of the sheet), or null with a toast.
export function insertChart(app: SheetsApp, type: ChartType, options: JsonRecord = {}, range?: RangeRecord): string | null {
  const sheet = app.session.selection.sheetId;
  let source = range;
  if (!source) {
    const found = chartSourceRange(app);
    if ('error' in found) {
      app.toast(found.error, 'error');
      return null;
    }
    source = found.range;
  }
  const before = new Set(chartIds(app, sheet));
  const result = app.dispatch({ type: 'insertChart', sheet, range: source, options: { ...newChartOptions(app, sheet, source, type), ...options } });
  if (!result.ok) return null;
  return chartIds(app, sheet).find((id) => !before.has(id)) ?? null;
}

export function chartIds(app: SheetsApp, sheet: string): string[] {
  const charts = app.session.model.sheetById(sheet)?.['charts'];
  return Array.isArray(charts) ? charts.map((c) => String((c as JsonRecord)['id'])) : [];
}
