// A reading session over one archive: lazy, cached decoding and the package-level views.
import {
  parseContentTypes,
  parseOdfManifest,
  parseRelationships,
  relsPartFor,
  type ContentTypes,
  type Relationship,
} from './package-xml';
import { crc32 } from './crc32';
import { decodeBody, decodeBodySync, type InflateRawSync } from './zip-decode';
import { entryBody, indexZip, type IndexEntry, type ZipIndex } from './zip-index';
import { MAX_ENTRY, MAX_TOTAL, MIME, VERSION } from './zip-limits';

export type Wanted = ReadonlySet<string> | readonly string[] | ((name: string) => boolean);

export interface PackageFormat {
  readonly family: '' | 'odf' | 'ooxml';
  readonly format: string;
  readonly mime: string;
}

const ODF_KEYS = ['odt', 'ods', 'odp', 'odg'] as const;
const OOXML_MARKERS = [
  ['word/document.xml', 'docx'],
  ['xl/workbook.xml', 'xlsx'],
  ['ppt/presentation.xml', 'pptx'],
] as const;
const MEDIA_TYPE = /^(image|audio|video)\//i;
const CHECKSUM_MISMATCH = 'Damaged ZIP entry (checksum mismatch): ';

const utf8 = new TextDecoder('utf-8');

// 32-bit FNV-1a over UTF-16 code units.
function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

function lookupName(name: string): string {
  return String(name).replace(/^\/+/, '');
}

function wantedTest(wanted: Wanted): (name: string) => boolean {
  if (typeof wanted === 'function') return wanted;
  const set = new Set(Array.from(wanted as Iterable<string>, lookupName));
  return (name) => set.has(name);
}

