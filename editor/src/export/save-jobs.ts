// The heavy steps of a save, run in the export worker (or on the page when no worker starts):
// the workbook document as text for the host's XLSX writer, and the whole .tcalc package —
// content hashing, evidence chain, archive and its Base64 — with only the signing itself
// asked of the page.
import type { EvidenceSigning } from '../packages/evidence-signing';
import { createPackageBrowser, type BuildOptions } from '../packages/native-package';
import { createPackageCore } from '../packages/package-core';
import { bytesBase64 } from '../platform/base64-chunks';
import { xlsxWouldLose } from '../platform/xlsx-limits';

export interface WorkbookText {
  text: string;
  // Whether an XLSX copy would lose something the workbook holds.
  xlsxLoses: boolean;
}

export interface BuiltPackage {
  buffer: Uint8Array;
  base64: string;
  manifest: Record<string, unknown>;
  authorship: unknown;
  verification: unknown;
}

// What the page sends with a package job; `previousBytes` is the package being saved again,
// or `previousBlob` the same as a Blob, which reaches the worker without a copy on the page.
export type PackageRequest = Omit<BuildOptions, 'previousBytes' | 'timestamp'> & { previousBytes: Uint8Array | null; previousBlob?: Blob };

export function workbookText(document: Record<string, unknown>): WorkbookText {
  return { text: JSON.stringify(document), xlsxLoses: xlsxWouldLose(document) };
}

export async function buildPackage(
  document: Record<string, unknown>,
  request: PackageRequest,
  signing: EvidenceSigning,
): Promise<BuiltPackage> {
  const browser = createPackageBrowser(createPackageCore(), signing);
  const { previousBlob, ...options } = request;
  const previousBytes = previousBlob ? new Uint8Array(await previousBlob.arrayBuffer()) : request.previousBytes;
  const built = await browser.build(document, { ...options, previousBytes });
  // The content went in; only what the adapter keeps comes back.
  return {
    buffer: built.buffer,
    base64: bytesBase64(built.buffer),
    manifest: built.manifest,
    authorship: built.authorship,
    verification: built.verification,
  };
}
