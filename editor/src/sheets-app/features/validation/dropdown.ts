// The drop-down of list rules: a button at the active cell's right edge (or Alt+Down) opens a
// search field and the first matching values; choosing one enters it as one edit.
import { el, uniqueId } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { Rect } from '../../grid/layout';
import { countLine, filterItems } from './validation-model';

export interface DropdownHost {
  doc: Document;
  // Enters the chosen value at the cell the list was opened for.
  choose(value: string): void;
  closed(): void;
}

const MIN_WIDTH = 190;
const MAX_WIDTH = 300;
const MARGIN = 8;

export function dropdownWidth(cellWidth: number): number {
  return Math.max(MIN_WIDTH, Math.min(MAX_WIDTH, cellWidth));
}

export class ValidationDropdown {
  readonly element: HTMLElement;
  readonly #search: HTMLInputElement;
  readonly #list: HTMLElement;
  readonly #count: HTMLElement;
  readonly #host: DropdownHost;
  #items: string[] = [];
  #shown: string[] = [];
  #active = 0;
  readonly #listId = uniqueId('tavro-dropdown');

  constructor(host: DropdownHost) {
    this.#host = host;
    const doc = host.doc;
    this.#search = el(doc, 'input', {
      className: 'tavro-ui-input tavro-dropdown-search',
      attrs: { type: 'search', placeholder: t('dv.dropdown.search', 'Search allowed values'), 'aria-label': t('dv.dropdown.search', 'Search allowed values'), autocomplete: 'off' },
    });
    this.#list = el(doc, 'div', { className: 'tavro-dropdown-list', attrs: { role: 'listbox', id: this.#listId, 'aria-label': t('dv.dropdown.values', 'Allowed values') } });
    this.#search.setAttribute('aria-controls', this.#listId);
    this.#count = el(doc, 'div', { className: 'tavro-dropdown-count', attrs: { 'aria-live': 'polite' } });
    this.element = el(doc, 'div', { className: 'tavro-validation-dropdown' }, [this.#search, this.#list, this.#count]);
    this.element.hidden = true;
    this.#search.addEventListener('input', () => {
      this.#active = 0;
      this.#render();
    });
    this.#search.addEventListener('keydown', (event) => this.#onKey(event));
    this.element.addEventListener('focusout', (event) => {
      if (!this.element.contains(event.relatedTarget as Node | null)) this.close();
    });
  }

  get open(): boolean {
    return !this.element.hidden;
  }

  show(items: readonly string[], cell: Rect, view: { w: number; h: number }): void {
    this.#items = [...items];
    this.#search.value = '';
    this.#active = 0;
    this.element.hidden = false;
    const width = dropdownWidth(cell.w);
    this.element.style.width = `${width}px`;
    this.#render();
    const height = this.element.offsetHeight || 240;
    let y = cell.y + cell.h;
    if (y + height > view.h - MARGIN) y = Math.max(MARGIN, cell.y - height);
    const x = Math.max(MARGIN, Math.min(cell.x, view.w - MARGIN - width));
    this.element.style.left = `${x}px`;
    this.element.style.top = `${y}px`;
    this.#search.focus({ preventScroll: true });
  }

  close(): void {
    if (this.element.hidden) return;
    this.element.hidden = true;
    this.#host.closed();
  }

  #render(): void {
    const doc = this.#host.doc;
    const { shown, matching } = filterItems(this.#items, this.#search.value);
    this.#shown = shown;
    this.#active = Math.max(0, Math.min(this.#active, shown.length - 1));
    this.#list.replaceChildren();
    if (shown.length === 0) this.#list.append(el(doc, 'div', { className: 'tavro-dropdown-empty', text: t('dv.dropdown.none', 'No matching values.') }));
    shown.forEach((value, i) => {
      const option = el(doc, 'div', { className: 'tavro-dropdown-option', text: value, attrs: { role: 'option', id: `${this.#listId}-${i}`, 'aria-selected': String(i === this.#active) } });
      option.addEventListener('mousedown', (event) => event.preventDefault());
      option.addEventListener('click', () => this.#choose(value));
      this.#list.append(option);
    });
    this.#count.textContent = countLine(shown.length, matching);
    if (shown.length > 0) this.#search.setAttribute('aria-activedescendant', `${this.#listId}-${this.#active}`);
    else this.#search.removeAttribute('aria-activedescendant');
    this.#list.children[this.#active]?.scrollIntoView?.({ block: 'nearest' });
  }

  #choose(value: string): void {
    this.element.hidden = true;
    this.#host.choose(value);
    this.#host.closed();
  }

  #onKey(event: KeyboardEvent): void {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      this.close();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const value = this.#shown[this.#active];
      if (value !== undefined) this.#choose(value);
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      this.#active = Math.max(0, Math.min(this.#shown.length - 1, this.#active + step));
      this.#render();
    }
  }
}
