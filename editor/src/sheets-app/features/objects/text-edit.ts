// Editing a text frame in place: double-click (or Edit Text) makes its content editable; clicking
// outside or Escape finishes, recording "Edit text frame" when the content changed. What is kept
// is the content rebuilt through the rich-text allow-list, and pasting inserts plain text only.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { MAX_RICH_TEXT, sanitizeRichText } from './rich-text';

// The allow-listed markup of an edited element, as stored.
export function cleanMarkup(doc: Document, html: string): string {
  const box = doc.createElement('div');
  box.append(sanitizeRichText(doc, html));
  return box.innerHTML.slice(0, MAX_RICH_TEXT);
}

export class TextFrameEditor {
  readonly #app: SheetsApp;
  readonly #redraw: () => void;
  #editing: { id: string; element: HTMLElement; before: string; sheet: string } | null = null;

  constructor(app: SheetsApp, redraw: () => void) {
    this.#app = app;
    this.#redraw = redraw;
  }

  get editing(): boolean {
    return this.#editing !== null;
  }

  isEditing(id: string): boolean {
    return this.#editing?.id === id;
  }

  begin(element: HTMLElement, object: JsonRecord): void {
    if (this.#editing) this.finish();
    const doc = this.#app.doc;
    const id = String(object['id'] ?? '');
    const before = cleanMarkup(doc, element.innerHTML);
    this.#editing = { id, element, before, sheet: this.#app.session.selection.sheetId };
    element.contentEditable = 'true';
    element.dataset['editing'] = 'true';
    element.focus();
    const range = doc.createRange();
    // The caret starts after the frame's text, as where typing would carry on.
    range.selectNodeContents(element);
    range.collapse(false);
    const selection = doc.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(range);
    const onKey = (event: KeyboardEvent): void => {
      event.stopPropagation();
      if (event.key === 'Escape') {
        event.preventDefault();
        this.finish();
      }
    };
    const onPaste = (event: ClipboardEvent): void => {
      event.preventDefault();
      const text = event.clipboardData?.getData('text/plain') ?? '';
      doc.execCommand('insertText', false, text.slice(0, 10000));
    };
    const onBlur = (): void => this.finish();
    element.addEventListener('keydown', onKey);
    element.addEventListener('paste', onPaste);
    element.addEventListener('blur', onBlur);
    this.#cleanup = () => {
      element.removeEventListener('keydown', onKey);
      element.removeEventListener('paste', onPaste);
      element.removeEventListener('blur', onBlur);
    };
  }

  #cleanup: (() => void) | null = null;

  finish(): void {
    const editing = this.#editing;
    if (!editing) return;
    this.#editing = null;
    this.#cleanup?.();
    this.#cleanup = null;
    const { element, id, before, sheet } = editing;
    element.contentEditable = 'false';
    delete element.dataset['editing'];
    const html = cleanMarkup(this.#app.doc, element.innerHTML);
    if (html !== before) {
      this.#app.dispatch({
        type: 'updateObject',
        sheet,
        id,
        patch: { html, text: (element.textContent ?? '').slice(0, 10000) },
        label: t('objects.editText', 'Edit text frame'),
      });
    }
    this.#redraw();
  }
}
