// Two-dimensional arrow navigation over cells that carry their row and column (data-row and
// data-col, or aria-rowindex and aria-colindex), or that are laid out in rows of `columns`.
import { isTextEntry, settleTabStop, usableItems } from './keys';

export interface GridNavigationOptions {
  selector?: string;
  columns?: number;
  loop?: boolean;
  onActivate?: ((cell: HTMLElement, event: KeyboardEvent) => void) | null;
  onEscape?: ((event: KeyboardEvent) => void) | null;
  onMove?: ((cell: HTMLElement) => void) | null;
}

export interface GridNavigation {
  cells(): HTMLElement[];
  focus(cell: HTMLElement): void;
  refresh(): void;
  destroy(): void;
}

interface Placed {
  cell: HTMLElement;
  row: number;
  col: number;
}

function numberAttr(cell: HTMLElement, data: string, aria: string): number | null {
  const text = cell.dataset[data] ?? cell.getAttribute(aria);
  if (text === null || text === undefined || text === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

export function placeCells(cells: readonly HTMLElement[], columns: number): Placed[] {
  const width = Math.max(1, Math.floor(columns) || 1);
  return cells.map((cell, index) => ({
    cell,
    row: numberAttr(cell, 'row', 'aria-rowindex') ?? Math.floor(index / width),
    col: numberAttr(cell, 'col', 'aria-colindex') ?? index % width,
  }));
}

// The nearest cell in the direction, else (with wrapping) the far end of the same row or column.
export function stepInGrid(cells: readonly Placed[], from: Placed, dRow: number, dCol: number, loop: boolean): Placed | null {
  const line = cells.filter((p) => (dRow !== 0 ? p.col === from.col : p.row === from.row));
  const key = (p: Placed): number => (dRow !== 0 ? p.row : p.col);
  const dir = dRow !== 0 ? dRow : dCol;
  const ahead = line.filter((p) => (key(p) - key(from)) * dir > 0).sort((a, b) => (key(a) - key(b)) * dir);
  if (ahead[0]) return ahead[0];
  if (!loop) return null;
  const wrapped = line.slice().sort((a, b) => (key(a) - key(b)) * dir)[0];
  return wrapped && wrapped.cell !== from.cell ? wrapped : null;
}

const MOVES: Readonly<Record<string, readonly [number, number]>> = {
  ArrowUp: [-1, 0],
  ArrowDown: [1, 0],
  ArrowLeft: [0, -1],
  ArrowRight: [0, 1],
};

export function bindGridNavigation(container: HTMLElement, options: GridNavigationOptions = {}): GridNavigation {
  const selector = options.selector ?? '[role="gridcell"]';
  const loop = options.loop ?? true;
  let current: HTMLElement | null = null;
  const cells = (): HTMLElement[] => usableItems(container, selector);
  const settle = (chosen: HTMLElement | null): void => {
    current = settleTabStop(container, selector, chosen);
  };
  const focus = (cell: HTMLElement): void => {
    settle(cell);
    cell.focus();
    options.onMove?.(cell);
  };
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.defaultPrevented || event.altKey || event.metaKey || event.ctrlKey) return;
    if (isTextEntry(event.target)) return;
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    if (!target || !container.contains(target)) return;
    const placed = placeCells(cells(), options.columns ?? 1);
    const here = placed.find((p) => p.cell === target);
    if (!here) return;
    const move = MOVES[event.key];
    if (move) {
      event.preventDefault();
      const next = stepInGrid(placed, here, move[0], move[1], loop);
      if (next) focus(next.cell);
      return;
    }
    if (event.key === 'Home' || event.key === 'End') {
      event.preventDefault();
      const end = event.key === 'Home' ? placed[0] : placed[placed.length - 1];
      if (end) focus(end.cell);
    } else if ((event.key === 'Enter' || event.key === ' ') && options.onActivate) {
      event.preventDefault();
      options.onActivate(target, event);
    } else if (event.key === 'Escape' && options.onEscape) {
      event.preventDefault();
      options.onEscape(event);
    }
  };
  const onFocusIn = (event: FocusEvent): void => {
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    if (target && container.contains(target) && target !== current) settle(target);
  };
  container.addEventListener('keydown', onKeyDown);
  container.addEventListener('focusin', onFocusIn);
  settle(null);
  return {
    cells,
    focus,
    refresh: () => settle(current),
    destroy() {
      container.removeEventListener('keydown', onKeyDown);
      container.removeEventListener('focusin', onFocusIn);
    },
  };
}
