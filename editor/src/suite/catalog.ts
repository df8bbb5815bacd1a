// The suite's applications and the file types they own.
export interface AppEntry {
  id: string;
  product: string;
  name: string;
  kind: 'document' | 'spreadsheet' | 'presentation' | 'notebook';
  primaryFormat: string;
  formats: string[];
  associationFormats: string[];
  status: 'available' | 'planned';
  directory: string;
  entry?: string;
  icon: string;
  executable: { win: string; linux: string };
}

const app = (e: Omit<AppEntry, 'associationFormats'> & { associationFormats?: string[] }): AppEntry =>
  Object.freeze({ ...e, associationFormats: e.associationFormats ?? e.formats });

export const CATALOG: readonly AppEntry[] = Object.freeze([
  app({ id: 'tavro-calculate', product: 'calculate', name: 'Tavro Calculate', kind: 'spreadsheet', primaryFormat: 'tcalc', formats: ['tcalc'], status: 'available', directory: 'calculate', icon: 'tavro-calculate.png', executable: { win: 'Tavro Calculate.exe', linux: 'tavro-calculate' } }),
  app({ id: 'tavro-write', product: 'write', name: 'Tavro Write', kind: 'document', primaryFormat: 'twrite', formats: ['twrite'], status: 'available', directory: 'write', icon: 'tavro-write.png', executable: { win: 'Tavro Write.exe', linux: 'tavro-write' } }),
  app({ id: 'tavro-present', product: 'present', name: 'Tavro Present', kind: 'presentation', primaryFormat: 'tpres', formats: ['tpres'], status: 'available', directory: 'present', icon: 'tavro-present.png', executable: { win: 'Tavro Present.exe', linux: 'tavro-present' } }),
  app({ id: 'tavro-notebook', product: 'notebook', name: 'Tavro Notebook', kind: 'notebook', primaryFormat: 'tnote', formats: ['tnote'], status: 'available', directory: 'notebook', icon: 'tavro-notebook.png', executable: { win: 'Tavro Notebook.exe', linux: 'tavro-notebook' } }),
]);

const MIMES: Readonly<Record<string, string>> = {
  tcalc: 'application/vnd.tavro.calculate+zip',
  twrite: 'application/vnd.tavro.write+zip',
  tpres: 'application/vnd.tavro.present+zip',
  tnote: 'application/vnd.tavro.notebook+zip',
};

export interface FileType {
  extension: string;
  mime: string;
  appId: string;
  kind: string;
  native: true;
}

export const FILE_TYPES: ReadonlyMap<string, FileType> = new Map(
  CATALOG.flatMap((entry) => entry.formats.map((ext) => [ext, Object.freeze({ extension: ext, mime: MIMES[ext] ?? 'application/octet-stream', appId: entry.id, kind: entry.kind, native: true as const })] as const)),
);

export const catalogById = (id: unknown): AppEntry | null => {
  const key = String(id ?? '').toLowerCase();
  return CATALOG.find((e) => e.id === key || e.product === key) ?? null;
};
export const appById = (id: unknown): AppEntry | null => {
  const entry = catalogById(id);
  return entry && entry.status === 'available' ? entry : null;
};
export const availableApps = (): AppEntry[] => CATALOG.filter((e) => e.status === 'available');

export function extensionOf(nameOrPath: unknown): string {
  const text = String(nameOrPath ?? '');
  const base = text.split(/[\\/]/).pop() ?? '';
  const dot = base.lastIndexOf('.');
  return dot < 0 ? '' : base.slice(dot + 1).toLowerCase();
}

export const fileByExtension = (ext: unknown): FileType | null => FILE_TYPES.get(String(ext ?? '').replace(/^\./, '').toLowerCase()) ?? null;
export const appForFile = (nameOrPath: unknown): AppEntry | null => {
  const type = fileByExtension(extensionOf(nameOrPath));
  return type ? appById(type.appId) : null;
};
