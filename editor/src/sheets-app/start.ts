// Start-up of the editor shell: checks that the core services are loaded, creates the session
// over a fresh workbook, wires the page and the platform adapter, publishes the shell's
// operations (and the activity bridge when the page runs activities), then opens the launch file.
import type { CalculationEngineService } from '../engine/calculation-engine';
import type { CoreCommandModule } from '../engine/core-commands';
import type { WorkbookModelService } from '../engine/workbook-model';
import type { HostMessageHandler } from '../platform/host';
import { publishService } from '../services/publish';
import type { IconService } from '../ui/icons';
import { t } from '../ui/texts';
import { activitiesRequested, BRIDGE_READY_EVENT, createActivityBridge, mutationDetail, MUTATION_EVENT } from './activity/bridge';
import { shellHooks } from './hooks';
import { installShortcuts, type FileAction } from './input/shortcuts';
import { installedAdapter, offers, type OpenResult, type SheetsAdapter } from './platform/adapter';
import type { SheetsCommand } from './session/command-types';
import { streamModel } from '../export/document-stream';
import { DocumentFlows } from './session/document-flows';
import { ExportFlows, type CsvWriter, type ExportAdapter } from './session/export-flows';
import { DocumentSession, type DispatchResult } from './session/session';
import { openPropertiesDialog } from './ui/properties-dialog';
import { createViewportService, type ViewportService } from '../engine/viewport';
import { GridView } from './grid/grid-view';
import { commitCellText } from './view/commit-cell';
import { createShellView, type ShellCommand } from './ui/shell-view';
import { createToast } from './ui/toast';
import { applyViewSwitches, readViewSwitches } from './view/view-switches';
import type { SheetsApp } from './features/feature';
import { FEATURES } from './features/index';
import { installFeatures, installRibbonActions } from './features/ribbon-host';

export const START_FAILED = 'Tavro Calculate engine/shared charts failed to load.';
export const REQUIRED_SERVICES = [
  'TavroFormulaEngine',
  'TavroWorkbookModel',
  'TavroCalculationEngine',
  'TavroAnalysisEngine',
  'TavroCharts',
] as const;

export class ShellStartError extends Error {
  override readonly name = 'ShellStartError';
}

// The export component's writers, when the page has published them.
function exportWriter(scope: object): CsvWriter | null {
  const service: unknown = Reflect.get(scope, 'TavroSheetsExport');
  return typeof service === 'object' && service !== null && typeof Reflect.get(service, 'csv') === 'function' ? (service as CsvWriter) : null;
}

export function missingServices(scope: object): string[] {
  return REQUIRED_SERVICES.filter((name) => {
    const service: unknown = Reflect.get(scope, name);
    return typeof service !== 'object' || service === null;
  });
}

export interface StartOptions {
  win: Window;
  module: CoreCommandModule;
  icons: IconService;
  host: HostMessageHandler | null;
  version: string;
}

