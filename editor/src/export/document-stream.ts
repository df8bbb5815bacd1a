// Hands the current workbook to the export worker in steps: its outline, then its cells in
// bounded row bands, giving the page its turn every few milliseconds, so that no step holds the page
// for long however large the workbook. An edit made meanwhile would mix two states, so the
// revision is checked before every band and the stream starts over when it moved; after a few
// such restarts the rest is sent in one go.
import { CoreCommandRunner, type CoreCommandModule } from '../engine/core-commands';
import type { JsonRecord, WorkbookModel } from '../engine/workbook-model';

export type DocumentPiece =
  | { kind: 'reset' }
  | { kind: 'outline'; outline: JsonRecord }
  | { kind: 'rows'; sheet: number; cells: unknown[] };

// Sends the pieces of a document; resolves when the last one is sent.
export type DocumentStreamer = (send: (piece: DocumentPiece) => void) => Promise<void>;

const BAND_CELLS = 600;
const RESTARTS = 3;
// Bands are sent back to back for at most this long before the page gets its turn.
const SLICE_MS = 10;

// A timer, not a message: the page paints before timers run, while a stream of messages can
// keep a frame waiting.
const pause = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));
const now = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now());

export function streamModel(module: CoreCommandModule, model: WorkbookModel, bandCells = BAND_CELLS): DocumentStreamer {
  return async (send) => {
    const runner = new CoreCommandRunner(module, model, null);
    const revision = (): number => runner.run('changesSince', { since: 0 }).revision ?? -1;
    for (let attempt = 0; ; attempt += 1) {
      const patient = attempt < RESTARTS;
      const start = revision();
      send({ kind: 'reset' });
      const outline = runner.run('documentOutline', {});
      if (!outline.ok) throw new Error(outline.error);
      send({ kind: 'outline', outline: outline.result });
      const sheets = Array.isArray(outline.result['sheets']) ? (outline.result['sheets'] as JsonRecord[]) : [];
      let moved = false;
      let slice = now();
      for (const [index, sheet] of sheets.entries()) {
        let from = 0;
        while (from >= 0 && !moved) {
          if (patient) {
            if (now() - slice >= SLICE_MS) {
              await pause();
              slice = now();
            }
            if (revision() !== start) {
              moved = true;
              break;
            }
          }
          const band = runner.run('documentRows', { sheet: String(sheet['id'] ?? ''), fromRow: from, maxCells: bandCells });
          if (!band.ok) throw new Error(band.error);
          if (band.result.cells.length > 0) send({ kind: 'rows', sheet: index, cells: band.result.cells });
          from = band.result.nextRow;
        }
        if (moved) break;
      }
      if (!moved) return;
    }
  };
}

// The document from its pieces (in the worker, or on the page without one).
export function assembleDocument(pieces: DocumentPiece[]): JsonRecord {
  let outline: JsonRecord | null = null;
  for (const piece of pieces) {
    if (piece.kind === 'reset') outline = null;
    else if (piece.kind === 'outline') outline = piece.outline;
    else if (outline) {
      const sheet = (outline['sheets'] as JsonRecord[])[piece.sheet];
      const cells = sheet?.['cells'];
      if (Array.isArray(cells)) for (const cell of piece.cells) (cells as unknown[]).push(cell);
    }
  }
  if (!outline) throw new Error('The workbook was not received.');
  return outline;
}

export function assemble(pieces: DocumentPiece[]): string {
  return JSON.stringify(assembleDocument(pieces));
}
