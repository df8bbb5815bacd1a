// The in-cell editor and the formula bar: starting, typing, committing and cancelling an edit,
// and picking references with the pointer while a formula is typed. The typed text goes
// unchanged to the session as one command; the core reads it as a number, date, formula, ….
import type { RangeRecord } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import type { Rect } from '../grid/layout';
import { applyPick, canPickReference, cellRef, scanRefs, startPick, type FormulaRef, type PickState } from './formula-refs';
import { createMirroredField, renderMirror } from './ref-mirror';
import { FormulaAutocomplete, type AssistSource } from './autocomplete';
import type { Corner } from '../grid/drag-geometry';
import { resizeToken, translateToken } from './ref-rewrite';

export interface EditHost {
  // The raw text of a stored cell: its formula, "TRUE"/"FALSE", its value as text, or "".
  rawText(row: number, col: number): string;
  // What the formula bar shows for a cell: its raw text, or the value an empty cell shows from a
  // spilled array. The raw text when absent.
  barText?(row: number, col: number): string;
  // Refusal text when the cell may not be edited (part of a spill), else null.
  editRefusal(row: number, col: number): string | null;
  // The cell's (merged) rectangle in viewport coordinates, and the room right of it.
  cellRect(row: number, col: number): Rect;
  viewportWidth(): number;
  font(row: number, col: number): { family: string; size: number; wrap: boolean };
  active(): { row: number; col: number };
  sheetName(): string;
  commit(row: number, col: number, text: string, label: string): boolean;
  // After an edit ends: move the selection (or not) and give the grid its focus back.
  finished(move: { rows: number; cols: number } | null): void;
  changed(): void;
  announce(text: string): void;
  toast(text: string): void;
  // The text of the running in-cell edit after each change (null when it ends), so a wrapped
  // row can grow while typing.
  typing?(row: number, col: number, text: string | null): void;
  // False switches every formula aid off: colours, outlines, picking and dragging references.
  formulaAids?: boolean;
  // Candidates for function autocomplete and the signature hint; none without it.
  assist?: AssistSource;
}


export class EditSession {
  readonly #host: EditHost;
  readonly #doc: Document;
  readonly cellWrap: HTMLDivElement;
  readonly cellField: HTMLTextAreaElement;
  readonly #cellMirror: HTMLDivElement;
  readonly barWrap: HTMLDivElement;
  readonly barField: HTMLTextAreaElement;
  readonly #barMirror: HTMLDivElement;
  #editing: { row: number; col: number; original: string } | null = null;
  #barOriginal: string | null = null;
  // The cell the bar's text belongs to, fixed when the bar gains focus (a press on the grid may
  // move the selection before the bar hears that it lost focus).
  #barCell: { row: number; col: number } | null = null;
  #pick: (PickState & { field: HTMLTextAreaElement; range: RangeRecord | null }) | null = null;
  #finishing = false;
  // A coloured reference being moved or resized with the pointer: the text before the drag and
  // where the reference stood in it.
  #refDrag: { field: HTMLTextAreaElement; base: string; caret: number; ref: FormulaRef; corner: Corner | null } | null = null;
  readonly #aids: boolean;
  readonly cellAssist: FormulaAutocomplete | null;
  readonly barAssist: FormulaAutocomplete | null;

