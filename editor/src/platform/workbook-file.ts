// The adapter's record of the current file and the pieces of the save flow that do not touch
// the host: the format of a new workbook, the name of a path, the evidence view of a file.
import { isWorkbookFormat, type WorkbookFormat } from './adapter-texts';

export interface CurrentFile {
  token: string;
  path: string;
  format: WorkbookFormat;
  requiresCopy: boolean;
  bytes?: Uint8Array;
  // The same package as a Blob, when one was made off the page: the next save hands it on.
  blob?: Blob;
  manifest?: Record<string, unknown>;
  authorship?: Record<string, unknown>;
  verification?: Record<string, unknown>;
}

export interface HostFileRecord {
  token?: unknown;
  path?: unknown;
  format?: unknown;
  requiresCopy?: unknown;
  data?: unknown;
  dataText?: unknown;
  packageBase64?: unknown;
  // Counts by kind of what an imported file held that the workbook does not.
  notImported?: unknown;
}

export function lastPathSegment(path: string): string {
  return path.split(/[\\/]/).pop() ?? '';
}

export function fileFromHost(record: HostFileRecord): CurrentFile {
  const format = String(record.format ?? '').toLowerCase();
  if (!isWorkbookFormat(format)) throw new Error('Open an ODS, XLSX or TCALC workbook.');
  return {
    token: String(record.token ?? ''),
    path: String(record.path ?? ''),
    format,
    requiresCopy: record.requiresCopy === true,
  };
}

export function newWorkbookFormat(settings: unknown): WorkbookFormat {
  const files = typeof settings === 'object' && settings !== null ? Reflect.get(settings, 'files') : null;
  const wanted = typeof files === 'object' && files !== null ? Reflect.get(files, 'defaultWorkbookFormat') : null;
  return wanted === 'ods' ? 'ods' : 'tcalc';
}

export function studentOwnerOf(file: CurrentFile | null): unknown {
  const owner = file?.authorship?.['studentOwner'];
  return typeof owner === 'object' && owner !== null ? owner : null;
}

// The save event of a package: a copy of a package, the same package again, or a first save.
export function saveEventType(asCopy: boolean, previous: CurrentFile | null): 'save-as' | 'save' | 'create-and-save' {
  if (!previous || previous.format !== 'tcalc' || !previous.bytes) return 'create-and-save';
  return asCopy ? 'save-as' : 'save';
}

export function publicFile(file: CurrentFile): Omit<CurrentFile, 'bytes' | 'blob'> {
  const { bytes: _bytes, blob: _blob, ...rest } = file;
  return rest;
}
