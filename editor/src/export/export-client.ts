// Runs exports in the export worker and reports progress; without workers (or when the worker
// cannot start) the same writer runs on the page with the page's engine module.
import { assemble, type DocumentPiece, type DocumentStreamer } from './document-stream';
import type { OdsExport, CsvRequest, ExportModule, ExportStage } from './ods-package';
import { exportCsv, exportOds } from './ods-package';
import { exportPictures } from './export-pictures';

export type Progress = (stage: ExportStage | 'done') => void;

// A document as text, or streamed in pieces (see document-stream.ts).
export type DocumentSource = string | DocumentStreamer;

export interface Exporter {
  ods(document: DocumentSource, progress?: Progress): Promise<OdsExport>;
  csv(document: DocumentSource, request: CsvRequest, progress?: Progress): Promise<string>;
  // Where the last export ran: in the worker, or on the page when no worker could start.
  lastRunner(): 'worker' | 'page' | null;
}

type Reply =
  | { id: number; type: 'progress'; stage: ExportStage }
  | { id: number; type: 'done'; result: unknown }
  | { id: number; type: 'error'; message: string };

export function createExporter(options: { workerUrl: URL | null; module: () => ExportModule | null }): Exporter {
  let worker: Worker | null = null;
  let broken = false;
  let nextId = 1;
  let last: 'worker' | 'page' | null = null;
  const jobs = new Map<number, { resolve(value: unknown): void; reject(error: Error): void; progress?: Progress }>();

  const start = (): Worker | null => {
    if (worker || broken || !options.workerUrl || typeof Worker === 'undefined') return worker;
    try {
      worker = new Worker(options.workerUrl);
    } catch {
      broken = true;
      return null;
    }
    worker.addEventListener('message', (event: MessageEvent<Reply>) => {
      const reply = event.data;
      const job = jobs.get(reply.id);
      if (!job) return;
      if (reply.type === 'progress') job.progress?.(reply.stage);
      else {
        jobs.delete(reply.id);
        if (reply.type === 'done') job.resolve(reply.result);
        else job.reject(new Error(reply.message));
      }
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      broken = true;
      worker?.terminate();
      worker = null;
      for (const job of jobs.values()) job.reject(new Error(event.message || 'The export worker failed.'));
      jobs.clear();
    });
    return worker;
  };

  const textOf = async (document: DocumentSource): Promise<string> => {
    if (typeof document === 'string') return document;
    const pieces: DocumentPiece[] = [];
    await document((piece) => pieces.push(piece));
    return assemble(pieces);
  };

  const inPage = async <T>(document: DocumentSource, run: (module: ExportModule, text: string) => T): Promise<T> => {
    const module = options.module();
    if (!module) throw new Error('The engine is not available.');
    last = 'page';
    const text = await textOf(document);
    // Let the progress indicator paint before the page is busy.
    await new Promise((resolve) => setTimeout(resolve, 30));
    return run(module, text);
  };

  const post = <T>(message: Record<string, unknown>, document: DocumentSource, progress?: Progress): Promise<T> | null => {
    const w = start();
    if (!w) return null;
    const id = nextId++;
    last = 'worker';
    const answer = new Promise<T>((resolve, reject) => {
      jobs.set(id, { resolve: resolve as (v: unknown) => void, reject, ...(progress ? { progress } : {}) });
    });
    if (typeof document === 'string') {
      w.postMessage({ ...message, id, documentText: document });
      return answer;
    }
    w.postMessage({ ...message, id, documentText: null });
    progress?.('read');
    return document((piece) => w.postMessage({ id, kind: 'piece', piece })).then(
      () => {
        w.postMessage({ id, kind: 'run' });
        return answer;
      },
      (error: unknown) => {
        jobs.delete(id);
        throw error;
      },
    );
  };

  const finish = <T>(job: Promise<T>, progress?: Progress): Promise<T> => job.finally(() => progress?.('done'));

  return {
    ods(document, progress) {
      const pictures = exportPictures();
      const job = post<OdsExport>({ kind: 'ods', pictures }, document, progress) ?? inPage(document, (m, text) => exportOds(m, text, progress, pictures));
      return finish(job, progress);
    },
    csv(document, request, progress) {
      const job = post<string>({ kind: 'csv', request }, document, progress) ?? inPage(document, (m, text) => exportCsv(m, text, request));
      return finish(job, progress);
    },
    lastRunner: () => last,
  };
}
