// Pictures the page draws for an ODS export (chart snapshots, pictures of types OpenDocument
// readers do not show, turned into PNG), offered by the editor and sent with each export job.
export interface ExportPicture {
  id: string;
  dataUrl: string;
}

let provider: (() => ExportPicture[]) | null = null;

export function setExportPictureProvider(next: (() => ExportPicture[]) | null): void {
  provider = next;
}

// Never fails an export: without pictures the writer falls back to what the workbook holds.
export function exportPictures(): ExportPicture[] {
  try {
    return provider?.() ?? [];
  } catch {
    return [];
  }
}
