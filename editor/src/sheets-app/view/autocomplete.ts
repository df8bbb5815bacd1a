// Function autocomplete and the signature hint for one text field (the in-cell editor or the
// formula bar). The list and the hint float in the page under the field; every text is a text
// node. The field's owner gives each keydown to `key` first: an open list takes the arrows, Tab,
// Enter and Escape.
import { t } from '../../ui/texts';
import {
  acceptCandidate,
  activeCall,
  highlightedArg,
  matchCandidates,
  splitArgs,
  tokenAtCaret,
  type AssistCandidate,
} from './formula-assist';

export interface AssistSource {
  // Every candidate for the current sheet (built once per opening of the list at most).
  catalog(): readonly AssistCandidate[];
  // Looks a function or a function-like name up for the hint.
  lookup(name: string): AssistCandidate | null;
  // Formula aids are off (research studies).
  enabled(): boolean;
}

const GAP = 3;
const MARGIN = 8;
const LIST_ROOM_X = 400;
const LIST_ROOM_Y = 270;

let nextId = 0;

export class FormulaAutocomplete {
  readonly #doc: Document;
  readonly #field: HTMLTextAreaElement;
  readonly #source: AssistSource;
  readonly #changed: () => void;
  readonly list: HTMLUListElement;
  readonly hint: HTMLDivElement;
  #items: AssistCandidate[] = [];
  #token: { start: number; end: number } | null = null;
  #active = 0;
  // Closed with Escape for this token: stays closed until the token changes.
  #dismissed: string | null = null;
  #lastKey: string | null = null;

  constructor(doc: Document, field: HTMLTextAreaElement, source: AssistSource, changed: () => void) {
    this.#doc = doc;
    this.#field = field;
    this.#source = source;
    this.#changed = changed;
    const id = `formula-assist-${++nextId}`;
    this.list = doc.createElement('ul');
    this.list.className = 'formula-assist-list';
    this.list.id = id;
    this.list.setAttribute('role', 'listbox');
    this.list.setAttribute('aria-label', t('assist.list', 'Suggestions'));
    this.list.hidden = true;
    this.hint = doc.createElement('div');
    this.hint.className = 'formula-assist-hint';
    this.hint.setAttribute('role', 'tooltip');
    this.hint.hidden = true;
    doc.body.append(this.list, this.hint);
    // A press on a suggestion must not take the focus away from the field.
    this.list.addEventListener('pointerdown', (event) => event.preventDefault());
    this.list.addEventListener('click', (event) => {
      const item = (event.target as Element | null)?.closest('li');
      const index = item ? Number(item.dataset['index']) : -1;
      if (index >= 0) this.#accept(index);
    });
    field.setAttribute('aria-autocomplete', 'list');
    for (const type of ['input', 'keyup', 'click', 'focus'] as const) field.addEventListener(type, () => this.update());
    field.addEventListener('blur', () => this.close());
  }

  get open(): boolean {
    return !this.list.hidden;
  }

