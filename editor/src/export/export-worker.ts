// The export worker: loads its own engine module and writes ODS or CSV from a workbook
// document, turns the document into the text the host's XLSX writer reads, and builds .tcalc
// packages, so that neither a large export nor a large save holds up the page.
import { findEngineFactory, loadEngine } from '../engine/load-engine';
import { bytesBase64 } from '../platform/base64-chunks';
import { assembleDocument, type DocumentPiece } from './document-stream';
import { exportCsv, exportOds, type CsvRequest, type ExportModule } from './ods-package';
import { buildPackage, workbookText, type PackageRequest } from './save-jobs';
import { remoteSigning, type SigningAnswer } from './signing-bridge';

interface WorkerScope {
  location: { href: string };
  importScripts(...urls: string[]): void;
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

// A job carries its document as text, or announces it (`documentText` null) and sends it in
// pieces followed by `run`.
export type ExportJob =
  | { id: number; kind: 'ods'; documentText: string | null; base64?: boolean; blob?: boolean }
  | { id: number; kind: 'csv'; documentText: string | null; request: CsvRequest }
  | { id: number; kind: 'text'; documentText: string | null }
  | { id: number; kind: 'encode'; documentText: string | null }
  | { id: number; kind: 'package'; documentText: string | null; request: PackageRequest; blob?: boolean };

type WorkerMessage =
  | ExportJob
  | { id: number; kind: 'piece'; piece: DocumentPiece }
  | { id: number; kind: 'run' }
  | SigningAnswer;

const scope = self as unknown as WorkerScope;
let module: Promise<ExportModule> | null = null;
const waiting = new Map<number, { job: ExportJob; pieces: DocumentPiece[] }>();
const signers = new Map<number, (reply: SigningAnswer) => void>();

// Long texts of a result (Base64 bytes, document text) travel in parts, each taken in by the
// page as its own small message, instead of one copy that holds the page for tens of ms.
const PART = 1 << 20;

function done(id: number, result: Record<string, unknown>, transfer: Transferable[], fields: string[]): void {
  const rest = { ...result };
  for (const field of fields) {
    const text = rest[field];
    if (typeof text !== 'string') continue;
    delete rest[field];
    for (let at = 0; at < text.length; at += PART) scope.postMessage({ id, type: 'part', field, text: text.slice(at, at + PART) });
    if (text.length === 0) scope.postMessage({ id, type: 'part', field, text: '' });
  }
  scope.postMessage({ id, type: 'done', result: rest }, transfer);
}

function engine(): Promise<ExportModule> {
  module ??= (async () => {
    const base = new URL('../engine/', scope.location.href);
    scope.importScripts(new URL('tavro-engine.js', base).href);
    return (await loadEngine(findEngineFactory(globalThis), base)) as ExportModule;
  })();
  return module;
}

type Source = { text: string } | { pieces: DocumentPiece[] };

// A download wants a Blob; made here, it reaches the page by reference instead of being
// copied there.
const blobOf = (wanted: boolean | undefined, bytes: Uint8Array): { blob?: Blob } =>
  wanted ? { blob: new Blob([bytes as BlobPart]) } : {};

const textOf = (source: Source): string => ('text' in source ? source.text : JSON.stringify(assembleDocument(source.pieces)));

function recordOf(source: Source): Record<string, unknown> {
  if ('pieces' in source) return assembleDocument(source.pieces);
  const parsed: unknown = JSON.parse(source.text);
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) throw new Error('Invalid workbook data.');
  return parsed as Record<string, unknown>;
}

async function runJob(job: ExportJob, source: Source): Promise<void> {
  const progress = (stage: string) => scope.postMessage({ id: job.id, type: 'progress', stage });
  if (job.kind === 'encode') {
    // A text file (CSV) as the host takes it: UTF-8 bytes in Base64.
    done(job.id, { base64: bytesBase64(new TextEncoder().encode('text' in source ? source.text : '')) }, [], ['base64']);
  } else if (job.kind === 'text') {
    done(job.id, { ...workbookText(recordOf(source)) }, [], ['text']);
  } else if (job.kind === 'package') {
    progress('write');
    const bridge = remoteSigning(job.id, (question) => scope.postMessage(question));
    signers.set(job.id, bridge.answer);
    try {
      const built = await buildPackage(recordOf(source), job.request, bridge.signing);
      progress('pack');
      done(job.id, { ...built, ...blobOf(job.blob, built.buffer) }, [built.buffer.buffer as ArrayBuffer], ['base64']);
    } finally {
      signers.delete(job.id);
    }
  } else {
    progress('engine');
    const loaded = await engine();
    if (job.kind === 'ods') {
      const result = exportOds(loaded, textOf(source), progress);
      const base64 = job.base64 ? bytesBase64(result.bytes) : undefined;
      done(job.id, { ...result, ...(base64 !== undefined ? { base64 } : {}), ...blobOf(job.blob, result.bytes) }, [result.bytes.buffer as ArrayBuffer], ['base64']);
    } else {
      scope.postMessage({ id: job.id, type: 'done', result: exportCsv(loaded, textOf(source), job.request) });
    }
  }
}

function run(job: ExportJob, source: Source): void {
  runJob(job, source).catch((error: unknown) => {
    scope.postMessage({ id: job.id, type: 'error', message: error instanceof Error ? error.message : String(error) });
  });
}

scope.addEventListener('message', (event: MessageEvent) => {
  const message = event.data as WorkerMessage;
  if (message.kind === 'sign-reply') {
    signers.get(message.id)?.(message);
  } else if (message.kind === 'piece') {
    waiting.get(message.id)?.pieces.push(message.piece);
  } else if (message.kind === 'run') {
    const entry = waiting.get(message.id);
    waiting.delete(message.id);
    if (entry) run(entry.job, { pieces: entry.pieces });
  } else if (message.documentText === null) {
    waiting.set(message.id, { job: message, pieces: [] });
    // The engine loads while the pieces arrive.
    if (message.kind === 'ods' || message.kind === 'csv') void engine().catch(() => undefined);
  } else {
    run(message, { text: message.documentText });
  }
});
