// The sheet tabs and the Home ▸ Cells sheet commands.
import type { Feature, SheetsApp } from '../feature';
import { SheetTabs } from './tabs';
import './texts';

let tabs: SheetTabs | null = null;

function withTabs(run: (tabs: SheetTabs, app: SheetsApp) => void): (app: SheetsApp) => void {
  return (app) => {
    if (tabs) run(tabs, app);
  };
}

const active = (app: SheetsApp): string => app.session.selection.sheetId;
const structureOpen = (app: SheetsApp): boolean => app.session.model.properties.protectStructure !== true;

export const sheetsFeature: Feature = {
  id: 'sheets',
  actions: [
    { id: 'insert-sheet', tab: 'home', group: 'cells', textKey: 'ribbon.insertSheet', fallback: 'Insert Sheet', icon: 'file-plus-2', run: withTabs((s) => s.addSheet()), enabled: structureOpen },
    { id: 'delete-sheet', tab: 'home', group: 'cells', textKey: 'ribbon.deleteSheet', fallback: 'Delete Sheet', icon: 'file-minus-2', run: withTabs((s, app) => s.deleteSheet(active(app))), enabled: structureOpen },
    { id: 'rename-sheet', tab: 'home', group: 'cells', textKey: 'ribbon.renameSheet', fallback: 'Rename Sheet', icon: 'pencil', run: withTabs((s, app) => s.renameWithPrompt(active(app))), enabled: structureOpen },
    {
      id: 'hide-sheet',
      tab: 'home',
      group: 'cells',
      textKey: 'ribbon.hideSheet',
      fallback: 'Hide Sheet',
      icon: 'eye-off',
      run: (app) => {
        app.dispatch({ type: 'setSheetHidden', sheet: active(app), hidden: true });
      },
      enabled: structureOpen,
    },
    {
      id: 'unhide-sheet',
      tab: 'home',
      group: 'cells',
      textKey: 'ribbon.unhideSheet',
      fallback: 'Unhide Sheet',
      icon: 'eye',
      run: withTabs((s) => s.showUnhide()),
      enabled: (app) => structureOpen(app) && (tabs?.anyHidden() ?? false),
    },
  ],
  install(app) {
    if (!app.grid) return;
    tabs = new SheetTabs(app);
    // In the status bar under the grid, so the grid keeps its height.
    const bar = app.doc.querySelector('.status-bar');
    if (bar) bar.prepend(tabs.element);
    else app.grid.root.append(tabs.element);
  },
};

export function sheetTabs(): SheetTabs | null {
  return tabs;
}
