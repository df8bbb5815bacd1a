// The sheet tabs; their commands sit in the Home ▸ Cells menus (lines/cells-menus.ts).
import type { Feature } from '../feature';
import { SheetTabs } from './tabs';
import './texts';

let tabs: SheetTabs | null = null;



export const sheetsFeature: Feature = {
  id: 'sheets',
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
