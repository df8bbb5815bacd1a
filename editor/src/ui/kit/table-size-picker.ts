// A grid for choosing the size of a new table: the block from the top-left cell to the pointer
// (or the keyboard's cell) is highlighted, and the status reads columns × rows.
import { el, uniqueId } from './dom';
import { closeFloating, openPopover } from './floating';

export const MAX_TABLE_PICKER = 20;

export interface TableSizePickerOptions {
  rows?: number;
  columns?: number;
  label?: string;
  onPick?: ((size: { rows: number; columns: number }) => void) | null;
}

export interface TableSizePicker {
  element: HTMLElement;
  close(): void;
  readonly size: { rows: number; columns: number };
}

let current: TableSizePicker | null = null;

export function createTableSizePicker(anchor: HTMLElement | null | undefined, options: TableSizePickerOptions = {}): TableSizePicker {
  if (typeof document === 'undefined' && !anchor) throw new Error('TavroUI.createTableSizePicker requires DOM.');
  if (!anchor) throw new Error('TavroUI.createTableSizePicker requires anchor.');
  const doc = anchor.ownerDocument;
  current?.close();
  const rows = Math.min(MAX_TABLE_PICKER, Math.max(1, Math.floor(options.rows ?? 8)));
  const columns = Math.min(MAX_TABLE_PICKER, Math.max(1, Math.floor(options.columns ?? 10)));
  const label = options.label ?? 'Table';
  const titleId = uniqueId('tavro-ui-table-size');
  const status = el(doc, 'div', { className: 'tavro-ui-table-size-status', attrs: { 'aria-live': 'polite', id: uniqueId('tavro-ui-table-size-status') } });
  const grid = el(doc, 'div', { className: 'tavro-ui-table-size-grid', attrs: { role: 'grid', 'aria-labelledby': titleId, 'aria-describedby': status.id } });
  grid.style.gridTemplateColumns = `repeat(${columns}, 1fr)`;
  const cells: HTMLElement[][] = [];
  for (let r = 0; r < rows; r += 1) {
    const row = el(doc, 'div', { className: 'tavro-ui-table-size-row', attrs: { role: 'row' } });
    const line: HTMLElement[] = [];
    for (let c = 0; c < columns; c += 1) {
      const cell = el(doc, 'div', { className: 'tavro-ui-table-size-cell', attrs: { role: 'gridcell', tabindex: -1, 'aria-label': `${c + 1} × ${r + 1}` } });
      cell.dataset['row'] = String(r);
      cell.dataset['col'] = String(c);
      line.push(cell);
      row.append(cell);
    }
    cells.push(line);
    grid.append(row);
  }
  const element = el(doc, 'div', { className: 'tavro-ui-popover tavro-ui-table-size-picker', attrs: { role: 'dialog', 'aria-labelledby': titleId } }, [
    el(doc, 'div', { className: 'tavro-ui-popover-title', text: label, attrs: { id: titleId } }),
    grid,
    status,
  ]);
  let pickRows = 1;
  let pickColumns = 1;
  let dragging = false;
  const highlight = (r: number, c: number, focus: boolean): void => {
    pickRows = Math.min(rows, Math.max(1, r));
    pickColumns = Math.min(columns, Math.max(1, c));
    cells.forEach((line, ri) =>
      line.forEach((cell, ci) => {
        const inside = ri < pickRows && ci < pickColumns;
        cell.classList.toggle('tavro-ui-table-size-on', inside);
        cell.setAttribute('aria-selected', String(inside));
        cell.tabIndex = ri === pickRows - 1 && ci === pickColumns - 1 ? 0 : -1;
      }),
    );
    status.textContent = `${pickColumns} × ${pickRows}`;
    if (focus) cells[pickRows - 1]?.[pickColumns - 1]?.focus();
  };
  const pick = (): void => {
    const size = { rows: pickRows, columns: pickColumns };
    handle.close();
    options.onPick?.(size);
  };
  const cellAt = (target: EventTarget | null): HTMLElement | null => (target instanceof HTMLElement ? target.closest<HTMLElement>('.tavro-ui-table-size-cell') : null);
  grid.addEventListener('pointermove', (event) => {
    const cell = cellAt(event.target);
    if (cell) highlight(Number(cell.dataset['row']) + 1, Number(cell.dataset['col']) + 1, false);
  });
  grid.addEventListener('pointerdown', (event) => {
    dragging = true;
    event.preventDefault();
    const cell = cellAt(event.target);
    if (cell) highlight(Number(cell.dataset['row']) + 1, Number(cell.dataset['col']) + 1, false);
  });
  grid.addEventListener('pointerup', () => {
    if (dragging) pick();
    dragging = false;
  });
  grid.addEventListener('keydown', (event) => {
    const moves: Record<string, [number, number]> = { ArrowDown: [1, 0], ArrowUp: [-1, 0], ArrowRight: [0, 1], ArrowLeft: [0, -1] };
    const move = moves[event.key];
    if (move) {
      event.preventDefault();
      highlight(pickRows + move[0], pickColumns + move[1], true);
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      pick();
    }
  });
  const handle: TableSizePicker = {
    element,
    close: () => {
      closeFloating(element, 'close');
    },
    get size() {
      return { rows: pickRows, columns: pickColumns };
    },
  };
  current = handle;
  openPopover(element, {
    anchor,
    placement: 'bottom-start',
    removeOnClose: true,
    onClose: () => {
      if (current === handle) current = null;
    },
  });
  highlight(1, 1, true);
  return handle;
}
