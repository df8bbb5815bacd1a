// A grid of symbols to insert.
import { bindGridNavigation } from '../a11y/grid-navigation';
import { el, requireDocument, uniqueId } from './dom';
import { closeFloating, openPopover } from './floating';

export const DEFAULT_SYMBOLS: readonly string[] = [...'©®™°±×÷≠≈≤≥∞√πΣΔΩµ€£¥¢→←↑↓↔⇒▶⏹⏸✓✗★☆♥•…–—“”‘’«»§¶'];

export interface SymbolPickerOptions {
  symbols?: readonly string[];
  title?: string;
  insertLabel?: string;
  columns?: number;
  onSelect?: ((symbol: string) => void) | null;
}

export function openSymbolPicker(anchor: HTMLElement, options: SymbolPickerOptions = {}): HTMLElement {
  const doc = requireDocument('openSymbolPicker', anchor?.ownerDocument);
  const columns = Math.max(1, Math.floor(options.columns ?? 8));
  const symbols = options.symbols ?? DEFAULT_SYMBOLS;
  const insert = options.insertLabel ?? 'Insert symbol';
  const titleId = uniqueId('tavro-ui-symbols-title');
  const grid = el(doc, 'div', { className: 'tavro-ui-symbol-grid', attrs: { role: 'grid', 'aria-labelledby': titleId } });
  for (let start = 0; start < symbols.length; start += columns) {
    const row = el(doc, 'div', { className: 'tavro-ui-symbol-row', attrs: { role: 'row' } });
    symbols.slice(start, start + columns).forEach((symbol, offset) => {
      const cell = el(doc, 'div', {
        className: 'tavro-ui-symbol',
        text: symbol,
        attrs: { role: 'gridcell', title: `${insert}: ${symbol}`, 'aria-label': `${insert}: ${symbol}` },
      });
      cell.dataset['row'] = String(start / columns);
      cell.dataset['col'] = String(offset);
      cell.dataset['symbol'] = symbol;
      row.append(cell);
    });
    grid.append(row);
  }
  const popover = el(doc, 'div', { className: 'tavro-ui-popover tavro-ui-symbol-picker', attrs: { role: 'dialog', 'aria-labelledby': titleId } }, [
    el(doc, 'div', { className: 'tavro-ui-popover-title', text: options.title ?? 'Symbols', attrs: { id: titleId } }),
    grid,
  ]);
  const choose = (cell: HTMLElement): void => {
    closeFloating(popover, 'select');
    options.onSelect?.(cell.dataset['symbol'] ?? '');
  };
  const navigation = bindGridNavigation(grid, { selector: '[role="gridcell"]', onActivate: choose, onEscape: () => closeFloating(popover, 'escape') });
  grid.addEventListener('click', (event) => {
    const cell = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>('[role="gridcell"]') : null;
    if (cell) choose(cell);
  });
  openPopover(popover, { anchor, placement: 'bottom-start', removeOnClose: true });
  const first = navigation.cells()[0];
  if (first) navigation.focus(first);
  return popover;
}
