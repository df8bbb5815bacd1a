// Turning wrapping on grows the rows of the wrapped texts so that every line shows. The texts,
// styles and sizes come from one viewport read per range; lines are measured on a canvas with
// the painter's own wrapping rule, at zoom 1 (the unit rows are stored in).
import { cellText, type CellStyleRecord, type ViewportService } from '../../../engine/viewport';
import type { RangeRecord } from '../../../engine/workbook-model';
import { canvasMeasure, rowGrowth } from '../../grid/wrap-height';
import { clampLineSize } from '../../session/line-sizes';
import type { SheetsApp } from '../feature';
import { lineSpan } from './style-command';

// Larger selections keep their heights; measuring them would stall the page.
const MAX_MEASURED_CELLS = 20000;

export function wrappedRowHeights(app: SheetsApp, sheet: string, ranges: readonly RangeRecord[], patch: Readonly<Record<string, unknown>>): [number, number][] {
  const service: unknown = Reflect.get(app.win, 'TavroViewport');
  const measure = canvasMeasure(app.doc);
  if (typeof service !== 'object' || service === null || !measure) return [];
  const viewports = service as ViewportService;
  const viewport = new viewports.Viewport(app.session.calcEngine);
  const heights = new Map<number, number>();
  try {
    let measured = 0;
    for (const range of ranges) {
      if (lineSpan(range)) continue;
      const cells = (range.maxRow - range.minRow + 1) * (range.maxCol - range.minCol + 1);
      if (measured + cells > MAX_MEASURED_CELLS) break;
      measured += cells;
      const read = viewport.read(sheet, range);
      if (!read) continue;
      const ids = [...new Set(Array.from(read.styles))].filter((id) => id > 0);
      const records = new Map<number, CellStyleRecord>();
      if (ids.length > 0) for (const record of viewport.styles(Math.min(...ids), Math.max(...ids) + 1)) records.set(record.id, record);
      for (let r = 0; r < read.rows; r += 1) {
        const row = read.range.minRow + r;
        for (let c = 0; c < read.cols; c += 1) {
          const index = r * read.cols + c;
          const text = cellText(read, index);
          if (text === '') continue;
          const base = records.get(read.styles[index] ?? 0) ?? null;
          // Measured as the cell will be: the patch's font on top of the cell's own.
          const style = { ...(base ?? {}), ...(patch as Partial<CellStyleRecord>) } as CellStyleRecord;
          const width = app.session.model.columnWidth(sheet, read.range.minCol + c);
          const rowHeight = heights.get(row) ?? app.session.model.rowHeight(sheet, row);
          const needed = rowGrowth(text, { style, width, rowHeight }, measure);
          if (needed !== undefined) heights.set(row, clampLineSize('row', needed));
        }
      }
    }
  } finally {
    viewport.dispose();
  }
  return [...heights];
}