export async function startSheetsApp({ win, module, icons, host, version }: StartOptions): Promise<DocumentSession> {
  if (missingServices(win).length > 0) throw new ShellStartError(START_FAILED);
  const doc = win.document;
  const models = Reflect.get(win, 'TavroWorkbookModel') as WorkbookModelService;
  const engines = Reflect.get(win, 'TavroCalculationEngine') as CalculationEngineService;
  const desktop = host !== null;
  const query = new URLSearchParams(win.location.search);

  const session = new DocumentSession({
    module,
    createModel: (data) => new models.WorkbookModel(data),
    createEngine: (model) => new engines.CalculationEngine(model),
  });

  let storage: Storage | null = null;
  try {
    storage = win.localStorage;
  } catch {
    storage = null;
  }
  applyViewSwitches(doc.documentElement, readViewSwitches(storage));
  doc.documentElement.dataset['theme'] = win.matchMedia?.('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';

  const adapter: SheetsAdapter | null = installedAdapter(win);
  const toastElement = doc.getElementById('toast');
  const toast = toastElement ? createToast(toastElement) : (message: string) => console.info(message);

  const dispatch = (command: SheetsCommand): DispatchResult => {
    const result = session.dispatch(command);
    if (!result.ok) toast(result.reason, 'error');
    return result;
  };

  let flows: DocumentFlows;
  let exports: ExportFlows | null = null;
  const run = (command: ShellCommand): void => {
    switch (command) {
      case 'new':
        void flows.newWorkbook();
        break;
      case 'open':
        void flows.openWorkbook();
        break;
      case 'save':
        void flows.saveWorkbook(false);
        break;
      case 'save-as':
        void flows.saveWorkbook(true);
        break;
      case 'export-ods':
        void exports?.exportOds();
        break;
      case 'export-csv':
        if (shellHooks.csvExportDialog && exports) {
          const flows = exports;
          shellHooks.csvExportDialog((choices) => flows.exportCsv(choices));
        } else void exports?.exportCsv();
        break;
      case 'properties':
        openPropertiesDialog(doc, session.model, (change) => dispatch(change));
        break;
      case 'undo':
        session.undo();
        break;
      case 'redo':
        session.redo();
        break;
    }
  };
  const view = createShellView(doc, icons, run);
  flows = new DocumentFlows(
    session,
    adapter,
    { toast, confirm: (message) => win.confirm(message), setDocumentTitle: view.setDocumentTitle },
    shellHooks,
    desktop,
    () => streamModel(module, session.model),
  );
  const exportFlows = new ExportFlows(session, adapter as ExportAdapter | null, exportWriter(win), storage, toast, () =>
    streamModel(module, session.model),
  );
  exports = exportFlows;
  view.setAvailable('export-ods', exportFlows.canExportOds());
  view.setAvailable('export-csv', exportFlows.canExportCsv());
  view.setAvailable('open', flows.canOpen());
  view.setAvailable('save', flows.canSave());
  view.setAvailable('save-as', flows.canSave());
  const syncHistoryButtons = (): void => {
    view.setEnabled('undo', session.history.canUndo());
    view.setEnabled('redo', session.history.canRedo());
  };
  session.events.on('dirty', syncHistoryButtons);
  session.events.on('loaded', syncHistoryButtons);

  const sheetArea = doc.getElementById('sheet-area');
  const viewports = (Reflect.get(win, 'TavroViewport') as ViewportService | undefined) ?? createViewportService(module);
  const grid = sheetArea
    ? new GridView({
        doc,
        host: sheetArea,
        session,
        createViewport: () => new viewports.Viewport(session.calcEngine),
        toast,
        openLink: (url) => {
          if (offers(adapter, 'openExternal')) void adapter.openExternal(url);
          else win.open(url, '_blank', 'noopener,noreferrer');
        },
        dispatchEdit: (sheet, row, col, text, label, growRow) =>
          commitCellText(session, dispatch, { error: (m) => toast(m, 'error'), info: (m) => toast(m, 'info') }, { sheet, row, col }, text, label, growRow),
      })
    : null;
  if (grid) {
    publishService('TavroGrid', {
      zoom: () => grid.layout.zoom,
      setZoom: (factor: number) => grid.setZoom(factor),
      scrollCellIntoView: (row: number, col: number) => grid.scrollCellIntoView(row, col),
      displayText: (row: number, col: number) => grid.displayText(row, col),
      paintStats: () => ({ ...grid.stats, tileReads: grid.tiles.reads }),
    });
    session.events.on('changed', ({ changes }) => grid.changed(changes));
    session.events.on('selection', () => grid.selectionChanged());
    session.events.on('loaded', () => grid.reload());
  }

  const app: SheetsApp = { win, doc, session, dispatch, toast, grid, adapter, storage, hooks: shellHooks, desktop };
  const ribbonNav = doc.querySelector<HTMLElement>('nav.ribbon');
  if (ribbonNav) {
    const ribbon = installRibbonActions(app, FEATURES, ribbonNav, icons);
    shellHooks.refreshRibbon = () => ribbon.refresh();
  }
  installFeatures(app, FEATURES);

  const fileAction: Record<FileAction, () => void> = {
    new: () => run('new'),
    open: () => run('open'),
    save: () => run('save'),
    saveAs: () => run('save-as'),
    print: () => shellHooks.menuCommand?.('print'),
  };
  installShortcuts(win, desktop, { file: (action) => fileAction[action](), history: (action) => run(action) });

  if (offers(adapter, 'onRequestSaveBeforeClose')) {
    // The handler returns its save, so the close protocol can follow it to the end.
    adapter.onRequestSaveBeforeClose(() =>
      flows.saveWorkbook(false).then(
        (saved) => adapter.completeCloseSave?.(saved && !flows.workbookIsDirty()),
        () => adapter.completeCloseSave?.(false),
      ),
    );
  }
  if (offers(adapter, 'onMenuCommand')) {
    const menu: Record<string, ShellCommand> = { new: 'new', open: 'open', save: 'save', 'save-as': 'save-as', undo: 'undo', redo: 'redo' };
    adapter.onMenuCommand((name) => {
      const command = menu[name];
      if (command) run(command);
      else shellHooks.menuCommand?.(name);
    });
  }
  if (offers(adapter, 'onOpenWorkbookData')) {
    adapter.onOpenWorkbookData((payload) => {
      const path = typeof payload?.path === 'string' ? payload.path : '';
      if (path && offers(adapter, 'openWorkbookPath')) void flows.openWorkbook(() => adapter.openWorkbookPath(path), path);
    });
  }

  publishService('TavroSheetsApp', {
    t,
    showToast: toast,
    dispatch,
    undo: () => session.undo() !== null,
    redo: () => session.redo() !== null,
    currentSheet: () => session.model.sheetById(session.model.activeSheetId),
    selection: () => session.selection,
    loadWorkbookData: (data: unknown, path = '', formatState?: unknown, adopt?: () => void) =>
      flows.loadWorkbookData(data, path, formatState, adopt),
    newWorkbook: () => flows.newWorkbook(),
    openWorkbook: () => flows.openWorkbook(),
    // Opens through a given reader (a file another window asked for), with the unsaved-changes question.
    openWorkbookFrom: (read: () => Promise<OpenResult | null>, path = '') => flows.openWorkbook(read, path),
    saveWorkbook: (saveAs = false) => flows.saveWorkbook(saveAs),
    workbookIsDirty: () => flows.workbookIsDirty(),
    syncDirty: () => flows.syncDirty(),
    markSaved: () => flows.markSaved(),
    windowTitle: () => flows.windowTitle(),
    workbookDocument: () => session.model.serialize(),
    exportOds: () => exportFlows.exportOds(),
    exportCsv: () => exportFlows.exportCsv(),
    historyCounts: () => ({ undo: session.history.undoEntries.length, redo: session.history.redoEntries.length }),
    // A guide's practice workbook in place of the current one, after the unsaved-changes question:
    // "loaded", "kept" (the learner kept the current work) or "failed".
    startHelpWorkbook: async (data: unknown, title: string): Promise<'loaded' | 'kept' | 'failed'> => {
      let failed = false;
      const loaded = await flows.replaceWorkbook(async () => {
        adapter?.newIdentity?.(title);
        failed = !flows.loadWorkbookData(data, '');
        return !failed;
      });
      return loaded ? 'loaded' : failed ? 'failed' : 'kept';
    },
  });

  if (activitiesRequested(query, doc)) {
    publishService('TavroCalculateActivityBridge', createActivityBridge(session, flows, version));
    session.events.on('pushed', (entry) => {
      win.dispatchEvent(new CustomEvent(MUTATION_EVENT, { detail: mutationDetail(session, entry) }));
    });
    win.dispatchEvent(new CustomEvent(BRIDGE_READY_EVENT));
  }

  flows.syncDirty();
  syncHistoryButtons();
  if (query.get('splashBackground') !== '1') await flows.openLaunchProject();
  adapter?.readyForExternalOpen?.();
  grid?.focus();
  return session;
}
