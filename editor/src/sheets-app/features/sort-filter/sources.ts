// The filter sources of the shown sheet, read from the core once per change, not per frame.
import type { FilterSource } from '../../../engine/commands/range-commands';
import type { SheetsApp } from '../feature';

export class FilterSources {
  readonly #app: SheetsApp;
  #sheet = '';
  #list: FilterSource[] | null = null;
  readonly listeners = new Set<() => void>();

  constructor(app: SheetsApp) {
    this.#app = app;
    const stale = (): void => {
      this.#list = null;
      for (const listener of this.listeners) listener();
    };
    app.session.events.on('changed', stale);
    app.session.events.on('loaded', stale);
    app.session.events.on('selection', (selection) => {
      if (selection.sheetId !== this.#sheet) stale();
    });
  }

  #revision = -1;

  // Keyed by the session's revision as well, so a reader that hears of a change before this
  // object does (the ribbon's enabled states) still gets the new sources.
  list(): FilterSource[] {
    const sheet = this.#app.session.selection.sheetId;
    const revision = this.#app.session.revision;
    if (this.#list && sheet === this.#sheet && revision === this.#revision) return this.#list;
    this.#sheet = sheet;
    this.#revision = revision;
    const answer = this.#app.session.runner.run('filterSources', { sheet });
    this.#list = answer.ok ? answer.result : [];
    return this.#list;
  }

  // The source whose range holds the cell; a table wins over the sheet's filter.
  at(row: number, col: number): FilterSource | null {
    const inside = this.list().filter((s) => row >= s.range.minRow && row <= s.range.maxRow && col >= s.range.minCol && col <= s.range.maxCol);
    return inside.find((s) => s.kind === 'table') ?? inside[0] ?? null;
  }
}

export function hasCriterion(source: FilterSource, column: number): boolean {
  const criteria = source.criteria;
  return !!criteria && typeof criteria === 'object' && Object.prototype.hasOwnProperty.call(criteria, String(column));
}

export function criterionOf(source: FilterSource, column: number): Record<string, unknown> | null {
  if (!hasCriterion(source, column)) return null;
  const value = (source.criteria as Record<string, unknown>)[String(column)];
  return value && typeof value === 'object' ? (value as Record<string, unknown>) : null;
}
