// Formulas ▸ Watch Window: up to 100 cells with their sheet, value and formula, kept for the
// current workbook and updated after every change; a non-modal panel beside the grid.
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { cellRef } from '../../view/formula-refs';

export const MAX_WATCHES = 100;

export interface Watch {
  sheet: string;
  row: number;
  col: number;
}

// Adds the selection's cells not yet watched; null when the list would pass the limit.
export function addWatches(list: readonly Watch[], sheet: string, ranges: readonly { minRow: number; maxRow: number; minCol: number; maxCol: number }[]): Watch[] | null {
  const next = [...list];
  const seen = new Set(list.map((w) => `${w.sheet}|${w.row}|${w.col}`));
  let selected = 0;
  for (const r of ranges) selected += (r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1);
  if (selected > MAX_WATCHES) return null;
  for (const r of ranges)
    for (let row = r.minRow; row <= r.maxRow; row++)
      for (let col = r.minCol; col <= r.maxCol; col++) {
        const key = `${sheet}|${row}|${col}`;
        if (seen.has(key)) continue;
        seen.add(key);
        next.push({ sheet, row, col });
      }
  return next.length > MAX_WATCHES ? null : next;
}

export class WatchWindow {
  readonly #app: SheetsApp;
  #watches: Watch[] = [];
  #selected = -1;
  #panel: HTMLElement | null = null;
  #body: HTMLElement | null = null;

  constructor(app: SheetsApp) {
    this.#app = app;
    app.session.events.on('changed', () => this.#render());
    app.session.events.on('loaded', () => {
      this.#watches = [];
      this.#selected = -1;
      this.#render();
    });
  }

  get watches(): readonly Watch[] {
    return this.#watches;
  }

  open(): void {
    if (this.#panel) {
      this.#panel.querySelector('button')?.focus();
      return;
    }
    const doc = this.#app.doc;
    const panel = doc.createElement('section');
    panel.className = 'audit-watch';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', t('audit.watch', 'Watch Window'));
    const heading = doc.createElement('h2');
    heading.textContent = t('audit.watch', 'Watch Window');
    const bar = doc.createElement('div');
    bar.className = 'audit-watch-bar';
    const button = (key: string, fallback: string, run: () => void): void => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'tavro-ui-button';
      b.textContent = t(key, fallback);
      b.addEventListener('click', run);
      bar.append(b);
    };
    button('audit.addWatch', 'Add Watch', () => this.addSelection());
    button('audit.deleteWatch', 'Delete Watch', () => this.deleteSelected());
    button('audit.refresh', 'Refresh', () => {
      this.#app.session.calcEngine.invalidateAll();
      this.#render();
    });
    button('dialog.close', 'Close', () => this.close());
    this.#body = doc.createElement('div');
    this.#body.className = 'audit-watch-list';
    panel.append(heading, bar, this.#body);
    panel.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') this.close();
    });
    doc.body.append(panel);
    this.#panel = panel;
    this.#render();
  }

  close(): void {
    this.#panel?.remove();
    this.#panel = null;
    this.#body = null;
    this.#app.grid?.focus();
  }

  addSelection(): void {
    const selection = this.#app.session.selection;
    const next = addWatches(this.#watches, selection.sheetId, [selection.range, ...(selection.extra ?? [])]);
    if (!next) {
      this.#app.toast(t('audit.tooManyWatches', 'At most 100 cells can be watched at a time.'), 'error');
      return;
    }
    this.#watches = next;
    this.#render();
  }

  deleteSelected(): void {
    if (this.#selected < 0) return;
    this.#watches.splice(this.#selected, 1);
    this.#selected = -1;
    this.#render();
  }

  #render(): void {
    const body = this.#body;
    if (!body) return;
    const doc = this.#app.doc;
    const { model, calcEngine } = this.#app.session;
    body.replaceChildren();
    if (this.#watches.length === 0) {
      const empty = doc.createElement('p');
      empty.textContent = t('audit.noWatches', 'No watched cells.');
      body.append(empty);
      return;
    }
    const table = doc.createElement('table');
    const head = doc.createElement('tr');
    for (const [key, fallback] of [
      ['audit.goTo', 'Go to'],
      ['audit.sheet', 'Sheet'],
      ['audit.cell', 'Cell'],
      ['audit.value', 'Value'],
      ['audit.formula', 'Formula'],
    ] as const) {
      const th = doc.createElement('th');
      th.textContent = t(key, fallback);
      head.append(th);
    }
    table.append(head);
    this.#watches.forEach((watch, index) => {
      const sheet = model.sheetById(watch.sheet);
      const row = doc.createElement('tr');
      if (index === this.#selected) row.dataset['selected'] = 'true';
      row.addEventListener('click', () => {
        this.#selected = index;
        this.#render();
      });
      const go = doc.createElement('button');
      go.type = 'button';
      go.className = 'tavro-ui-button';
      go.textContent = '→';
      go.setAttribute('aria-label', `${t('audit.goTo', 'Go to')} ${cellRef(watch.row, watch.col)}`);
      go.addEventListener('click', (event) => {
        event.stopPropagation();
        if (sheet?.['hidden'] === true) {
          this.#app.toast(t('audit.hiddenSheet', 'The watched cell is on a hidden sheet.'), 'error');
          return;
        }
        this.#app.grid?.select({ sheetId: watch.sheet, active: { row: watch.row, col: watch.col }, range: { minRow: watch.row, maxRow: watch.row, minCol: watch.col, maxCol: watch.col } });
      });
      const f = model.getCell(watch.sheet, watch.row, watch.col)?.f;
      const value = calcEngine.evaluateCell(watch.sheet, watch.row, watch.col);
      const cells = [String(sheet?.['name'] ?? ''), cellRef(watch.row, watch.col), value === null ? '' : typeof value === 'boolean' ? (value ? 'TRUE' : 'FALSE') : String(value), typeof f === 'string' ? `=${f.replace(/^=/, '')}` : ''];
      const goCell = doc.createElement('td');
      goCell.append(go);
      row.append(goCell);
      for (const text of cells) {
        const td = doc.createElement('td');
        td.textContent = text;
        row.append(td);
      }
      table.append(row);
    });
    body.append(table);
  }
}
