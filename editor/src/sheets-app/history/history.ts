// Undo and redo stacks and the counters that decide whether the workbook is dirty. The stacks
// hold entries; applying an entry to the model is the session's job.
import { disposeEntry, type HistoryEntry } from './entry';

export const HISTORY_LIMIT = 100;

// The state a save or open started from: the workbook is "at" it while both still match.
export interface Checkpoint {
  readonly position: number;
  readonly top: HistoryEntry | null;
}

export class History {
  #undo: HistoryEntry[] = [];
  #redo: HistoryEntry[] = [];
  #position = 0;
  #savedPosition = 0;
  #detached = false;

  get position(): number {
    return this.#position;
  }
  get savedPosition(): number {
    return this.#savedPosition;
  }
  get savedStateDetached(): boolean {
    return this.#detached;
  }
  get undoEntries(): readonly HistoryEntry[] {
    return this.#undo;
  }
  get redoEntries(): readonly HistoryEntry[] {
    return this.#redo;
  }
  canUndo(): boolean {
    return this.#undo.length > 0;
  }
  canRedo(): boolean {
    return this.#redo.length > 0;
  }
  isDirty(): boolean {
    return this.#detached || this.#position !== this.#savedPosition;
  }

  push(entry: HistoryEntry): void {
    this.#undo.push(entry);
    while (this.#undo.length > HISTORY_LIMIT) {
      const dropped = this.#undo.shift();
      if (dropped) disposeEntry(dropped);
    }
    for (const gone of this.#redo) disposeEntry(gone);
    this.#redo = [];
    // The saved state lay in the redo future the push just discarded: no step reaches it again.
    if (this.#savedPosition > this.#position) {
      this.#detached = true;
      this.#savedPosition = -1;
    }
    this.#position += 1;
  }

  // The entry to apply backwards, now moved to the redo stack.
  undo(): HistoryEntry | null {
    const entry = this.#undo.pop();
    if (!entry) return null;
    this.#redo.push(entry);
    this.#position = Math.max(0, this.#position - 1);
    return entry;
  }

  redo(): HistoryEntry | null {
    const entry = this.#redo.pop();
    if (!entry) return null;
    this.#undo.push(entry);
    this.#position += 1;
    return entry;
  }

  markSaved(): void {
    this.#savedPosition = this.#position;
    this.#detached = false;
  }

  // Edits made while a save was running stay unsaved: the file holds the checkpoint's state,
  // which no undo or redo can be told apart from reliably, so clean is out of reach until the
  // next save.
  markSavedAt(checkpoint: Checkpoint): void {
    this.#savedPosition = checkpoint.position;
    this.#detached = true;
  }

  reset(saved: boolean): void {
    for (const entry of [...this.#undo, ...this.#redo]) disposeEntry(entry);
    this.#undo = [];
    this.#redo = [];
    this.#position = 0;
    this.#savedPosition = saved ? 0 : -1;
    this.#detached = !saved;
  }

  checkpoint(): Checkpoint {
    return { position: this.#position, top: this.#undo.at(-1) ?? null };
  }

  isAt(checkpoint: Checkpoint): boolean {
    return this.#position === checkpoint.position && (this.#undo.at(-1) ?? null) === checkpoint.top;
  }
}
