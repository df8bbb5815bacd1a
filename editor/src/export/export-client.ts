// Runs exports and the heavy steps of saves in the export worker and reports progress; without
// workers (or when the worker cannot start) the same code runs on the page with the page's
// engine module and signing.
import type { EvidenceSigning } from '../packages/evidence-signing';
import { bytesBase64 } from '../platform/base64-chunks';
import { assemble, assembleDocument, type DocumentPiece, type DocumentStreamer } from './document-stream';
import type { OdsExport, CsvRequest, ExportModule, ExportStage } from './ods-package';
import { exportCsv, exportOds } from './ods-package';
import { buildPackage, workbookText, type BuiltPackage, type PackageRequest, type WorkbookText } from './save-jobs';
import { signingResponder, type SigningQuestion } from './signing-bridge';

export type Progress = (stage: ExportStage | 'done') => void;

// A document as text, or streamed in pieces (see document-stream.ts).
export type DocumentSource = string | DocumentStreamer;

export interface ResultForms {
  base64?: boolean;
  blob?: boolean;
}

export interface Exporter {
  // With `base64`, the bytes come with their Base64 text, made off the page as well; with
  // `blob`, with a Blob of them for a download.
  ods(document: DocumentSource, progress?: Progress, options?: ResultForms): Promise<OdsExport & { base64?: string; blob?: Blob }>;
  csv(document: DocumentSource, request: CsvRequest, progress?: Progress): Promise<string>;
  // A text (a CSV file) as the Base64 of its UTF-8 bytes, as the host takes files.
  encode(text: string): Promise<string>;
  // The document as text for the host's XLSX writer.
  text(document: DocumentSource, progress?: Progress): Promise<WorkbookText>;
  // A .tcalc package of the document, signed through `signing`.
  pack(document: DocumentSource, request: PackageRequest, signing: EvidenceSigning, progress?: Progress, options?: ResultForms): Promise<BuiltPackage & { blob?: Blob }>;
  // Where the last export ran: in the worker, or on the page when no worker could start.
  lastRunner(): 'worker' | 'page' | null;
}

type Reply =
  | { id: number; type: 'progress'; stage: ExportStage }
  | { id: number; type: 'part'; field: string; text: string }
  | SigningQuestion
  | { id: number; type: 'done'; result: unknown }
  | { id: number; type: 'error'; message: string };

export function createExporter(options: { workerUrl: URL | null; module: () => ExportModule | null }): Exporter {
  let worker: Worker | null = null;
  let broken = false;
  let nextId = 1;
  let last: 'worker' | 'page' | null = null;
  type Answer = (op: SigningQuestion['op'], args: Record<string, unknown>) => Promise<unknown>;
  interface Job {
    resolve(value: unknown): void;
    reject(error: Error): void;
    progress?: Progress;
    sign?: Answer;
    // Long texts of the result, joined from their parts (as ropes, without copying).
    parts?: Record<string, string>;
  }
  const jobs = new Map<number, Job>();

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
      else if (reply.type === 'part') {
        job.parts ??= {};
        job.parts[reply.field] = (job.parts[reply.field] ?? '') + reply.text;
      } else if (reply.type === 'sign') {
        const sign = job.sign;
        const answer = (message: Record<string, unknown>) => worker?.postMessage({ id: reply.id, kind: 'sign-reply', seq: reply.seq, ...message });
        if (!sign) answer({ ok: false, error: 'Signing is not available.' });
        else sign(reply.op, reply.args).then(
          (value) => answer({ ok: true, value }),
          (error: unknown) => answer({ ok: false, error: error instanceof Error ? error.message : String(error) }),
        );
      } else {
        jobs.delete(reply.id);
        if (reply.type === 'done') {
          const result = reply.result;
          job.resolve(job.parts && typeof result === 'object' && result !== null ? { ...result, ...job.parts } : result);
        }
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

  const piecesOf = async (document: DocumentStreamer): Promise<DocumentPiece[]> => {
    const pieces: DocumentPiece[] = [];
    await document((piece) => pieces.push(piece));
    return pieces;
  };
  const textOf = async (document: DocumentSource): Promise<string> =>
    typeof document === 'string' ? document : assemble(await piecesOf(document));
  const recordOf = async (document: DocumentSource): Promise<Record<string, unknown>> => {
    if (typeof document !== 'string') return assembleDocument(await piecesOf(document));
    const parsed: unknown = JSON.parse(document);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) throw new Error('Invalid workbook data.');
    return parsed as Record<string, unknown>;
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

  const post = <T>(message: Record<string, unknown>, document: DocumentSource, progress?: Progress, sign?: Answer): Promise<T> | null => {
    const w = start();
    if (!w) return null;
    const id = nextId++;
    last = 'worker';
    const answer = new Promise<T>((resolve, reject) => {
      jobs.set(id, { resolve: resolve as (v: unknown) => void, reject, ...(progress ? { progress } : {}), ...(sign ? { sign } : {}) });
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
    ods(document, progress, options) {
      const base64 = options?.base64 === true;
      const job =
        post<OdsExport & { base64?: string; blob?: Blob }>({ kind: 'ods', base64, blob: options?.blob === true }, document, progress) ??
        inPage(document, (m, text) => {
          const result = exportOds(m, text, progress);
          return base64 ? { ...result, base64: bytesBase64(result.bytes) } : result;
        });
      return finish(job, progress);
    },
    encode(text) {
      const job = post<{ base64: string }>({ kind: 'encode' }, text);
      return job ? job.then((result) => result.base64) : Promise.resolve(bytesBase64(new TextEncoder().encode(text)));
    },
    text(document, progress) {
      const job = post<WorkbookText>({ kind: 'text' }, document, progress) ?? recordOf(document).then(workbookText);
      return finish(job, progress);
    },
    pack(document, request, signing, progress, options) {
      const job =
        post<BuiltPackage & { blob?: Blob }>({ kind: 'package', request, blob: options?.blob === true }, document, progress, signingResponder(signing)) ??
        recordOf(document).then((record) => {
          last = 'page';
          return buildPackage(record, request, signing);
        });
      return finish(job, progress);
    },
    csv(document, request, progress) {
      const job = post<string>({ kind: 'csv', request }, document, progress) ?? inPage(document, (m, text) => exportCsv(m, text, request));
      return finish(job, progress);
    },
    lastRunner: () => last,
  };
}
