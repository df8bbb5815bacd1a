// The part of the desktop adapter that the host's command table already supports: window title
// and dirty flag, the recent list, and opening workbooks that the host imports (ODS and XLSX).
// Packages (.tcalc) and saving need the package and export components of the full adapter, which
// replaces this one; until then those operations are simply not offered.
import type { HostMessageHandler } from '../../platform/host';
import type { OpenResult, SheetsAdapter } from './adapter';

interface HostOpenResult {
  token?: string;
  path?: string;
  format?: string;
  data?: unknown;
}

const APP_NAME = 'Tavro Calculate';
export const PACKAGE_OPEN_UNAVAILABLE = 'Opening .tcalc packages is not available in this version yet.';

export function lastPathSegment(path: string): string {
  return path.split(/[\\/]/).pop() ?? '';
}

export function createDesktopCommands(host: HostMessageHandler, doc: Document): SheetsAdapter {
  const call = (command: string, args: object = {}): Promise<unknown> => host.postMessage({ command, args });
  let sent: { dirty: boolean; title: string } | null = null;
  let current: HostOpenResult | null = null;

  const openStep = (answer: unknown): OpenResult => {
    if (answer === null || typeof answer !== 'object') return { canceled: true };
    const file = answer as HostOpenResult;
    if (file.format === 'tcalc') return { error: PACKAGE_OPEN_UNAVAILABLE };
    const path = String(file.path ?? '');
    return {
      data: file.data,
      path,
      name: lastPathSegment(path),
      adopt: () => {
        current = file;
      },
      warnings: [],
    };
  };

  return {
    generalEdition: true,
    getLaunchProject: async () => openStep(await call('launch_workbook')),
    openWorkbook: async () => openStep(await call('pick_workbook')),
    openWorkbookPath: async (path) => openStep(await call('open_recent_workbook', { path })),
    listRecentWorkbooks: async () => {
      const list = await call('list_recent_workbooks');
      return Array.isArray(list) ? list.map(String) : [];
    },
    recordRecentWorkbook: async () => {
      if (current?.token) await call('record_recent_workbook', { token: current.token });
    },
    newIdentity: () => {
      current = null;
    },
    setDirty: (dirty, title) => {
      const windowTitle = `${title || 'Book1'}${dirty ? ' *' : ''} — ${APP_NAME}`;
      doc.title = windowTitle;
      if (sent && sent.dirty === dirty && sent.title === windowTitle) return;
      sent = { dirty, title: windowTitle };
      call('set_workbook_dirty', { dirty, title: windowTitle }).catch((error: unknown) => {
        sent = null;
        console.warn('[Tavro Calculate] could not report the dirty state', error);
      });
    },
  };
}
