// The format painter: takes the formatting of the selection, then lays it on the next range the
// user selects with the mouse (repeated over it when the range is a whole multiple of the
// source). One use; Escape puts it down. The painting is a "formatting" paste of the block.
import type { CopiedBlock } from '../../../engine/commands/range-edits';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';

export class FormatPainter {
  readonly #app: SheetsApp;
  #block: CopiedBlock | null = null;
  readonly #listeners = new Set<() => void>();

  constructor(app: SheetsApp) {
    this.#app = app;
    const grid = app.grid;
    if (!grid) return;
    // The selection is complete when the press that made it ends.
    grid.scrollElement.addEventListener('pointerup', () => {
      if (this.#block) app.win.setTimeout(() => this.#paint(), 0);
    });
    app.doc.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.#block) this.#set(null);
    });
    app.session.events.on('loaded', () => this.#set(null));
  }

  get active(): boolean {
    return this.#block !== null;
  }

  onChange(listener: () => void): void {
    this.#listeners.add(listener);
  }

  toggle(): void {
    if (this.#block) return this.#set(null);
    const selection = this.#app.session.selection;
    if (selection.extra?.length) {
      this.#app.toast(t('clipboard.painterMultiple', 'Select one range to copy its formatting.'), 'error');
      return;
    }
    const answer = this.#app.session.runner.run('copyBlock', { sheet: selection.sheetId, range: selection.range, cut: false });
    if (!answer.ok) {
      this.#app.toast(answer.error, 'error');
      return;
    }
    this.#set(answer.result);
    this.#app.grid?.focus();
  }

  #set(block: CopiedBlock | null): void {
    this.#block = block;
    const scroll = this.#app.grid?.scrollElement;
    if (scroll) scroll.dataset['formatPainter'] = block ? 'on' : 'off';
    for (const listener of this.#listeners) listener();
  }

  #paint(): void {
    const block = this.#block;
    if (!block) return;
    this.#set(null);
    const selection = this.#app.session.selection;
    const single = selection.range.minRow === selection.range.maxRow && selection.range.minCol === selection.range.maxCol;
    this.#app.dispatch({
      type: 'pasteBlock',
      sheet: selection.sheetId,
      row: selection.range.minRow,
      col: selection.range.minCol,
      block,
      mode: 'formatting',
      target: single ? null : selection.range,
    });
  }
}
