// Presses on outlines that start a drag: a coloured reference of the formula being typed (its
// stroke moves it, a corner resizes it) and the outline of the selected range (moving it, or with
// Ctrl or Cmd copying it). The grid view captures the pointer and scrolls; this keeps the state.
import type { RangeRecord } from '../../engine/workbook-model';
import type { EditSession } from '../view/edit-session';
import type { FormulaRef } from '../view/formula-refs';
import type { Selection } from '../view/selection';
import { onOutline, outlineHit, shiftRange, type Corner } from './drag-geometry';
import type { GridLayout } from './layout';

const MOVE_REACH = 5;

export interface OutlineHost {
  layout: GridLayout;
  edit: EditSession;
  selection(): Selection;
  // Moves or copies the block; answers a refusal text, or null.
  move(source: RangeRecord, row: number, col: number, copy: boolean): string | null;
  toast(text: string): void;
}

export class OutlineDrags {
  readonly #host: OutlineHost;
  #from = { row: 0, col: 0 };
  #kind: 'move' | 'ref' | null = null;
  #copies = false;
  // Where a moved selection would go.
  preview: RangeRecord | null = null;

  constructor(host: OutlineHost) {
    this.#host = host;
  }

  // The coloured reference whose corner or stroke lies under the point.
  #refAt(x: number, y: number): { ref: FormulaRef; corner: Corner | null } | null {
    const refs = this.#host.edit.references();
    if (refs.length === 0) return null;
    const hit = outlineHit(refs.map((ref) => this.#host.layout.rangeRect(ref.range)), x, y);
    const ref = hit ? refs[hit.index] : undefined;
    return hit && ref ? { ref, corner: hit.corner } : null;
  }

  #onSelectionOutline(x: number, y: number): boolean {
    const sel = this.#host.selection();
    return !sel.extra?.length && onOutline(this.#host.layout.rangeRect(sel.range), x, y, MOVE_REACH);
  }

  // A press while a formula is typed: true when it took hold of a coloured reference.
  pressReference(x: number, y: number, row: number, col: number): boolean {
    const hit = this.#refAt(x, y);
    if (!hit || !this.#host.edit.refDragStart(hit.ref, hit.corner)) return false;
    this.#kind = 'ref';
    this.#from = { row, col };
    return true;
  }

  // A press outside an edit: true when it took hold of the selection's outline.
  pressSelection(x: number, y: number, row: number, col: number, copy: boolean): boolean {
    if (!this.#onSelectionOutline(x, y)) return false;
    this.#kind = 'move';
    this.#from = { row, col };
    this.#copies = copy;
    this.preview = { ...this.#host.selection().range };
    return true;
  }

  // The pointer over a cell during the drag.
  to(row: number, col: number, copy: boolean): void {
    const dr = row - this.#from.row;
    const dc = col - this.#from.col;
    if (this.#kind === 'ref') this.#host.edit.refDragTo(dr, dc, row, col);
    if (this.#kind === 'move') {
      this.#copies = copy;
      this.preview = shiftRange(this.#host.selection().range, dr, dc);
    }
  }

  end(cancel: boolean): void {
    const kind = this.#kind;
    const preview = this.preview;
    this.#kind = null;
    this.preview = null;
    if (kind === 'ref') this.#host.edit.refDragEnd(cancel);
    if (kind !== 'move' || cancel || !preview) return;
    const source = this.#host.selection().range;
    if (preview.minRow === source.minRow && preview.minCol === source.minCol) return;
    const refusal = this.#host.move(source, preview.minRow, preview.minCol, this.#copies);
    if (refusal) this.#host.toast(refusal);
  }

  // The pointer's shape over a point when nothing is dragged ('' when none of these).
  cursor(x: number, y: number): string {
    const ref = this.#refAt(x, y);
    if (ref) return ref.corner === null ? 'grab' : ref.corner === 'topLeft' || ref.corner === 'bottomRight' ? 'nwse-resize' : 'nesw-resize';
    if (!this.#host.edit.editing && this.#onSelectionOutline(x, y)) return 'move';
    return '';
  }
}
