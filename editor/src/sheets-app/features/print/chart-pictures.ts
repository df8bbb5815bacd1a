// A chart as a PNG in the light colours at its size, for printing and export: the chart layer
// draws the shown sheet's charts; a chart of another sheet is drawn from its data read in the
// core (one call per chart).
import type { JsonRecord } from '../../../engine/workbook-model';
import type { SheetsApp } from '../feature';

interface ChartDrawing {
  picture(id: string, ratio?: number): string | null;
  draw(chart: JsonRecord, data: unknown, width: number, height: number): HTMLCanvasElement;
}

const size = (v: unknown, fallback: number, lo: number, hi: number): number =>
  typeof v === 'number' && Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : fallback;

export function chartPicture(app: SheetsApp, sheetId: string, chart: JsonRecord): string | null {
  const charts = Reflect.get(app.win, 'TavroSheetsCharts') as ChartDrawing | undefined;
  if (!charts) return null;
  const id = typeof chart['id'] === 'string' ? chart['id'] : '';
  try {
    if (sheetId === app.session.selection.sheetId && id) {
      const shown = charts.picture(id, 1);
      if (shown) return shown;
    }
    const answer = app.session.runner.run('chartData', { sheet: sheetId, chart });
    if (!answer.ok) return null;
    const canvas = charts.draw(chart, answer.result, size(chart['width'], 440, 220, 1200), size(chart['height'], 280, 160, 800));
    return canvas.toDataURL('image/png');
  } catch {
    return null;
  }
}
