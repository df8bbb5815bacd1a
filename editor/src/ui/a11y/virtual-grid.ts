// The screen-reader stand-in for a grid drawn on a canvas: the container takes the grid role and
// points at one hidden cell proxy that always describes the active cell.
import { announce, hideVisually } from './live-region';

export interface VirtualGridOptions {
  rows?: number;
  columns?: number;
  label?: string;
  description?: string;
  editable?: boolean;
  cellLabel?: ((row: number, col: number) => string) | null;
  selectionLabel?: ((row: number, col: number) => string) | null;
}

export interface VirtualGridUpdate {
  row?: number;
  col?: number;
  label?: string;
  selection?: string;
  editable?: boolean;
  description?: string;
}

export interface VirtualGridAccessibility {
  readonly proxy: HTMLElement;
  update(change: VirtualGridUpdate): void;
  setEditable(editable: boolean): void;
  setDimensions(rows: number, columns: number): void;
  setDescription(text: string): void;
  announce(text: string): void;
  focus(): void;
  destroy(): void;
}

let unnamed = 0;

export function bindVirtualGridAccessibility(container: HTMLElement, options: VirtualGridOptions = {}): VirtualGridAccessibility {
  const doc = container.ownerDocument;
  if (!container.id) {
    unnamed += 1;
    container.id = `tavro-grid-${unnamed}`;
  }
  const proxy = doc.createElement('div');
  proxy.id = `${container.id}-active-cell`;
  proxy.setAttribute('role', 'gridcell');
  proxy.className = 'tavro-a11y-active-cell';
  // A grid's cells live in rows; the row sits beside the canvas host and is owned by it, so the
  // host's own children stay the grid painter's.
  const rowElement = doc.createElement('div');
  rowElement.id = `${container.id}-active-row`;
  rowElement.setAttribute('role', 'row');
  rowElement.append(proxy);
  hideVisually(rowElement);
  container.after(rowElement);
  container.setAttribute('aria-owns', rowElement.id);
  if (!container.hasAttribute('tabindex')) container.tabIndex = 0;
  container.setAttribute('role', 'grid');
  container.setAttribute('aria-activedescendant', proxy.id);
  if (options.label) container.setAttribute('aria-label', options.label);
  let row = 0;
  let col = 0;
  let lastSpoken = '';

  const setDimensions = (rows: number, columns: number): void => {
    container.setAttribute('aria-rowcount', String(Math.max(1, Math.floor(rows) || 1)));
    container.setAttribute('aria-colcount', String(Math.max(1, Math.floor(columns) || 1)));
  };
  const setEditable = (editable: boolean): void => container.setAttribute('aria-readonly', String(!editable));
  const setDescription = (text: string): void => {
    if (text) container.setAttribute('aria-description', text);
    else container.removeAttribute('aria-description');
  };
  const say = (text: string): void => {
    if (!text || text === lastSpoken) return;
    lastSpoken = text;
    announce(text, doc);
  };
  setDimensions(options.rows ?? 1, options.columns ?? 1);
  setEditable(options.editable ?? true);
  setDescription(options.description ?? '');

  return {
    proxy,
    update(change) {
      if (change.row !== undefined && Number.isFinite(change.row)) row = Math.max(0, Math.floor(change.row));
      if (change.col !== undefined && Number.isFinite(change.col)) col = Math.max(0, Math.floor(change.col));
      if (change.editable !== undefined) setEditable(change.editable);
      if (change.description !== undefined) setDescription(change.description);
      const label = change.label ?? options.cellLabel?.(row, col) ?? '';
      const selection = change.selection ?? options.selectionLabel?.(row, col) ?? '';
      rowElement.setAttribute('aria-rowindex', String(row + 1));
      proxy.setAttribute('aria-rowindex', String(row + 1));
      proxy.setAttribute('aria-colindex', String(col + 1));
      proxy.textContent = label;
      const focused = doc.activeElement === container || container.contains(doc.activeElement);
      if (focused) say(selection || label);
    },
    setEditable,
    setDimensions,
    setDescription,
    announce: (text) => say(String(text)),
    focus: () => container.focus(),
    destroy() {
      rowElement.remove();
      container.removeAttribute('aria-activedescendant');
      container.removeAttribute('aria-owns');
    },
  };
}
