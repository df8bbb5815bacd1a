// The filter buttons on the header cells of every filter source, laid over the grid after each
// painted frame. Only the buttons of visible header cells exist.
import { t, tf } from '../../../ui/texts';
import { colLetters } from '../../view/formula-refs';
import type { SheetsApp } from '../feature';
import { hasCriterion, type FilterSources } from './sources';

export type OpenPanel = (tableId: string, column: number, anchor: HTMLElement) => void;

export function installFilterButtons(app: SheetsApp, sources: FilterSources, open: OpenPanel): void {
  const grid = app.grid;
  const viewport = grid?.root.querySelector<HTMLElement>('.grid-viewport');
  if (!grid || !viewport) return;
  const layer = app.doc.createElement('div');
  layer.className = 'grid-overlay-buttons';
  viewport.append(layer);
  const pool: HTMLButtonElement[] = [];
  const place = (): void => {
    const layout = grid.layout;
    const width = viewport.clientWidth;
    const height = viewport.clientHeight;
    let used = 0;
    for (const source of sources.list()) {
      const row = source.range.minRow;
      if (layout.rows.hidden(row)) continue;
      const y = layout.y(row);
      const h = layout.rows.size(row) * layout.zoom;
      if (y + h <= 0 || y >= height) continue;
      const first = Math.max(source.range.minCol, layout.colAt(0));
      const last = Math.min(source.range.maxCol, layout.colAt(width));
      for (let col = first; col <= last; col++) {
        if (layout.cols.hidden(col)) continue;
        const x = layout.x(col);
        const w = layout.cols.size(col) * layout.zoom;
        if (x + w <= 0 || x >= width || w < 22) continue;
        let button = pool[used];
        if (!button) {
          button = app.doc.createElement('button');
          button.type = 'button';
          button.className = 'filter-button';
          button.textContent = '▾';
          button.addEventListener('pointerdown', (event) => event.stopPropagation());
          button.addEventListener('click', (event) => {
            event.stopPropagation();
            const target = event.currentTarget as HTMLButtonElement;
            open(target.dataset['tableId'] ?? '', Number(target.dataset['column']), target);
          });
          pool.push(button);
          layer.append(button);
        }
        used++;
        const size = Math.min(18, h - 2);
        button.hidden = false;
        button.style.width = `${size}px`;
        button.style.height = `${size}px`;
        button.style.left = `${x + w - size - 2}px`;
        button.style.top = `${y + (h - size) / 2}px`;
        button.dataset['tableId'] = source.tableId;
        button.dataset['column'] = String(col);
        const active = hasCriterion(source, col);
        button.dataset['active'] = String(active);
        button.setAttribute(
          'aria-label',
          active ? tf('filter.buttonActive', { column: colLetters(col) }, 'Filter on column {column} (active)') : tf('filter.button', { column: colLetters(col) }, 'Filter column {column}'),
        );
      }
    }
    for (let i = used; i < pool.length; i++) {
      const button = pool[i];
      if (button) button.hidden = true;
    }
  };
  grid.painted.add(place);
  sources.listeners.add(() => grid.schedule());
  layer.setAttribute('aria-label', t('filter.buttons', 'Filter buttons'));
}
