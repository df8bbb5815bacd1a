// The export worker: loads its own engine module and writes ODS or CSV from a workbook
// document, so a large export never holds up the page.
import { findEngineFactory, loadEngine } from '../engine/load-engine';
import { exportCsv, exportOds, type CsvRequest, type ExportModule } from './ods-package';

interface WorkerScope {
  location: { href: string };
  importScripts(...urls: string[]): void;
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

export type ExportJob =
  | { id: number; kind: 'ods'; documentText: string }
  | { id: number; kind: 'csv'; documentText: string; request: CsvRequest };

const scope = self as unknown as WorkerScope;
let module: Promise<ExportModule> | null = null;

function engine(): Promise<ExportModule> {
  module ??= (async () => {
    const base = new URL('../engine/', scope.location.href);
    scope.importScripts(new URL('tavro-engine.js', base).href);
    return (await loadEngine(findEngineFactory(globalThis), base)) as ExportModule;
  })();
  return module;
}

scope.addEventListener('message', (event: MessageEvent) => {
  const job = event.data as ExportJob;
  void (async () => {
    try {
      scope.postMessage({ id: job.id, type: 'progress', stage: 'engine' });
      const loaded = await engine();
      if (job.kind === 'ods') {
        const result = exportOds(loaded, job.documentText, (stage) => scope.postMessage({ id: job.id, type: 'progress', stage }));
        scope.postMessage({ id: job.id, type: 'done', result }, [result.bytes.buffer as ArrayBuffer]);
      } else {
        scope.postMessage({ id: job.id, type: 'done', result: exportCsv(loaded, job.documentText, job.request) });
      }
    } catch (error) {
      scope.postMessage({ id: job.id, type: 'error', message: error instanceof Error ? error.message : String(error) });
    }
  })();
});
