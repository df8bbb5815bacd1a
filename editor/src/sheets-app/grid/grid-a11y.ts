// The grid's stand-in for assistive technology: one focusable element that holds the keyboard
// focus of the grid and names the active cell, its value and its formula, plus a polite live
// region that announces changes. Texts are set as text, never as markup.
import { t } from '../../ui/texts';

const MAX_LABEL = 320;

export function cellLabel(ref: string, display: string, formula: string | null): string {
  const shown = display === '' ? t('grid.empty', 'empty') : display;
  const label = formula
    ? `${t('grid.cell', 'Cell ')}${ref}${t('grid.formula', '. Formula ')}${formula}${t('grid.result', '. Result ')}${shown}`
    : `${t('grid.cell', 'Cell ')}${ref}${t('grid.value', '. Value ')}${shown}`;
  return label.length > MAX_LABEL ? label.slice(0, MAX_LABEL) : label;
}

export function selectionLabel(labels: string[], activeRef: string): string {
  const shown = labels.slice(0, 4).join(', ');
  let text = `${t('grid.selection', 'Selection ')}${shown}${t('grid.activeCell', '. Active cell ')}${activeRef}`;
  if (labels.length > 4) text += `. ${labels.length} ${t('grid.rangesTotal', 'ranges total')}`;
  return text;
}

export class GridStandIn {
  readonly element: HTMLDivElement;
  readonly #live: HTMLDivElement;
  readonly #description: HTMLSpanElement;
  #last = '';

  constructor(doc: Document) {
    this.element = doc.createElement('div');
    this.element.className = 'grid-focus';
    this.element.tabIndex = 0;
    this.element.setAttribute('role', 'application');
    this.element.setAttribute('aria-roledescription', t('grid.roleDescription', 'worksheet'));
    this.#description = doc.createElement('span');
    this.#description.id = 'grid-focus-description';
    this.#description.className = 'visually-hidden';
    this.element.setAttribute('aria-describedby', this.#description.id);
    this.#live = doc.createElement('div');
    this.#live.className = 'visually-hidden grid-live';
    this.#live.setAttribute('aria-live', 'polite');
    this.#live.setAttribute('role', 'status');
    this.element.append(this.#description);
    this.element.append(this.#live);
    this.describe(false);
  }

  describe(isProtected: boolean): void {
    this.#description.textContent = isProtected
      ? t('grid.protectedDescription', 'Protected worksheet. Cell editing is disabled.')
      : t('grid.editableDescription', 'Worksheet is editable.');
  }

  // The active cell's label on the element and, when it changed, in the live region.
  setCell(label: string, selection: string | null): void {
    this.element.setAttribute('aria-label', label);
    const text = selection ? `${label}. ${selection}` : label;
    if (text !== this.#last) {
      this.#last = text;
      this.#live.textContent = text;
    }
  }

  announce(text: string): void {
    this.#last = text;
    this.#live.textContent = text;
  }
}
