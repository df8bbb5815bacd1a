// Sparklines for the print document: each item drawn at its cell's size on a small canvas of
// its own, with the values of one viewport read per group, and placed as a picture in its cell.
import type { Viewport } from '../../../engine/viewport';
import type { JsonRecord } from '../../../engine/workbook-model';
import type { SheetsApp } from '../feature';
import { groupsOf, SparklineData } from '../charts/sparkline-data';
import { itemScale, paintSparkline, sparkValues, type SparkScale } from '../charts/sparkline-paint';
import type { PrintPicture } from './print-html';

const MAX_SPARKLINES = 2000;

export function sparklinePictures(
  app: SheetsApp,
  viewport: Viewport,
  sheetId: string,
  sheet: JsonRecord,
  size: { row(r: number): number; col(c: number): number },
): PrintPicture[] {
  const out: PrintPicture[] = [];
  const data = new SparklineData(() => viewport);
  for (const group of groupsOf(sheet, sheetId)) {
    const values = data.values(group).map((v) => sparkValues(v, group.record['emptyCells']));
    const minType = group.record['minAxisType'];
    const maxType = group.record['maxAxisType'];
    const shared: SparkScale | null = minType === 'group' || maxType === 'group' ? itemScale(values.flat()) : null;
    group.items.forEach((item, i) => {
      if (out.length >= MAX_SPARKLINES) return;
      const own = itemScale(values[i] ?? []);
      const width = size.col(item.col);
      const height = size.row(item.row);
      if (!own || width <= 0 || height <= 0) return;
      const scale = {
        min: minType === 'custom' ? Number(group.record['manualMin']) : minType === 'group' && shared ? shared.min : own.min,
        max: maxType === 'custom' ? Number(group.record['manualMax']) : maxType === 'group' && shared ? shared.max : own.max,
      };
      const canvas = app.doc.createElement('canvas');
      const ratio = 2;
      canvas.width = Math.ceil(width * ratio);
      canvas.height = Math.ceil(height * ratio);
      const ctx = canvas.getContext('2d');
      if (!ctx) return;
      ctx.scale(ratio, ratio);
      paintSparkline(ctx, { x: 0, y: 0, w: width, h: height }, group.record, values[i] ?? [], scale);
      out.push({ row: item.row, col: item.col, offsetX: 0, offsetY: 0, width, height, src: canvas.toDataURL('image/png'), text: null, z: -1 });
    });
  }
  return out;
}
