// The notice card beside a cell: the input message of the active cell, or the alert of an entry
// the rule refused or warned about. Texts come from the workbook and are set as text only.
import { el } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { Rect } from '../../grid/layout';

export type NoticeKind = 'input' | 'stop' | 'warning' | 'information';

export interface Notice {
  kind: NoticeKind;
  title: string;
  message: string;
  row: number;
  col: number;
}

const WIDTH = 280;
// Texts come from workbook files: a card shows a bounded part of them.
const MAX_TITLE = 255;
const MAX_MESSAGE = 2000;
const GAP = 8;

// Where the card goes: 8 px right of the cell, else left of it, kept 8 px inside the viewport.
export function placeNotice(cell: Rect, card: { w: number; h: number }, view: { w: number; h: number }): { x: number; y: number } {
  let x = cell.x + cell.w + GAP;
  if (x + card.w > view.w - GAP) x = cell.x - GAP - card.w;
  x = Math.max(GAP, Math.min(x, view.w - GAP - card.w));
  const y = Math.max(GAP, Math.min(cell.y, view.h - GAP - card.h));
  return { x, y };
}

export class NoticeCard {
  readonly element: HTMLElement;
  readonly #icon: HTMLElement;
  readonly #title: HTMLElement;
  readonly #message: HTMLElement;
  #notice: Notice | null = null;

  constructor(doc: Document, onClose: () => void) {
    this.#icon = el(doc, 'span', { className: 'tavro-notice-icon', attrs: { 'aria-hidden': 'true' } });
    this.#title = el(doc, 'strong', { className: 'tavro-notice-title' });
    this.#message = el(doc, 'p', { className: 'tavro-notice-message' });
    const close = el(doc, 'button', { className: 'tavro-notice-close', text: '×', attrs: { type: 'button', 'aria-label': t('dv.notice.close', 'Close') } });
    close.addEventListener('click', onClose);
    this.element = el(doc, 'div', { className: 'tavro-notice-card' }, [el(doc, 'div', { className: 'tavro-notice-head' }, [this.#icon, this.#title, close]), this.#message]);
    this.element.hidden = true;
    this.element.style.maxWidth = `${WIDTH}px`;
  }

  get notice(): Notice | null {
    return this.#notice;
  }

  show(notice: Notice): void {
    this.#notice = notice;
    const alert = notice.kind !== 'input';
    this.element.dataset['kind'] = notice.kind;
    this.element.setAttribute('role', alert ? 'alert' : 'status');
    this.#icon.textContent = notice.kind === 'information' ? 'ℹ' : alert ? '!' : '';
    this.#icon.hidden = !alert;
    this.#title.textContent = notice.title.slice(0, MAX_TITLE);
    this.#message.textContent = notice.message.slice(0, MAX_MESSAGE);
    this.#message.hidden = notice.message === '';
    this.element.hidden = false;
  }

  hide(): void {
    this.#notice = null;
    this.element.hidden = true;
  }

  // Follows its cell after scrolling; hidden while the cell is out of view.
  place(cell: Rect | null, view: { w: number; h: number }): void {
    if (!this.#notice) return;
    if (!cell || cell.x + cell.w < 0 || cell.y + cell.h < 0 || cell.x > view.w || cell.y > view.h) {
      this.element.style.visibility = 'hidden';
      return;
    }
    this.element.style.visibility = '';
    const size = { w: Math.min(WIDTH, this.element.offsetWidth || WIDTH), h: this.element.offsetHeight || 60 };
    const at = placeNotice(cell, size, view);
    this.element.style.left = `${at.x}px`;
    this.element.style.top = `${at.y}px`;
  }
}
