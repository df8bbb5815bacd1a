// Page layout, print preview, printing and PDF: the Layout tab's page controls, File ▸ Print,
// Ctrl+P, the View tab's page-break preview and the page-layout command.
import { modalIsOpen } from '../../input/shortcuts';
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { LAYOUT_ACTIONS } from './layout-actions';
import { pageBreakOverlay, pageBreakView } from './page-break-overlay';
import { resetPrintState, showPrintPreview } from './print-flows';
import './print-texts';

export function setPageBreakPreview(app: SheetsApp, on: boolean): void {
  pageBreakView.on = on;
  app.grid?.schedule();
  // A view switch changes nothing the ribbon listens to: its two buttons are set here.
  for (const [id, pressed] of [
    ['view-page-break-preview', on],
    ['view-normal', !on],
  ] as const) {
    app.doc.querySelector(`[data-tavro-action="${id}"]`)?.setAttribute('aria-pressed', String(pressed));
  }
}

const FILE_ACTIONS: readonly RibbonAction[] = [
  {
    id: 'print-preview',
    tab: 'file',
    group: 'print',
    groupTextKey: 'print.print',
    groupFallback: 'Print',
    textKey: 'print.print',
    fallback: 'Print',
    icon: 'printer',
    size: 'large',
    shortcut: 'Ctrl+P',
    run: (app) => showPrintPreview(app),
  },
];

const VIEW_ACTIONS: readonly RibbonAction[] = [
  {
    id: 'view-page-break-preview',
    tab: 'view',
    group: 'workbook-views',
    groupTextKey: 'print.groupPreview',
    groupFallback: 'Workbook Views',
    textKey: 'print.pageBreakPreview',
    fallback: 'Page Break Preview',
    icon: 'layout-grid',
    pressed: () => pageBreakView.on,
    run: (app) => setPageBreakPreview(app, !pageBreakView.on),
  },
  {
    id: 'view-normal',
    tab: 'view',
    group: 'workbook-views',
    textKey: 'print.normalView',
    fallback: 'Normal',
    icon: 'table',
    pressed: () => !pageBreakView.on,
    run: (app) => setPageBreakPreview(app, false),
  },
];

export const printFeature: Feature = {
  id: 'print',
  actions: [...LAYOUT_ACTIONS, ...FILE_ACTIONS, ...VIEW_ACTIONS],
  install(app) {
    app.session.events.on('loaded', () => resetPrintState());
    if (app.grid) app.grid.overlays.push(pageBreakOverlay(app));
    // The desktop shell serves Ctrl+P itself; in a browser the page's own printing would print
    // the grid's picture, so the key opens the preview here too.
    if (!app.desktop) {
      app.win.addEventListener(
        'keydown',
        (event) => {
          if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || event.key.toLowerCase() !== 'p') return;
          event.preventDefault();
          if (!modalIsOpen(app.doc)) showPrintPreview(app);
        },
        { capture: true },
      );
    }
    const previous = app.hooks.menuCommand;
    app.hooks.menuCommand = (name) => {
      if (name === 'print') {
        showPrintPreview(app);
        return true;
      }
      return previous?.(name) ?? false;
    };
  },
};