  // The highlighted suggestion, for tests and the stand-in.
  get highlighted(): AssistCandidate | null {
    return this.open ? (this.#items[this.#active] ?? null) : null;
  }

  // Handles a key while the list is open; true when the key was taken.
  key(event: KeyboardEvent): boolean {
    if (!this.open || event.isComposing) return false;
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        const n = this.#items.length;
        this.#active = (this.#active + (event.key === 'ArrowDown' ? 1 : -1) + n) % n;
        this.#renderList();
        break;
      }
      case 'Tab':
      case 'Enter':
        if (event.altKey || event.shiftKey) return false;
        this.#accept(this.#active);
        break;
      case 'Escape':
        this.#dismissed = this.#tokenText();
        this.close();
        this.#renderHint();
        break;
      default:
        return false;
    }
    event.preventDefault();
    event.stopPropagation();
    return true;
  }

  close(): void {
    this.list.hidden = true;
    this.hint.hidden = true;
    this.#field.removeAttribute('aria-activedescendant');
    this.#field.removeAttribute('aria-controls');
  }

  // Recomputes the list and the hint from the field's text and caret.
  update(): void {
    const field = this.#field;
    if (!this.#source.enabled() || this.#doc.activeElement !== field || field.selectionStart !== field.selectionEnd) {
      this.close();
      return;
    }
    const text = field.value;
    const caret = field.selectionStart;
    const token = tokenAtCaret(text, caret);
    this.#token = token;
    const key = token ? text.slice(token.start, token.end) : null;
    // The same token keeps its highlighted row (a key released after an arrow press lands here).
    const keep = this.open && key !== null && key === this.#lastKey ? this.#active : 0;
    this.#lastKey = key;
    if (key !== this.#dismissed) this.#dismissed = null;
    this.#items = token && key !== this.#dismissed ? matchCandidates(this.#source.catalog(), token.token) : [];
    // A name typed out in full needs no list.
    if (this.#items.length === 1 && this.#items[0]?.name.toUpperCase() === token?.token.toUpperCase() && this.#items[0]?.kind === 'name') this.#items = [];
    this.#active = Math.min(keep, Math.max(0, this.#items.length - 1));
    this.list.hidden = this.#items.length === 0;
    if (this.open) {
      field.setAttribute('aria-controls', this.list.id);
      this.#renderList();
    } else {
      field.removeAttribute('aria-activedescendant');
    }
    this.#renderHint();
    this.#place();
  }

  #tokenText(): string | null {
    return this.#token ? this.#field.value.slice(this.#token.start, this.#token.end) : null;
  }

  #accept(index: number): void {
    const item = this.#items[index];
    const token = this.#token;
    if (!item || !token) return;
    const { text, caret } = acceptCandidate(this.#field.value, token, item);
    this.#field.value = text;
    this.#field.setSelectionRange(caret, caret);
    // The owner follows the text as after typing (mirror, formula bar, row growth).
    this.#field.dispatchEvent(new Event('input', { bubbles: true }));
    this.close();
    this.update();
    this.#changed();
  }

  #renderList(): void {
    const doc = this.#doc;
    this.list.replaceChildren(
      ...this.#items.map((item, index) => {
        const li = doc.createElement('li');
        li.id = `${this.list.id}-${index}`;
        li.dataset['index'] = String(index);
        li.setAttribute('role', 'option');
        li.setAttribute('aria-selected', index === this.#active ? 'true' : 'false');
        const signature = doc.createElement('span');
        signature.className = 'assist-signature';
        signature.textContent = item.signature;
        const description = doc.createElement('span');
        description.className = 'assist-description';
        description.textContent = item.description;
        li.append(signature, description);
        return li;
      }),
    );
    this.#field.setAttribute('aria-activedescendant', `${this.list.id}-${this.#active}`);
    this.list.children[this.#active]?.scrollIntoView?.({ block: 'nearest' });
  }

  #renderHint(): void {
    const field = this.#field;
    const call = this.#source.enabled() && this.#doc.activeElement === field ? activeCall(field.value, field.selectionStart) : null;
    const fn = call ? this.#source.lookup(call.name) : null;
    if (!call || !fn || fn.args === null || fn.kind !== 'function') {
      this.hint.hidden = true;
      return;
    }
    const doc = this.#doc;
    const line = doc.createElement('div');
    line.className = 'assist-hint-signature';
    line.append(doc.createTextNode(`${fn.name}(`));
    const args = splitArgs(fn.args);
    const current = highlightedArg(fn.args, call.argument);
    args.forEach((arg, i) => {
      if (i > 0) line.append(doc.createTextNode(', '));
      if (i === current) {
        const b = doc.createElement('b');
        b.textContent = arg;
        line.append(b);
      } else {
        line.append(doc.createTextNode(arg));
      }
    });
    line.append(doc.createTextNode(')'));
    if (args.length > 0) line.append(doc.createTextNode(`${t('assist.argument', ' · Argument ')}${call.argument + 1}`));
    const parts: Node[] = [line];
    if (fn.description && fn.description !== t('assist.functions', 'Functions')) {
      const description = doc.createElement('div');
      description.className = 'assist-hint-description';
      description.textContent = fn.description;
      parts.push(description);
    }
    this.hint.replaceChildren(...parts);
    this.hint.hidden = false;
    this.#place();
  }

  // The list 3 px under the field, kept inside the window; the hint under the list when it is
  // open, else under the field.
  #place(): void {
    const win = this.#doc.defaultView;
    if (!win) return;
    const box = this.#field.getBoundingClientRect();
    const left = Math.max(MARGIN, Math.min(box.left, win.innerWidth - LIST_ROOM_X - MARGIN));
    let top = box.bottom + GAP;
    if (this.open) {
      const listTop = Math.max(MARGIN, Math.min(top, win.innerHeight - LIST_ROOM_Y - MARGIN));
      this.list.style.left = `${left}px`;
      this.list.style.top = `${listTop}px`;
      top = listTop + this.list.offsetHeight + GAP;
    }
    if (!this.hint.hidden) {
      this.hint.style.left = `${left}px`;
      this.hint.style.top = `${Math.max(MARGIN, Math.min(top, win.innerHeight - this.hint.offsetHeight - MARGIN))}px`;
    }
  }
}
