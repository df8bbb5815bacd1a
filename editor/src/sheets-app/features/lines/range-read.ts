// One viewport read of a rectangle for tools that look at what a range shows (merge checks,
// auto-fit): a single core call, never a call per cell.
import type { Viewport, ViewportRead, ViewportService } from '../../../engine/viewport';
import type { RangeRecord } from '../../../engine/workbook-model';
import type { SheetsApp } from '../feature';

export function readRange(app: SheetsApp, sheet: string, range: RangeRecord): ViewportRead | null {
  const service = Reflect.get(app.win, 'TavroViewport') as ViewportService | undefined;
  if (!service) return null;
  let viewport: Viewport | null = null;
  try {
    viewport = new service.Viewport(app.session.calcEngine);
    return viewport.read(sheet, range);
  } catch {
    return null;
  } finally {
    viewport?.dispose();
  }
}
