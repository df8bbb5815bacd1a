// The platform adapter `tavroSheets` as the shell sees it: every operation is optional, and the
// shell skips what an adapter does not offer.
import type { JsonRecord } from '../../engine/workbook-model';
import type { DocumentSource } from '../../export/export-client';

export interface OpenResult {
  canceled?: boolean;
  unsupported?: boolean;
  error?: string;
  data?: unknown;
  path?: string;
  name?: string;
  formatState?: unknown;
  adopt?: () => void;
  warnings?: string[];
  // A package's evidence status (status "unsigned", "verified" or "modified").
  verification?: unknown;
}

export interface SavePayload {
  // The workbook document; with `document` present, built only when read.
  data?: JsonRecord;
  title: string;
  saveAs: boolean;
  studentOwner: unknown;
  locale: string;
  // The workbook document as JSON text, for writers that take text (the host's XLSX export).
  dataText?: string;
  // The workbook streamed from the model in pieces, taken when called.
  document?: () => DocumentSource;
  // The document to export as ODS, and the student-owner prompt, for adapters that save those.
  prepareOds?: () => DocumentSource;
  requestStudentOwner?: () => Promise<unknown>;
}

export interface SaveResult {
  canceled?: boolean;
  error?: string;
  path?: string;
  manifest?: unknown;
  verification?: unknown;
  authorship?: unknown;
}

export type ReplaceDecision = 'save' | 'discard' | 'cancel';

export interface SheetsAdapter {
  generalEdition?: boolean;
  getLaunchProject?(): Promise<OpenResult | null>;
  openWorkbook?(options: { deferAdoption: boolean }): Promise<OpenResult | null>;
  openWorkbookPath?(path: string): Promise<OpenResult | null>;
  saveWorkbook?(payload: SavePayload): Promise<SaveResult | null>;
  confirmReplace?(): Promise<ReplaceDecision | string>;
  listRecentWorkbooks?(): Promise<string[]>;
  recordRecentWorkbook?(result: OpenResult): Promise<unknown> | unknown;
  newIdentity?(title: string): void;
  setDirty?(dirty: boolean, title: string): void;
  setPath?(path: string): void;
  setUiLanguage?(language: string): void;
  onRequestSaveBeforeClose?(handler: () => unknown): void;
  getCurrentEvidence?(): unknown;
  completeCloseSave?(success: boolean): void;
  onMenuCommand?(handler: (name: string) => void): void;
  onOpenWorkbookData?(handler: (payload: { path?: string }) => void): void;
  readyForExternalOpen?(): void;
  openExternal?(url: string): Promise<boolean> | boolean;
}

// An adapter installed by the page's platform component, if any.
export function installedAdapter(scope: object): SheetsAdapter | null {
  const value: unknown = Reflect.get(scope, 'tavroSheets');
  return typeof value === 'object' && value !== null ? (value as SheetsAdapter) : null;
}

export function offers<K extends keyof SheetsAdapter>(
  adapter: SheetsAdapter | null,
  name: K,
): adapter is SheetsAdapter & Required<Pick<SheetsAdapter, K>> {
  return adapter !== null && typeof adapter[name] === 'function';
}
