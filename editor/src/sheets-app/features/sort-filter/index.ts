// Data ▸ Sort & Filter: sorting, the sheet's filter and table filters with their buttons and
// panel, the Advanced Filter, and re-filtering after edits.
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { hasFilterWork } from './commands';
import { clearOrRemoveFilter, enableOrOpenFilter, refilterAfter, showAdvancedFilter } from './filter-actions';
import { installFilterButtons } from './filter-buttons';
import { FilterPanel } from './filter-panel';
import { showCustomSort, sortSelection } from './sort-actions';
import { FilterSources } from './sources';
import './texts';

let parts: { panel: FilterPanel; sources: FilterSources } | null = null;

// Entries that re-apply the filters themselves.
const FILTERING = new Set(['Sort ascending', 'Sort descending', 'Custom sort', 'Enable filter', 'Apply filter', 'Clear column filter', 'Clear filter', 'Remove filter', 'Advanced filter']);

function action(id: string, textKey: string, fallback: string, icon: string, run: (app: SheetsApp) => void, enabled?: (app: SheetsApp) => boolean): RibbonAction {
  return { id, tab: 'data', group: 'sort-filter', textKey, fallback, icon, run, ...(enabled ? { enabled } : {}) };
}

export const sortFilterFeature: Feature = {
  id: 'sort-filter',
  actions: [
    action('sort-ascending', 'sort.ascending', 'Sort A → Z', 'arrow-down-a-z', (app) => sortSelection(app, false)),
    action('sort-descending', 'sort.descending', 'Sort Z → A', 'arrow-down-z-a', (app) => sortSelection(app, true)),
    action('custom-sort', 'sort.customMenu', 'Custom Sort…', 'arrow-up-down', showCustomSort),
    action('filter', 'filter.filter', 'Filter', 'filter', (app) => {
      if (parts) enableOrOpenFilter(app, parts.panel, parts.sources);
    }),
    action(
      'clear-filter',
      'filter.clearFilter',
      'Clear',
      'filter-x',
      (app) => parts && clearOrRemoveFilter(app, parts.sources, false),
      () => hasFilterWork(parts?.sources.list() ?? [], false),
    ),
    action(
      'reapply-filter',
      'filter.reapply',
      'Reapply',
      'refresh-cw',
      (app) => {
        if (parts) refilterAfter(app, parts.sources, null);
      },
      () => (parts?.sources.list().length ?? 0) > 0,
    ),
    action(
      'remove-filter',
      'filter.remove',
      'Remove Filter',
      'funnel-x',
      (app) => parts && clearOrRemoveFilter(app, parts.sources, true),
      () => hasFilterWork(parts?.sources.list() ?? [], true),
    ),
    action('advanced-filter', 'filter.advancedMenu', 'Advanced…', 'list-filter', showAdvancedFilter),
  ],
  install(app) {
    const sources = new FilterSources(app);
    const panel = new FilterPanel(app, sources);
    parts = { panel, sources };
    installFilterButtons(app, sources, (tableId, column, anchor) => {
      const box = anchor.getBoundingClientRect();
      panel.open(tableId, column, { left: box.left, bottom: box.bottom + 2 });
    });
    app.session.events.on('changed', ({ changes, entry }) => {
      if (FILTERING.has(entry.label)) return;
      refilterAfter(app, sources, changes);
    });
  },
};

export function filterParts(): { panel: FilterPanel; sources: FilterSources } | null {
  return parts;
}
