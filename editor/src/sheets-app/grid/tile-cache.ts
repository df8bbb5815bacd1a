// Reads of the visible cells, kept by tile. A tile is one viewport read of TILE_ROWS x TILE_COLS
// cells; painting takes cells from the tiles and never asks the core per cell. Change sets mark
// tiles stale: the tiles a change touches, and, while the engine does not report dependents,
// every tile holding a formula when values changed.
import { CELL_VALUES, CELL_FORMULAS, type ChangeSet } from '../../engine/core-commands';
import { CELL_FLAG, type ViewportRead } from '../../engine/viewport';
import type { RangeRecord } from '../../engine/workbook-model';

export const TILE_ROWS = 32;
export const TILE_COLS = 32;
const MAX_TILES = 192;

export interface Tile {
  readonly row: number; // first row
  readonly col: number; // first column
  readonly read: ViewportRead | null;
  readonly hasFormula: boolean;
  // A conditional-format rule covers a cell: its look may follow values anywhere in the rule's range.
  readonly hasConditional: boolean;
}

export type TileReader = (range: RangeRecord) => ViewportRead | null;

export class TileCache {
  readonly #tiles = new Map<number, Tile>();
  readonly #stale = new Set<number>();
  readonly #maxRows: number;
  readonly #maxCols: number;
  #reader: TileReader;
  // Reads made since the counter was last taken (for tests and the benchmark).
  reads = 0;

  constructor(reader: TileReader, maxRows: number, maxCols: number) {
    this.#reader = reader;
    this.#maxRows = maxRows;
    this.#maxCols = maxCols;
  }

  setReader(reader: TileReader): void {
    this.#reader = reader;
    this.clear();
  }

  #key(tileRow: number, tileCol: number): number {
    return tileRow * 1024 + tileCol;
  }

  tileAt(row: number, col: number): Tile {
    const tr = Math.floor(row / TILE_ROWS);
    const tc = Math.floor(col / TILE_COLS);
    const key = this.#key(tr, tc);
    const cached = this.#tiles.get(key);
    if (cached && !this.#stale.has(key)) return cached;
    if (!cached && this.#tiles.size >= MAX_TILES) this.#evict();
    const range = {
      minRow: tr * TILE_ROWS,
      maxRow: Math.min(this.#maxRows - 1, tr * TILE_ROWS + TILE_ROWS - 1),
      minCol: tc * TILE_COLS,
      maxCol: Math.min(this.#maxCols - 1, tc * TILE_COLS + TILE_COLS - 1),
    };
    this.reads++;
    const read = this.#reader(range);
    let hasFormula = false;
    let hasConditional = false;
    if (read) {
      for (let i = 0; i < read.flags.length && !(hasFormula && hasConditional); i++) {
        const flags = read.flags[i] ?? 0;
        if (flags & (CELL_FLAG.FORMULA | CELL_FLAG.SPILL_MEMBER)) hasFormula = true;
        if (flags & CELL_FLAG.CONDITIONAL) hasConditional = true;
      }
    }
    const tile: Tile = { row: range.minRow, col: range.minCol, read, hasFormula, hasConditional };
    this.#tiles.delete(key);
    this.#tiles.set(key, tile);
    this.#stale.delete(key);
    return tile;
  }

  // The oldest half goes; visible tiles are read again on the next frame anyway.
  #evict(): void {
    let n = this.#tiles.size / 2;
    for (const key of this.#tiles.keys()) {
      if (n-- <= 0) break;
      this.#tiles.delete(key);
      this.#stale.delete(key);
    }
  }

  clear(): void {
    this.#tiles.clear();
    this.#stale.clear();
  }

  markRange(range: RangeRecord): void {
    const r0 = Math.floor(range.minRow / TILE_ROWS);
    const r1 = Math.floor(range.maxRow / TILE_ROWS);
    const c0 = Math.floor(range.minCol / TILE_COLS);
    const c1 = Math.floor(range.maxCol / TILE_COLS);
    if ((r1 - r0 + 1) * (c1 - c0 + 1) > this.#tiles.size) {
      for (const [key, tile] of this.#tiles) {
        const tr = Math.floor(tile.row / TILE_ROWS);
        const tc = Math.floor(tile.col / TILE_COLS);
        if (tr >= r0 && tr <= r1 && tc >= c0 && tc <= c1) this.#stale.add(key);
      }
      return;
    }
    for (let tr = r0; tr <= r1; tr++) for (let tc = c0; tc <= c1; tc++) if (this.#tiles.has(this.#key(tr, tc))) this.#stale.add(this.#key(tr, tc));
  }

  markFormulaTiles(): void {
    for (const [key, tile] of this.#tiles) if (tile.hasFormula || tile.hasConditional) this.#stale.add(key);
  }

  // Follows one change set of the shown sheet; returns true when anything may look different.
  apply(changes: ChangeSet | null, sheetId: string): boolean {
    if (!changes || changes.all || changes.workbook !== 0) {
      this.clear();
      return true;
    }
    let touched = false;
    let values = false;
    for (const cell of changes.cells) {
      if (cell.parts & (CELL_VALUES | CELL_FORMULAS)) values = true;
      if (cell.sheet !== sheetId) continue;
      this.markRange(cell.range);
      touched = true;
    }
    // Formulas may read any sheet, so a value change anywhere may change them; so may a
    // conditional look (ranks and averages of its rule's range, or a formula rule).
    if (values) {
      this.markFormulaTiles();
      touched = true;
    }
    if (changes.lines.length > 0 || changes.sheets.length > 0) {
      this.clear();
      touched = true;
    }
    return touched;
  }
}