export function createSession(input: Uint8Array | ArrayBuffer | ArrayBufferView, inflate: InflateRawSync | null) {
  const index: ZipIndex = indexZip(input);
  const names = index.entries.map((e) => e.name);
  const cache = new Map<string, Uint8Array>();
  const pending = new Map<string, Promise<Uint8Array>>();
  const diagnostics: string[] = [];
  let decoded = 0;

  const find = (name: string): IndexEntry | undefined => index.byName.get(lookupName(name));

  const remember = (entry: IndexEntry, bytes: Uint8Array): Uint8Array => {
    const { name } = entry;
    if (bytes.length > MAX_ENTRY) throw new Error('Package entry too large.');
    // A changed byte anywhere in the body must not be read as if it were the stored content.
    if (crc32(bytes) !== entry.crc32 >>> 0) throw new Error(`${CHECKSUM_MISMATCH}${name}`);
    decoded += bytes.length;
    if (decoded > MAX_TOTAL) throw new Error('Package decoded data exceeds safety limit.');
    cache.set(name, bytes);
    return bytes;
  };

  async function read(name: string): Promise<Uint8Array | undefined> {
    const entry = find(name);
    if (!entry) return undefined;
    const cached = cache.get(entry.name);
    if (cached) return cached;
    let job = pending.get(entry.name);
    if (!job) {
      // Concurrent reads of one entry share a single decode.
      job = (async () => remember(entry, await decodeBody(entryBody(index, entry), entry.method)))();
      pending.set(entry.name, job);
      job.finally(() => pending.delete(entry.name)).catch(() => undefined);
    }
    return job;
  }

  function readSync(name: string): Uint8Array | undefined {
    const entry = find(name);
    if (!entry) return undefined;
    const cached = cache.get(entry.name);
    if (cached) return cached;
    return remember(entry, decodeBodySync(entryBody(index, entry), entry.method, inflate));
  }

  async function text(name: string): Promise<string> {
    const bytes = await read(name);
    return bytes ? utf8.decode(bytes) : '';
  }
  function textSync(name: string): string {
    const bytes = readSync(name);
    return bytes ? utf8.decode(bytes) : '';
  }

  async function readMany(wanted: Wanted): Promise<Map<string, Uint8Array>> {
    const test = wantedTest(wanted);
    const out = new Map<string, Uint8Array>();
    for (const name of names) {
      if (!test(name)) continue;
      const bytes = await read(name);
      if (bytes) out.set(name, bytes);
    }
    return out;
  }
  function readManySync(wanted: Wanted): Map<string, Uint8Array> {
    const test = wantedTest(wanted);
    const out = new Map<string, Uint8Array>();
    for (const name of names) {
      if (!test(name)) continue;
      const bytes = readSync(name);
      if (bytes) out.set(name, bytes);
    }
    return out;
  }

  const detect = (mimetype: string | null): PackageFormat => {
    if (mimetype !== null) {
      const trimmed = mimetype.trim();
      for (const key of ODF_KEYS) {
        if (MIME[key] === trimmed) return Object.freeze({ family: 'odf', format: key, mime: MIME[key] });
      }
    }
    for (const [marker, key] of OOXML_MARKERS) {
      if (index.byName.has(marker)) return Object.freeze({ family: 'ooxml', format: key, mime: MIME[key] });
    }
    return Object.freeze({ family: '', format: '', mime: '' });
  };

  const media = (fmt: PackageFormat, odf: Map<string, string>, types: ContentTypes): string[] => {
    if (fmt.family === 'odf') {
      return names.filter((name) => {
        const top = name.split('/')[0]?.toLowerCase() ?? '';
        const isFolder = name.includes('/') && (top === 'pictures' || top === 'media');
        return isFolder || MEDIA_TYPE.test(odf.get(name) ?? '');
      });
    }
    if (fmt.family === 'ooxml') {
      return names.filter((name) => {
        const ext = name.includes('.') ? (name.split('.').pop() ?? '').toLowerCase() : '';
        const type = types.overrides.get(name) ?? types.defaults.get(ext) ?? '';
        const folders = name.split('/').slice(0, -1);
        return MEDIA_TYPE.test(type) || folders.some((f) => f.toLowerCase() === 'media');
      });
    }
    return [];
  };

  const id = `pkg-${fnv1a(`${index.bytes.length}|${names.join('|')}`).toString(36)}`;
  const sourceDescriptor = Object.freeze({
    id,
    byteLength: index.bytes.length,
    entryCount: names.length,
    entries: Object.freeze(
      index.entries.map((e) =>
        Object.freeze({ name: e.name, size: e.size, compressedSize: e.compressedSize, method: e.method }),
      ),
    ),
  });

  const session = {
    version: VERSION,
    id,
    byteLength: index.bytes.length,
    entryCount: names.length,
    list: (): string[] => [...names],
    has: (name: string): boolean => find(name) !== undefined,
    entry: (name: string): IndexEntry | undefined => {
      const e = find(name);
      return e ? { ...e } : undefined;
    },
    compressedEntry: (name: string) => {
      const e = find(name);
      return e ? { ...e, compressedData: entryBody(index, e) } : undefined;
    },
    read,
    readSync,
    text,
    textSync,
    readMany,
    readManySync,
    format: async (): Promise<PackageFormat> => detect(find('mimetype') ? await text('mimetype') : null),
    formatSync: (): PackageFormat => detect(find('mimetype') ? textSync('mimetype') : null),
    odfManifest: async () => parseOdfManifest(await text('META-INF/manifest.xml')),
    odfManifestSync: () => parseOdfManifest(textSync('META-INF/manifest.xml')),
    contentTypes: async () => parseContentTypes(await text('[Content_Types].xml')),
    contentTypesSync: () => parseContentTypes(textSync('[Content_Types].xml')),
    relationships: async (part = ''): Promise<Relationship[]> =>
      parseRelationships(await text(relsPartFor(part)), lookupName(part)),
    relationshipsSync: (part = ''): Relationship[] => parseRelationships(textSync(relsPartFor(part)), lookupName(part)),
    mediaParts: async (): Promise<string[]> => {
      const fmt = await session.format();
      const odf = fmt.family === 'odf' ? await session.odfManifest() : new Map<string, string>();
      const types = fmt.family === 'ooxml' ? await session.contentTypes() : parseContentTypes('');
      return media(fmt, odf, types);
    },
    mediaPartsSync: (): string[] => {
      const fmt = session.formatSync();
      const odf = fmt.family === 'odf' ? session.odfManifestSync() : new Map<string, string>();
      const types = fmt.family === 'ooxml' ? session.contentTypesSync() : parseContentTypes('');
      return media(fmt, odf, types);
    },
    stats: () => ({
      byteLength: index.bytes.length,
      entryCount: names.length,
      decodedBytes: decoded,
      cachedEntries: cache.size,
      unreadEntries: names.length - cache.size,
    }),
    diagnostics: (): string[] => [...diagnostics],
    sourceDescriptor,
  };
  return Object.freeze(session);
}

export type PackageSession = ReturnType<typeof createSession>;
