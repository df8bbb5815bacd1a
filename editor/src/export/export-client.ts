// Runs exports in the export worker and reports progress; without workers (or when the worker
// cannot start) the same writer runs on the page with the page's engine module.
import type { OdsExport, CsvRequest, ExportModule, ExportStage } from './ods-package';
import { exportCsv, exportOds } from './ods-package';

export type Progress = (stage: ExportStage | 'done') => void;

export interface Exporter {
  ods(documentText: string, progress?: Progress): Promise<OdsExport>;
  csv(documentText: string, request: CsvRequest, progress?: Progress): Promise<string>;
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

  const inPage = <T>(run: (module: ExportModule) => T): Promise<T> => {
    const module = options.module();
    if (!module) return Promise.reject(new Error('The engine is not available.'));
    last = 'page';
    return new Promise<T>((resolve, reject) => {
      // Let the progress indicator paint before the page is busy.
      setTimeout(() => {
        try {
          resolve(run(module));
        } catch (error) {
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      }, 30);
    });
  };

  const post = <T>(message: Record<string, unknown>, progress?: Progress): Promise<T> | null => {
    const w = start();
    if (!w) return null;
    const id = nextId++;
    last = 'worker';
    return new Promise<T>((resolve, reject) => {
      jobs.set(id, { resolve: resolve as (v: unknown) => void, reject, ...(progress ? { progress } : {}) });
      w.postMessage({ ...message, id });
    });
  };

  const finish = <T>(job: Promise<T>, progress?: Progress): Promise<T> => job.finally(() => progress?.('done'));

  return {
    ods(documentText, progress) {
      const job = post<OdsExport>({ kind: 'ods', documentText }, progress) ?? inPage((m) => exportOds(m, documentText, progress));
      return finish(job, progress);
    },
    csv(documentText, request, progress) {
      const job = post<string>({ kind: 'csv', documentText, request }, progress) ?? inPage((m) => exportCsv(m, documentText, request));
      return finish(job, progress);
    },
    lastRunner: () => last,
  };
}
