// Editing a text frame in place: double-click (or Edit Text) makes its content editable; clicking
// outside or Escape finishes, recording "Edit text frame" when the content changed. Using the
// ribbon does not finish: the text selection is remembered, and the Home tab's bold, italic,
// underline, strikethrough and text colour apply to the selected text. What is kept is the
// content rebuilt through the rich-text allow-list, and pasting inserts plain text only.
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

// Where focus may go without ending the edit: the ribbon and what it opens.
const KEEPS_EDITING = 'nav.ribbon, .ribbon-menu, .tavro-ui-floating, .tavro-ui-popover';

const TOGGLES: Readonly<Record<string, string>> = { bold: 'bold', italic: 'italic', underline: 'underline', strike: 'strikeThrough' };

// The editing commands for a Home-tab style patch, or null when the patch is not text formatting.
export function textCommands(patch: Record<string, unknown>): [string, string | undefined][] | null {
  const out: [string, string | undefined][] = [];
  for (const [key, value] of Object.entries(patch)) {
    const toggle = TOGGLES[key];
    if (toggle && typeof value === 'boolean') out.push([toggle, undefined]);
    else if (key === 'textColor' && (value === null || (typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value)))) out.push(['foreColor', value ?? '#000000']);
    else return null;
  }
  return out.length > 0 ? out : null;
}

export class TextFrameEditor {
  readonly #app: SheetsApp;
  readonly #redraw: () => void;
  #editing: { id: string; element: HTMLElement; before: string; sheet: string } | null = null;
  #range: Range | null = null;
  #cleanup: (() => void) | null = null;

  constructor(app: SheetsApp, redraw: () => void) {
    this.#app = app;
    this.#redraw = redraw;
    app.hooks.formatEditedText = (patch) => this.#format(patch);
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
    // The caret starts after the frame's text, as where typing would carry on.
    const range = doc.createRange();
    range.selectNodeContents(element);
    range.collapse(false);
    this.#select(range);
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
    const onBlur = (event: FocusEvent): void => {
      const next = event.relatedTarget instanceof Element ? event.relatedTarget : null;
      if (!next?.closest(KEEPS_EDITING)) this.finish();
    };
    // The selection inside the frame, kept while the ribbon has the focus.
    const onSelection = (): void => {
      const current = doc.getSelection();
      if (current && current.rangeCount > 0 && element.contains(current.getRangeAt(0).commonAncestorContainer)) this.#range = current.getRangeAt(0).cloneRange();
    };
    // A press anywhere but the frame and the ribbon ends the edit.
    const onPress = (event: PointerEvent): void => {
      const target = event.target instanceof Element ? event.target : null;
      if (target && (element.contains(target) || target.closest(KEEPS_EDITING))) return;
      this.finish();
    };
    element.addEventListener('keydown', onKey);
    element.addEventListener('paste', onPaste);
    element.addEventListener('blur', onBlur);
    doc.addEventListener('selectionchange', onSelection);
    doc.addEventListener('pointerdown', onPress, true);
    this.#cleanup = () => {
      element.removeEventListener('keydown', onKey);
      element.removeEventListener('paste', onPaste);
      element.removeEventListener('blur', onBlur);
      doc.removeEventListener('selectionchange', onSelection);
      doc.removeEventListener('pointerdown', onPress, true);
    };
  }

  #select(range: Range): void {
    const selection = this.#app.doc.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(range);
    this.#range = range.cloneRange();
  }

  // Home-tab formatting while a frame is being edited: applied to the remembered selection.
  #format(patch: Record<string, unknown>): boolean {
    const editing = this.#editing;
    if (!editing) return false;
    const commands = textCommands(patch);
    // Cell-only formats (borders, number formats) do nothing to a frame being edited.
    if (!commands) return true;
    const doc = this.#app.doc;
    editing.element.focus();
    if (this.#range) this.#select(this.#range);
    // Styles as span style values the allow-list keeps, not font elements.
    doc.execCommand('styleWithCSS', false, 'true');
    for (const [command, value] of commands) doc.execCommand(command, false, value);
    return true;
  }

  finish(): void {
    const editing = this.#editing;
    if (!editing) return;
    this.#editing = null;
    this.#range = null;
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
