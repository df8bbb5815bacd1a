// One history entry: a user change between two core snapshots. The snapshots share storage with
// the model, so an entry costs only the parts of the workbook the change wrote.
import type { ChangeSet } from '../../engine/core-commands';
import type { WorkbookSnapshot } from '../../engine/workbook-model';
import type { Selection } from '../view/selection';

// What the change touched, for the history menu and for what a repaint must cover: one range of
// one sheet, sizes of rows or columns, or anything wider.
export type EntryKind = 'range' | 'dimension' | 'dimensions' | 'workbook';

export interface HistoryEntry {
  readonly kind: EntryKind;
  readonly label: string;
  readonly time: number;
  readonly before: WorkbookSnapshot;
  readonly after: WorkbookSnapshot;
  readonly selectionBefore: Selection;
  readonly selectionAfter: Selection;
  readonly changes: ChangeSet | null;
}

export function disposeEntry(entry: HistoryEntry): void {
  entry.before.dispose();
  entry.after.dispose();
}
