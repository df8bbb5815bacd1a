// Style records by pool id, fetched from the core in one call for every run of ids not yet known.
import type { CellStyleRecord } from '../../engine/viewport';

export type StyleFetcher = (first: number, last: number) => CellStyleRecord[];

export class StyleTable {
  readonly #styles = new Map<number, CellStyleRecord>();
  #fetch: StyleFetcher;

  constructor(fetch: StyleFetcher) {
    this.#fetch = fetch;
  }

  setFetcher(fetch: StyleFetcher): void {
    this.#fetch = fetch;
    this.clear();
  }

  clear(): void {
    this.#styles.clear();
  }

  // Loads every id of the list that is missing, in one call over their span.
  ensure(ids: Uint32Array): void {
    let min = Infinity;
    let max = -1;
    for (let i = 0; i < ids.length; i++) {
      const id = ids[i] ?? 0;
      if (id === 0 || this.#styles.has(id)) continue;
      if (id < min) min = id;
      if (id > max) max = id;
    }
    if (max < 0) return;
    for (const style of this.#fetch(min, max + 1)) this.#styles.set(style.id, style);
  }

  get(id: number): CellStyleRecord | null {
    if (id === 0) return null;
    let style = this.#styles.get(id);
    if (!style) {
      for (const fetched of this.#fetch(id, id + 1)) this.#styles.set(fetched.id, fetched);
      style = this.#styles.get(id);
    }
    return style ?? null;
  }
}
