// Export of the workbook as an ODS copy and of the active sheet as CSV, through the adapter's
// copies (which never change the current file). The CSV text comes from the core's writer;
// the delimiter and byte-order mark are the remembered choices.
import type { DocumentSource } from '../../export/export-client';
import { t } from '../../ui/texts';
import type { DocumentSession } from './session';

// The workbook for an export: streamed from a copy of the model, or as text.
export type ExportSource = DocumentSource;

export interface ExportAdapter {
  exportOds?(payload: { title: string; prepareOds: () => ExportSource }): Promise<unknown>;
  exportCsv?(payload: { title: string; text: string; encoding: 'utf-8'; delimiter: string; bom: boolean }): Promise<unknown>;
}

export interface CsvWriter {
  csv(document: ExportSource, request: { sheet: string; delimiter: string; bom: boolean }): Promise<string>;
}

const DELIMITERS = new Set(['comma', 'semicolon', 'tab']);

export function csvChoices(storage: Pick<Storage, 'getItem'> | null): { delimiter: string; bom: boolean } {
  let delimiter: string | null = null;
  let bom: string | null = null;
  try {
    delimiter = storage?.getItem('tavroSheets.csvDelimiter') ?? null;
    bom = storage?.getItem('tavroSheets.csvBom') ?? null;
  } catch {
    // Storage blocked: the defaults.
  }
  return { delimiter: delimiter && DELIMITERS.has(delimiter) ? delimiter : 'comma', bom: bom !== 'false' };
}

function canceled(result: unknown): boolean {
  return typeof result === 'object' && result !== null && Reflect.get(result, 'canceled') === true;
}

function message(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'string' && error.trim()) return error.trim();
  return fallback;
}

export class ExportFlows {
  constructor(
    private readonly session: DocumentSession,
    private readonly adapter: ExportAdapter | null,
    private readonly writer: CsvWriter | null,
    private readonly storage: Storage | null,
    private readonly toast: (message: string, type?: 'error' | 'info') => void,
    // The current workbook for an export, taken when called.
    private readonly source: () => ExportSource = () => this.session.model.serialize(),
  ) {}

  canExportOds(): boolean {
    return typeof this.adapter?.exportOds === 'function';
  }
  canExportCsv(): boolean {
    return typeof this.adapter?.exportCsv === 'function' && this.writer !== null;
  }

  async exportOds(): Promise<boolean> {
    if (!this.adapter?.exportOds) return false;
    const source = this.source();
    try {
      const result = await this.adapter.exportOds({ title: this.session.model.title || 'Book1', prepareOds: () => source });
      if (canceled(result)) return false;
      const warnings = typeof result === 'object' && result !== null ? Reflect.get(result, 'warnings') : null;
      if (Array.isArray(warnings) && warnings.length > 0) {
        this.toast(t('export.odsLimited', 'ODS exported with limitations; see the export warnings.'), 'info');
      } else {
        this.toast(t('export.odsDone', 'ODS exported.'), 'info');
      }
      return true;
    } catch (error) {
      this.toast(message(error, t('export.failed', 'The export failed.')), 'error');
      return false;
    }
  }

  // The choices come from the CSV dialog, else from storage; they are stored after a success.
  async exportCsv(chosen?: { delimiter: string; bom: boolean }): Promise<boolean> {
    if (!this.adapter?.exportCsv || !this.writer) return false;
    const model = this.session.model;
    const sheet = model.sheetById(model.activeSheetId);
    const stored = csvChoices(this.storage);
    const choices = chosen && DELIMITERS.has(chosen.delimiter) ? { delimiter: chosen.delimiter, bom: chosen.bom === true } : stored;
    try {
      const text = await this.writer.csv(this.source(), { sheet: model.activeSheetId, ...choices });
      const title = typeof sheet?.['name'] === 'string' && sheet['name'] ? sheet['name'] : 'Sheet1';
      const result = await this.adapter.exportCsv({ title, text, encoding: 'utf-8', ...choices });
      if (canceled(result)) return false;
      try {
        this.storage?.setItem('tavroSheets.csvDelimiter', choices.delimiter);
        this.storage?.setItem('tavroSheets.csvBom', String(choices.bom));
      } catch {
        // Not remembered; the export itself succeeded.
      }
      this.toast(t('export.csvDone', 'CSV exported.'), 'info');
      return true;
    } catch (error) {
      this.toast(message(error, t('export.failed', 'The export failed.')), 'error');
      return false;
    }
  }
}
