// The ODS and CSV writers of the core, run over a workbook document with a module of the
// engine: the page's copy of what `tavro-calc convert` writes. The ODS parts are zipped here
// with every entry stored, `mimetype` first.
import { CalculationEngine, type CalculationEngineModule } from '../engine/calculation-engine';
import { CoreCommandRunner, type CoreCommandModule } from '../engine/core-commands';
import { WorkbookModel, type WorkbookModelModule } from '../engine/workbook-model';
import { base64Bytes } from '../platform/base64-chunks';
import { writeZip } from '../packages/zip-writer';
import type { ExportPicture } from './export-pictures';

export type ExportModule = CoreCommandModule & WorkbookModelModule & CalculationEngineModule;

export interface OdsExport {
  bytes: Uint8Array;
  warnings: string[];
  sheetCount: number;
  cellCount: number;
}

export interface CsvRequest {
  sheet: string;
  delimiter?: string;
  bom?: boolean;
  guardFormulaText?: boolean;
}

export type ExportStage = 'engine' | 'read' | 'write' | 'pack';

function withWorkbook<T>(module: ExportModule, documentText: string, run: (runner: CoreCommandRunner) => T): T {
  const model = new WorkbookModel(module, documentText);
  const engine = new CalculationEngine(module, model);
  try {
    return run(new CoreCommandRunner(module, model, engine));
  } finally {
    engine.dispose();
    model.dispose();
  }
}

export function exportOds(
  module: ExportModule,
  documentText: string,
  progress: (stage: ExportStage) => void = () => undefined,
  pictures: readonly ExportPicture[] = [],
): OdsExport {
  progress('read');
  return withWorkbook(module, documentText, (runner) => {
    progress('write');
    const answer = runner.run('exportOdsParts', { pictures: pictures.map((p) => ({ id: p.id, dataUrl: p.dataUrl })) });
    if (!answer.ok) throw new Error(answer.error);
    progress('pack');
    const { parts, warnings, sheetCount, cellCount } = answer.result;
    const bytes = writeZip(
      parts.map((p) => ({ name: p.name, data: p.base64 ? base64Bytes(p.text) : p.text, store: true })),
      { deflate: null },
    );
    return { bytes, warnings, sheetCount, cellCount };
  });
}

export function exportCsv(module: ExportModule, documentText: string, request: CsvRequest): string {
  return withWorkbook(module, documentText, (runner) => {
    const answer = runner.run('exportSheetCsv', request);
    if (!answer.ok) throw new Error(answer.error);
    return answer.result.text;
  });
}
