// Find and Replace: the Home tab's editing commands and their keys.
import { selectAll } from '../../view/selection';
import type { Feature, SheetsApp } from '../feature';
import { createFindPanel, type FindPanel } from './find-panel';

let panel: FindPanel | null = null;

function openFind(app: SheetsApp, replace: boolean): void {
  panel ??= createFindPanel(app);
  panel.open(replace);
}

export const findFeature: Feature = {
  id: 'find',
  actions: [
    {
      id: 'find',
      tab: 'home',
      group: 'editing',
      groupTextKey: 'editing',
      groupFallback: 'Editing',
      textKey: 'find',
      fallback: 'Find',
      icon: 'search',
      shortcut: 'Ctrl+F',
      run: (app) => openFind(app, false),
    },
    {
      id: 'replace',
      tab: 'home',
      group: 'editing',
      textKey: 'replace',
      fallback: 'Replace',
      icon: 'replace',
      shortcut: 'Ctrl+H',
      run: (app) => openFind(app, true),
    },
    {
      id: 'select-all',
      tab: 'home',
      group: 'editing',
      textKey: 'selectAll',
      fallback: 'Select All',
      icon: 'mouse-pointer-2',
      shortcut: 'Ctrl+A',
      run(app) {
        const next = selectAll(app.session.selection);
        if (app.grid) app.grid.select(next, false);
        else app.session.select(next);
        app.grid?.focus();
      },
    },
  ],
  install(app) {
    app.doc.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      const key = event.key.toLowerCase();
      if ((key !== 'f' && key !== 'h') || app.doc.querySelector('[aria-modal="true"]')) return;
      event.preventDefault();
      openFind(app, key === 'h');
    });
  },
};
