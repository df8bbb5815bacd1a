// The core's ODS and CSV writers as named operations (the page zips the ODS parts).

export interface OdsPart {
  name: string;
  text: string;
  // Pictures cross as Base64 text.
  base64: boolean;
}

export interface OdsPartsResult {
  parts: OdsPart[];
  warnings: string[];
  sheetCount: number;
  cellCount: number;
}

export interface SheetCsvArgs {
  sheet: string;
  delimiter?: string;
  bom?: boolean;
  guardFormulaText?: boolean;
}

declare module '../core-commands' {
  interface CoreCommands {
    exportOdsParts: { args: { pictures?: { id: string; dataUrl: string }[] }; result: OdsPartsResult };
    exportSheetCsv: { args: SheetCsvArgs; result: { text: string } };
  }
}
