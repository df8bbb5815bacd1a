// Reads the central directory of a ZIP archive into immutable index entries.
import { MAX_ENTRIES, MAX_ENTRY } from './zip-limits';
import { normalizeName } from './zip-name';

export interface IndexEntry {
  readonly name: string;
  readonly flags: number;
  readonly method: number;
  readonly crc32: number;
  readonly compressedSize: number;
  readonly size: number;
  readonly localOffset: number;
}

export interface ZipIndex {
  readonly bytes: Uint8Array;
  readonly entries: readonly IndexEntry[];
  readonly byName: ReadonlyMap<string, IndexEntry>;
}

const END_SIGNATURE = 0x06054b50;
const DIRECTORY_SIGNATURE = 0x02014b50;
const END_SIZE = 22;
const MAX_COMMENT = 65536;

const utf8 = new TextDecoder('utf-8');

export function toBytes(input: Uint8Array | ArrayBuffer | ArrayBufferView): Uint8Array {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new Error('Invalid ZIP package.');
}

function findEnd(view: DataView): number {
  const last = view.byteLength - END_SIZE;
  const first = Math.max(0, view.byteLength - (MAX_COMMENT + END_SIZE));
  for (let at = last; at >= first; at -= 1) {
    if (view.getUint32(at, true) === END_SIGNATURE) return at;
  }
  throw new Error('Invalid ZIP package.');
}

export function indexZip(input: Uint8Array | ArrayBuffer | ArrayBufferView): ZipIndex {
  const bytes = toBytes(input);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findEnd(view);
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  if (count > MAX_ENTRIES) throw new Error('Package contains too many entries.');
  const entries: IndexEntry[] = [];
  const byName = new Map<string, IndexEntry>();
  for (let i = 0; i < count; i += 1) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== DIRECTORY_SIGNATURE) {
      throw new Error('Damaged ZIP directory.');
    }
    const size = view.getUint32(at + 24, true);
    if (size > MAX_ENTRY) throw new Error('Package entry too large.');
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    if (at + 46 + nameLength > bytes.length) throw new Error('Damaged ZIP directory.');
    const name = normalizeName(utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength)));
    if (byName.has(name)) throw new Error(`Duplicate package entry: ${name}`);
    const entry: IndexEntry = Object.freeze({
      name,
      flags: view.getUint16(at + 8, true),
      method: view.getUint16(at + 10, true),
      crc32: view.getUint32(at + 16, true),
      compressedSize: view.getUint32(at + 20, true),
      size,
      localOffset: view.getUint32(at + 42, true),
    });
    entries.push(entry);
    byName.set(name, entry);
    at += 46 + nameLength + extraLength + commentLength;
  }
  return Object.freeze({ bytes, entries: Object.freeze(entries), byName });
}

// The entry's stored body, after the checks that need no decoding.
export function entryBody(index: ZipIndex, entry: IndexEntry): Uint8Array {
  if (entry.flags & 1) throw new Error('Encrypted packages are unsupported.');
  const { bytes } = index;
  const at = entry.localOffset;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (at + 30 > bytes.length || view.getUint32(at, true) !== 0x04034b50) {
    throw new Error(`Damaged ZIP local header: ${entry.name}`);
  }
  const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
  const end = start + entry.compressedSize;
  if (end > bytes.length) throw new Error(`Truncated ZIP entry: ${entry.name}`);
  return bytes.subarray(start, end);
}