  constructor(doc: Document, host: EditHost) {
    this.#doc = doc;
    this.#host = host;
    const cell = createMirroredField(doc, 'cell-editor');
    this.cellWrap = cell.wrap;
    this.cellField = cell.field;
    this.#cellMirror = cell.mirror;
    this.cellWrap.hidden = true;
    this.cellField.setAttribute('aria-label', t('grid.cellEditor', 'Cell editor'));
    Object.assign(this.cellField.dataset, { textKey: 'grid.cellEditor', textAttr: 'aria-label', textFallback: 'Cell editor' });
    const bar = createMirroredField(doc, 'formula-input');
    this.barWrap = bar.wrap;
    this.barField = bar.field;
    this.#barMirror = bar.mirror;
    this.barField.setAttribute('aria-label', t('grid.formulaBar', 'Formula bar'));
    this.#aids = host.formulaAids !== false;
    if (!this.#aids) for (const mirror of [this.#cellMirror, this.#barMirror]) mirror.dataset['plain'] = 'true';
    const assist = host.assist;
    this.cellAssist = assist ? new FormulaAutocomplete(doc, this.cellField, assist, () => host.changed()) : null;
    this.barAssist = assist ? new FormulaAutocomplete(doc, this.barField, assist, () => host.changed()) : null;
    Object.assign(this.barField.dataset, { textKey: 'grid.formulaBar', textAttr: 'aria-label', textFallback: 'Formula bar' });
    this.#wireCell();
    this.#wireBar();
  }

  get editing(): { row: number; col: number } | null {
    return this.#editing ? { row: this.#editing.row, col: this.#editing.col } : null;
  }

  // The field a formula is being typed in (focused, text starting "="), if any.
  #formulaField(): HTMLTextAreaElement | null {
    if (!this.#aids) return null;
    const active = this.#doc.activeElement;
    for (const field of [this.cellField, this.barField]) {
      if (active === field && /^\s*=/.test(field.value)) return field;
    }
    return null;
  }

  // References to outline on the grid while a formula is typed.
  references(): FormulaRef[] {
    const field = this.#pick?.field ?? this.#refDrag?.field ?? this.#formulaField();
    return field ? scanRefs(field.value).filter((ref) => ref.sheet === null || ref.sheet.toLowerCase() === this.#host.sheetName().toLowerCase()).filter((ref) => !ref.threeD) : [];
  }

  pickRange(): RangeRecord | null {
    return this.#pick?.range ?? null;
  }

  picking(): boolean {
    return this.#pick !== null || this.#refDrag !== null;
  }

  // --- the in-cell editor ---

  start(initial: string | null): boolean {
    const { row, col } = this.#host.active();
    if (this.#editing) return true;
    const refusal = this.#host.editRefusal(row, col);
    if (refusal) {
      this.#host.toast(refusal);
      return false;
    }
    const original = this.#host.rawText(row, col);
    this.#editing = { row, col, original };
    const text = initial ?? original;
    this.#place();
    this.cellWrap.hidden = false;
    this.cellField.value = text;
    this.#syncCell();
    this.cellField.focus({ preventScroll: true });
    this.cellField.setSelectionRange(text.length, text.length);
    const label = `${t('grid.editing', 'Editing cell ')}${cellRef(row, col)}`;
    this.cellField.setAttribute('aria-label', label);
    this.#host.announce(label);
    this.#host.changed();
    return true;
  }

  // Puts the editor over its cell again (after scrolling or zooming).
  place(): void {
    if (!this.#editing) return;
    this.#place();
    // The suggestions and the hint follow the editor when the view scrolls under it.
    if (this.cellAssist?.open) this.cellAssist.update();
  }

  #place(): void {
    if (!this.#editing) return;
    const { row, col } = this.#editing;
    const rect = this.#host.cellRect(row, col);
    const font = this.#host.font(row, col);
    const x = Math.max(0, rect.x);
    const y = Math.max(0, rect.y);
    const width = Math.max(50, Math.min(this.#host.viewportWidth() - x, Math.max(rect.w, 120)));
    const height = Math.max(rect.h, Math.ceil(font.size * 1.25) + 8, 24);
    const style = this.cellWrap.style;
    style.left = `${x}px`;
    style.top = `${y}px`;
    style.width = `${width}px`;
    style.minHeight = `${height}px`;
    style.fontFamily = font.family;
    style.fontSize = `${font.size}px`;
    this.cellWrap.dataset['wrap'] = font.wrap ? 'true' : 'false';
  }

  #syncCell(): void {
    renderMirror(this.#cellMirror, this.cellField.value);
    if (this.#editing) this.#host.typing?.(this.#editing.row, this.#editing.col, this.cellField.value);
    // The formula bar mirrors the in-cell text while editing.
    if (this.#doc.activeElement !== this.barField) {
      this.barField.value = this.cellField.value;
      renderMirror(this.#barMirror, this.barField.value);
    }
    this.#host.changed();
  }

  finish(commit: boolean, move: { rows: number; cols: number } | null): void {
    const editing = this.#editing;
    if (!editing || this.#finishing) return;
    this.#finishing = true;
    try {
      const text = this.cellField.value;
      this.#editing = null;
      this.#pick = null;
      this.#refDrag = null;
      this.cellAssist?.close();
      this.cellWrap.hidden = true;
      // The live growth of a wrapped row ends with the edit; a commit grows it for good.
      this.#host.typing?.(editing.row, editing.col, null);
      const ref = cellRef(editing.row, editing.col);
      let committed = true;
      if (commit && text !== editing.original) committed = this.#host.commit(editing.row, editing.col, text, 'Edit cell');
      this.#host.announce(
        commit ? `${t('grid.finished', 'Finished editing cell ')}${ref}` : `${t('grid.editing', 'Editing cell ')}${ref}${t('grid.canceled', ' canceled')}`,
      );
      // The bar mirrored the typed text: show the cell's own text again at once, not only on the
      // next paint (a click into the bar before it would edit the stale text).
      this.refreshBar();
      this.#host.finished(committed ? move : null);
    } finally {
      this.#finishing = false;
    }
  }

  #wireCell(): void {
    const field = this.cellField;
    field.addEventListener('input', () => this.#syncCell());
    field.addEventListener('keydown', (event) => {
      if (event.isComposing) return;
      // An open suggestion list takes its keys first.
      if (this.cellAssist?.key(event)) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        this.finish(false, null);
      } else if (event.key === 'Enter' && !event.altKey) {
        event.preventDefault();
        this.finish(true, { rows: event.shiftKey ? -1 : 1, cols: 0 });
      } else if (event.key === 'Enter' && event.altKey) {
        event.preventDefault();
        insertText(field, '\n');
        this.#syncCell();
      } else if (event.key === 'Tab') {
        event.preventDefault();
        this.finish(true, { rows: 0, cols: event.shiftKey ? -1 : 1 });
      }
      event.stopPropagation();
    });
    field.addEventListener('blur', () => {
      // A pick keeps the focus in the field; leaving otherwise commits, unless focus went to the bar.
      if (this.picking() || !this.#editing) return;
      queueMicrotask(() => {
        if (!this.#editing || this.picking()) return;
        if (this.#doc.activeElement === this.barField) return;
        this.finish(true, null);
      });
    });
  }

  // --- the formula bar ---

  // Shows the active cell's raw text, unless the bar is being typed in.
  refreshBar(): void {
    if (this.#doc.activeElement === this.barField) return;
    const { row, col } = this.#host.active();
    this.barField.value = this.#editing ? this.cellField.value : (this.#host.barText ?? this.#host.rawText)(row, col);
    renderMirror(this.#barMirror, this.barField.value);
  }

  #wireBar(): void {
    const field = this.barField;
    field.addEventListener('focus', () => {
      if (this.#editing) {
        // Continue the running in-cell edit in the bar.
        this.#barOriginal = this.#editing.original;
        return;
      }
      this.#barOriginal = field.value;
      this.#barCell = this.#host.active();
    });
    field.addEventListener('input', () => {
      renderMirror(this.#barMirror, field.value);
      if (this.#editing) {
        this.cellField.value = field.value;
        renderMirror(this.#cellMirror, field.value);
        this.#host.typing?.(this.#editing.row, this.#editing.col, field.value);
      }
      this.#host.changed();
    });
    field.addEventListener('keydown', (event) => {
      if (event.isComposing) return;
      if (this.barAssist?.key(event)) return;
      if (event.key === 'Enter' && !event.shiftKey) {
        event.preventDefault();
        this.#commitBar(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        field.value = this.#barOriginal ?? field.value;
        renderMirror(this.#barMirror, field.value);
        this.#barOriginal = null;
        if (this.#editing) this.finish(false, null);
        else this.#host.finished(null);
      }
      event.stopPropagation();
    });
    field.addEventListener('blur', () => {
      if (this.picking()) return;
      queueMicrotask(() => {
        if (this.picking() || this.#doc.activeElement === this.barField) return;
        if (this.#doc.activeElement === this.cellField) return;
        if (this.#barOriginal !== null) this.#commitBar(false);
      });
    });
  }

  #commitBar(refocus: boolean): void {
    const original = this.#barOriginal;
    this.#barOriginal = null;
    if (original === null) return;
    const text = this.barField.value;
    if (this.#editing) {
      this.cellField.value = text;
      this.finish(true, null);
      return;
    }
    const { row, col } = this.#barCell ?? this.#host.active();
    this.#barCell = null;
    if (text !== original) {
      const refusal = this.#host.editRefusal(row, col);
      if (refusal) this.#host.toast(refusal);
      else this.#host.commit(row, col, text, 'Formula bar edit');
    }
    if (refocus) this.#host.finished(null);
    this.refreshBar();
  }

  // --- reference picking ---

  // A press on the grid while a formula is typed; true when the press was taken for a pick.
  pickStart(range: RangeRecord): boolean {
    const field = this.#formulaField();
    if (!field) return false;
    if (!canPickReference(field.value, field.selectionStart, field.selectionEnd)) return false;
    this.#pick = { ...startPick(field.value, field.selectionStart), field, range: null };
    this.pickMove(range);
    return true;
  }

  pickMove(range: RangeRecord): void {
    const pick = this.#pick;
    if (!pick) return;
    pick.range = range;
    const { text, caret } = applyPick(pick, range);
    this.#setFieldText(pick.field, text, caret);
  }

  // A press on a coloured reference's outline while a formula is typed: a corner resizes it, the
  // stroke moves it. 3-D references are never offered (see references()).
  refDragStart(ref: FormulaRef, corner: Corner | null): boolean {
    const field = this.#formulaField();
    if (!field) return false;
    this.#refDrag = { field, base: field.value, caret: field.selectionStart, ref, corner };
    return true;
  }

  // Moves the reference by a cell offset, or puts the dragged corner on a cell.
  refDragTo(rows: number, cols: number, row: number, col: number): void {
    const drag = this.#refDrag;
    if (!drag) return;
    const token = drag.corner ? resizeToken(drag.ref.text, drag.corner, row, col) : translateToken(drag.ref.text, rows, cols);
    if (token === null) return;
    const text = drag.base.slice(0, drag.ref.start) + token + drag.base.slice(drag.ref.end);
    this.#setFieldText(drag.field, text, drag.ref.start + token.length);
  }

  refDragEnd(cancel: boolean): void {
    const drag = this.#refDrag;
    if (!drag) return;
    this.#refDrag = null;
    // A cancelled pointer puts the text back as it was.
    if (cancel) this.#setFieldText(drag.field, drag.base, drag.caret);
    drag.field.focus({ preventScroll: true });
    this.#host.changed();
  }

  #setFieldText(field: HTMLTextAreaElement, text: string, caret: number): void {
    field.value = text;
    field.setSelectionRange(caret, caret);
    (field === this.cellField ? this.cellAssist : this.barAssist)?.update();
    if (field === this.cellField) this.#syncCell();
    else {
      renderMirror(this.#barMirror, text);
      if (this.#editing) {
        this.cellField.value = text;
        renderMirror(this.#cellMirror, text);
      }
      this.#host.changed();
    }
  }

  pickEnd(cancel: boolean): void {
    const pick = this.#pick;
    if (!pick) return;
    this.#pick = null;
    if (cancel) {
      pick.field.value = pick.base;
      pick.field.setSelectionRange(pick.at, pick.at);
      if (pick.field === this.cellField) this.#syncCell();
      else renderMirror(this.#barMirror, pick.base);
    }
    pick.field.focus({ preventScroll: true });
    this.#host.changed();
  }
}

function insertText(field: HTMLTextAreaElement, text: string): void {
  const start = field.selectionStart;
  const end = field.selectionEnd;
  field.value = field.value.slice(0, start) + text + field.value.slice(end);
  field.setSelectionRange(start + text.length, start + text.length);
}
