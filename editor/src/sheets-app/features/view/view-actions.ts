// The View tab: frozen panes, grid lines, headings, formula bar and zoom.
import { t } from '../../../ui/texts';
import { applyViewSwitches, readViewSwitches, type ViewSwitches } from '../../view/view-switches';
import type { RibbonAction, RibbonMenuItem, SheetsApp } from '../feature';
import { frozenOf } from './view-commands';

function sheetOf(app: SheetsApp): Record<string, unknown> | null {
  return app.session.model.sheetById(app.session.selection.sheetId) as Record<string, unknown> | null;
}

// A frozen area as wide or as high as the visible grid would leave nothing to scroll.
function leavesRoom(app: SheetsApp, rows: number, cols: number): boolean {
  const grid = app.grid;
  if (!grid) return true;
  const zoom = grid.layout.zoom;
  const width = grid.root.clientWidth;
  const height = grid.root.clientHeight;
  return grid.layout.rows.offset(rows) * zoom < height * 0.9 && grid.layout.cols.offset(cols) * zoom < width * 0.9;
}

export function freezeAt(app: SheetsApp, rows: number, cols: number, label: string): void {
  const sheet = app.session.selection.sheetId;
  const now = frozenOf(sheetOf(app));
  // An unchanged freeze records nothing.
  if (now.rows === rows && now.cols === cols) return;
  if ((rows > 0 || cols > 0) && !leavesRoom(app, rows, cols)) {
    app.toast(t('freezeNoRoom', 'Choose a cell that leaves room to scroll the sheet.'), 'error');
    return;
  }
  app.dispatch({ type: 'setFreeze', sheet, rows, cols, label });
  app.grid?.focus();
}

const FREEZE_MENU: readonly RibbonMenuItem[] = [
  {
    id: 'freeze-panes',
    textKey: 'freezePanes',
    fallback: 'Freeze Panes',
    run: (app) => {
      const { row, col } = app.session.selection.active;
      freezeAt(app, row, col, 'Freeze panes');
    },
  },
  { id: 'freeze-top-row', textKey: 'freezeTopRow', fallback: 'Freeze Top Row', run: (app) => freezeAt(app, 1, 0, 'Freeze top row') },
  { id: 'freeze-first-column', textKey: 'freezeFirstColumn', fallback: 'Freeze First Column', run: (app) => freezeAt(app, 0, 1, 'Freeze first column') },
  {
    id: 'unfreeze-panes',
    textKey: 'unfreezePanes',
    fallback: 'Unfreeze Panes',
    enabled: (app) => {
      const f = frozenOf(sheetOf(app));
      return f.rows > 0 || f.cols > 0;
    },
    run: (app) => freezeAt(app, 0, 0, 'Unfreeze panes'),
  },
];

const SWITCH_KEYS: Readonly<Record<keyof ViewSwitches, string>> = {
  headings: 'tavroSheets.headings',
  formulaBar: 'tavroSheets.formulaBar',
  lightSheetInDarkMode: 'tavroSheets.lightSheetInDarkMode',
};

function viewSwitch(key: keyof ViewSwitches, textKey: string, fallback: string, icon: string): RibbonAction {
  return {
    id: `view-${key}`,
    tab: 'view',
    group: 'show',
    groupTextKey: 'show',
    groupFallback: 'Show',
    textKey,
    fallback,
    icon,
    pressed: (app) => readViewSwitches(app.storage)[key],
    run(app) {
      const next = { ...readViewSwitches(app.storage), [key]: !readViewSwitches(app.storage)[key] };
      try {
        app.storage?.setItem(SWITCH_KEYS[key], String(next[key]));
      } catch {
        // A page without storage still switches for this session.
      }
      applyViewSwitches(app.doc.documentElement, next);
      app.win.dispatchEvent(new Event('resize'));
    },
  };
}

function zoomAction(id: string, textKey: string, fallback: string, icon: string, next: (zoom: number) => number): RibbonAction {
  return {
    id,
    tab: 'view',
    group: 'zoom',
    groupTextKey: 'zoom',
    groupFallback: 'Zoom',
    textKey,
    fallback,
    icon,
    enabled: (app) => app.grid !== null,
    run(app) {
      if (app.grid) app.grid.setZoom(next(app.grid.layout.zoom));
    },
  };
}

export const VIEW_ACTIONS: readonly RibbonAction[] = [
  {
    id: 'freeze',
    tab: 'view',
    group: 'window',
    groupTextKey: 'freeze',
    groupFallback: 'Freeze',
    textKey: 'freezePanes',
    fallback: 'Freeze Panes',
    icon: 'snowflake',
    size: 'large',
    kind: 'menu',
    menu: () => FREEZE_MENU,
    run: () => undefined,
  },
  {
    id: 'view-gridlines',
    tab: 'view',
    group: 'show',
    groupTextKey: 'show',
    groupFallback: 'Show',
    textKey: 'gridlines',
    fallback: 'Gridlines',
    icon: 'grid-3x3',
    pressed: (app) => sheetOf(app)?.['showGridlines'] !== false,
    run(app) {
      const sheet = app.session.selection.sheetId;
      app.dispatch({ type: 'setGridlines', sheet, visible: sheetOf(app)?.['showGridlines'] === false });
    },
  },
  viewSwitch('headings', 'headings', 'Headings', 'panel-top'),
  viewSwitch('formulaBar', 'formulaBar', 'Formula Bar', 'square-function'),
  viewSwitch('lightSheetInDarkMode', 'whiteSpreadsheet', 'Light Sheet in Dark Mode', 'sun'),
  zoomAction('zoom-out', 'zoomOut', 'Zoom Out', 'zoom-out', (z) => Math.max(0.5, Math.round((z - 0.1) * 10) / 10)),
  zoomAction('zoom-100', 'zoomReset', '100%', 'search', () => 1),
  zoomAction('zoom-in', 'zoomIn', 'Zoom In', 'zoom-in', (z) => Math.min(2, Math.round((z + 0.1) * 10) / 10)),
];
