// The export worker: loads its own engine module and writes ODS or CSV from a workbook
// document, so a large export never holds up the page.
import { findEngineFactory, loadEngine } from '../engine/load-engine';
import { assemble, type DocumentPiece } from './document-stream';
import type { ExportPicture } from './export-pictures';
import { exportCsv, exportOds, type CsvRequest, type ExportModule } from './ods-package';

interface WorkerScope {
  location: { href: string };
  importScripts(...urls: string[]): void;
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

// A job carries its document as text, or announces it (`documentText` null) and sends it in
// pieces followed by `run`.
export type ExportJob =
  | { id: number; kind: 'ods'; documentText: string | null; pictures?: ExportPicture[] }
  | { id: number; kind: 'csv'; documentText: string | null; request: CsvRequest };

type WorkerMessage = ExportJob | { id: number; kind: 'piece'; piece: DocumentPiece } | { id: number; kind: 'run' };

const scope = self as unknown as WorkerScope;
let module: Promise<ExportModule> | null = null;
const waiting = new Map<number, { job: ExportJob; pieces: DocumentPiece[] }>();

function engine(): Promise<ExportModule> {
  module ??= (async () => {
    const base = new URL('../engine/', scope.location.href);
    scope.importScripts(new URL('tavro-engine.js', base).href);
    return (await loadEngine(findEngineFactory(globalThis), base)) as ExportModule;
  })();
  return module;
}

function run(job: ExportJob, documentText: string): void {
  void (async () => {
    try {
      scope.postMessage({ id: job.id, type: 'progress', stage: 'engine' });
      const loaded = await engine();
      if (job.kind === 'ods') {
        const result = exportOds(loaded, documentText, (stage) => scope.postMessage({ id: job.id, type: 'progress', stage }), job.pictures ?? []);
        scope.postMessage({ id: job.id, type: 'done', result }, [result.bytes.buffer as ArrayBuffer]);
      } else {
        scope.postMessage({ id: job.id, type: 'done', result: exportCsv(loaded, documentText, job.request) });
      }
    } catch (error) {
      scope.postMessage({ id: job.id, type: 'error', message: error instanceof Error ? error.message : String(error) });
    }
  })();
}

scope.addEventListener('message', (event: MessageEvent) => {
  const message = event.data as WorkerMessage;
  if (message.kind === 'piece') {
    waiting.get(message.id)?.pieces.push(message.piece);
  } else if (message.kind === 'run') {
    const entry = waiting.get(message.id);
    waiting.delete(message.id);
    if (!entry) return;
    let text: string;
    try {
      text = assemble(entry.pieces);
    } catch (error) {
      scope.postMessage({ id: message.id, type: 'error', message: error instanceof Error ? error.message : String(error) });
      return;
    }
    run(entry.job, text);
  } else if (message.documentText === null) {
    waiting.set(message.id, { job: message, pieces: [] });
    // The engine loads while the pieces arrive.
    void engine().catch(() => undefined);
  } else {
    run(message, message.documentText);
  }
});
