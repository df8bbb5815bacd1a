// Page-break preview: the print areas, every page's outline with its number and the manual
// breaks drawn over the grid. The pages come from the core at each paint (cached there until the
// layout, sizes or cells change); a failure simply draws nothing.
import type { GridOverlay } from '../../grid/grid-view';
import type { SheetsApp } from '../feature';
import { gridOf } from './print-sources';

export const pageBreakView = { on: false };

const AREA = '#1f5fbf';

export function pageBreakOverlay(app: SheetsApp): GridOverlay {
  return (ctx, layout) => {
    if (!pageBreakView.on) return;
    const got = gridOf(app, app.session.selection.sheetId);
    if ('error' in got) return;
    const { grid } = got;
    ctx.save();
    try {
      ctx.lineWidth = 2;
      ctx.strokeStyle = AREA;
      for (const area of grid.areas) {
        const r = layout.rangeRect(area);
        ctx.strokeRect(r.x, r.y, r.w, r.h);
      }
      ctx.setLineDash([6, 4]);
      ctx.lineWidth = 1.5;
      ctx.font = `bold ${Math.round(28 * layout.zoom)}px Arial, sans-serif`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      grid.pages.forEach((page, i) => {
        const r = layout.rangeRect({ minRow: page.rowStart, maxRow: page.rowEnd, minCol: page.colStart, maxCol: page.colEnd });
        if (r.w <= 0 || r.h <= 0) return;
        ctx.strokeRect(r.x, r.y, r.w, r.h);
        ctx.fillStyle = 'rgba(31, 95, 191, 0.28)';
        ctx.fillText(`${i + 1}`, r.x + r.w / 2, r.y + r.h / 2);
      });
      // Manual breaks as solid lines across the print areas.
      ctx.setLineDash([]);
      ctx.lineWidth = 2.5;
      for (const area of grid.areas) {
        const box = layout.rangeRect(area);
        for (const b of grid.rowBreaks) {
          if (b <= area.minRow || b > area.maxRow) continue;
          const y = layout.y(b);
          ctx.beginPath();
          ctx.moveTo(box.x, y);
          ctx.lineTo(box.x + box.w, y);
          ctx.stroke();
        }
        for (const b of grid.colBreaks) {
          if (b <= area.minCol || b > area.maxCol) continue;
          const x = layout.x(b);
          ctx.beginPath();
          ctx.moveTo(x, box.y);
          ctx.lineTo(x, box.y + box.h);
          ctx.stroke();
        }
      }
    } finally {
      ctx.restore();
    }
  };
}
