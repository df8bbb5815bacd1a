// The package component: ZIP reading and writing for packages built and read inside the editor.
import {
  parseContentTypes,
  parseOdfManifest,
  parseRelationships,
  relsPartFor,
  resolveTarget,
} from './package-xml';
import { createSession, type PackageSession, type Wanted } from './package-session';
import type { InflateRawSync } from './zip-decode';
import { indexZip } from './zip-index';
import { MAX_ENTRIES, MAX_ENTRY, MAX_TOTAL, MIME, VERSION } from './zip-limits';
import { normalizeName } from './zip-name';
import { writeZip, type BuildEntry, type DeflateRaw } from './zip-writer';

export type { BuildEntry } from './zip-writer';
export type { PackageSession } from './package-session';

type ArchiveInput = Uint8Array | ArrayBuffer | ArrayBufferView;

// A build tool outside the editor may supply raw Deflate; the editor itself has none, so its
// synchronous writers store entries and its synchronous reads refuse Deflate bodies.
export interface SyncCodec {
  readonly deflateRaw?: DeflateRaw;
  readonly inflateRaw?: InflateRawSync;
}

export function createPackageCore(codec: SyncCodec = {}) {
  const deflate = codec.deflateRaw ?? null;
  const inflate = codec.inflateRaw ?? null;

  const open = async (bytes: ArchiveInput): Promise<PackageSession> => createSession(bytes, inflate);
  const openSync = (bytes: ArchiveInput): PackageSession => createSession(bytes, inflate);

  return {
    VERSION,
    MAX_ENTRIES,
    MAX_ENTRY,
    MAX_TOTAL,
    MIME,
    normalizeName,
    indexZip,
    buildStored: (entries: readonly BuildEntry[]) => writeZip(entries, { deflate: null }),
    buildHybrid: (entries: readonly BuildEntry[]) => writeZip(entries, { deflate: null }),
    buildZipSync: (entries: readonly BuildEntry[]) => writeZip(entries, { deflate }),
    buildHybridSync: (entries: readonly BuildEntry[]) => writeZip(entries, { deflate }),
    open,
    openSync,
    readZip: async (bytes: ArchiveInput, wanted: Wanted) => (await open(bytes)).readMany(wanted),
    readZipSync: (bytes: ArchiveInput, wanted: Wanted) => openSync(bytes).readManySync(wanted),
    parseOdfManifest,
    parseRelationships,
    parseContentTypes,
    relsPartFor,
    resolveTarget,
  };
}

export type PackageCore = ReturnType<typeof createPackageCore>;
