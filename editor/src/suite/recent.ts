// Recent files across the suite: entries normalised and attributed to the application that
// owns their format, whatever application they claim.
import { appById, catalogById, extensionOf, fileByExtension } from './catalog';
import { isRec, type Rec } from './settings-store';

export interface RecentEntry {
  name: string;
  path: string;
  format: string;
  appId: string;
  kind: string;
  lastOpenedAt: string;
  metadata?: Rec;
}

export function normalizeRecent(value: unknown, currentApp: string): RecentEntry | null {
  if (!isRec(value)) return null;
  const name = typeof value['name'] === 'string' ? value['name'] : '';
  const path = typeof value['path'] === 'string' && value['path'] ? value['path'] : name;
  if (!path) return null;
  const format = (typeof value['format'] === 'string' && value['format'] ? value['format'] : extensionOf(path)).replace(/^\./, '').toLowerCase();
  const owner = fileByExtension(format);
  const claimed = typeof value['appId'] === 'string' ? value['appId'] : '';
  const appId = owner?.appId ?? (claimed || currentApp);
  const app = catalogById(appId);
  // A known application that does not list the format cannot own the entry.
  if (app && !owner && format && !app.formats.includes(format) && claimed) return null;
  const time = typeof value['lastOpenedAt'] === 'string' && value['lastOpenedAt'] ? value['lastOpenedAt'] : new Date().toISOString();
  return {
    name: name || path,
    path,
    format,
    appId,
    kind: owner?.kind ?? app?.kind ?? (typeof value['kind'] === 'string' ? value['kind'] : ''),
    lastOpenedAt: time,
    ...(isRec(value['metadata']) ? { metadata: JSON.parse(JSON.stringify(value['metadata'])) as Rec } : {}),
  };
}

export interface RecentOptions {
  currentApp?: boolean;
  appId?: string;
  kind?: string;
  formats?: string[];
  limit?: number;
}

export function filterRecent(entries: unknown[], appId: string, options: RecentOptions, defaultLimit: number): RecentEntry[] {
  const me = appById(appId);
  const limitValue = Number(options.limit ?? defaultLimit);
  const limit = Number.isFinite(limitValue) ? Math.min(100, Math.max(1, Math.round(limitValue))) : 30;
  return entries
    .map((entry) => normalizeRecent(entry, appId))
    .filter((e): e is RecentEntry => e !== null)
    .filter((e) => !options.currentApp || (e.appId === appId && (!me || me.formats.includes(e.format))))
    .filter((e) => !options.appId || e.appId === options.appId)
    .filter((e) => !options.kind || e.kind === options.kind)
    .filter((e) => !options.formats || options.formats.map((f) => f.toLowerCase()).includes(e.format))
    .sort((a, b) => (a.lastOpenedAt < b.lastOpenedAt ? 1 : a.lastOpenedAt > b.lastOpenedAt ? -1 : 0))
    .slice(0, limit);
}
