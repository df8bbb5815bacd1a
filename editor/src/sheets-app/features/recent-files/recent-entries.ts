// The recent list as the menu shows it, from whichever list the adapter keeps: rows with a
// name and the key they open by (the browser's list), or full paths (the host's list).
import type { SheetsAdapter } from '../../platform/adapter';

export interface RecentEntry {
  name: string;
  path: string;
  tooltip: string;
}

export interface RecentSource {
  list(): Promise<RecentEntry[]>;
  open(path: string): Promise<unknown>;
}

interface RecentAdapter {
  listRecentFiles?(): Promise<Array<{ name?: unknown; path?: unknown }>>;
  listRecentWorkbooks?(): Promise<string[]>;
  openWorkbookPath?(path: string): Promise<unknown>;
}

const lastSegment = (path: string): string => path.split(/[\\/]/).pop() || path;

export function recentEntries(adapter: SheetsAdapter | null): RecentSource | null {
  const a = (adapter ?? {}) as RecentAdapter;
  if (typeof a.openWorkbookPath !== 'function') return null;
  const openPath = a.openWorkbookPath.bind(a);
  if (typeof a.listRecentFiles === 'function') {
    const rows = a.listRecentFiles.bind(a);
    return {
      list: async () =>
        (await rows())
          .filter((row) => typeof row.path === 'string' && row.path !== '')
          .map((row) => {
            const name = typeof row.name === 'string' && row.name ? row.name : lastSegment(String(row.path));
            return { name, path: String(row.path), tooltip: name };
          }),
      open: openPath,
    };
  }
  if (typeof a.listRecentWorkbooks !== 'function') return null;
  const paths = a.listRecentWorkbooks.bind(a);
  return {
    list: async () => {
      const listed = await paths();
      return (Array.isArray(listed) ? listed : []).map(String).filter(Boolean).map((path) => ({ name: lastSegment(path), path, tooltip: path }));
    },
    open: openPath,
  };
}
