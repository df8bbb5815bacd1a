// The workbook document inside a host's open result. The host hands an imported workbook over
// as JSON text (`dataText`), which the model's loader reads in one pass; a record (`data`) from
// an older host is accepted and turned into text once.
export interface OpenResultDocument {
  dataText?: unknown;
  data?: unknown;
}

// The text to give WorkbookModel, or null when the result carries no document (a package).
export function openResultDocumentText(result: OpenResultDocument): string | null {
  if (typeof result.dataText === 'string') return result.dataText;
  if (typeof result.data === 'object' && result.data !== null) return JSON.stringify(result.data);
  return null;
}
