// Writes ZIP archives: local headers, bodies, central directory and end record, no extras.
import { crc32 } from './crc32';
import { MAX_ENTRIES, MAX_ENTRY, MAX_TOTAL } from './zip-limits';
import { normalizeName } from './zip-name';

export interface BuildEntry {
  readonly name: string;
  readonly data?: Uint8Array | string;
  readonly compressedData?: Uint8Array;
  readonly method?: number;
  readonly size?: number;
  readonly crc32?: number;
  readonly store?: boolean;
}

// Compresses a body with raw Deflate; only a build tool outside the editor has one.
export type DeflateRaw = (data: Uint8Array) => Uint8Array;

interface Prepared {
  name: Uint8Array;
  body: Uint8Array;
  method: number;
  crc32: number;
  size: number;
}

const utf8 = new TextEncoder();

function dosStamp(now: Date): { time: number; date: number } {
  const year = Math.max(1980, now.getFullYear());
  return {
    time: (now.getHours() << 11) | (now.getMinutes() << 5) | Math.floor(now.getSeconds() / 2),
    date: ((year - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate(),
  };
}

function prepare(entries: readonly BuildEntry[], deflate: DeflateRaw | null): Prepared[] {
  if (entries.length > MAX_ENTRIES) throw new Error('Package contains too many entries.');
  let total = 0;
  return entries.map((entry) => {
    const name = normalizeName(entry.name);
    // A preserved body is never dropped, whichever writer is asked.
    if (entry.compressedData !== undefined && entry.data === undefined) {
      const method = entry.method ?? 0;
      if (method !== 0 && method !== 8) throw new Error(`Unsupported preserved ZIP compression for ${name}.`);
      const size = entry.size ?? 0;
      total += size;
      if (size > MAX_ENTRY || total > MAX_TOTAL) throw new Error('Package too large.');
      return { name: utf8.encode(name), body: entry.compressedData, method, crc32: (entry.crc32 ?? 0) >>> 0, size };
    }
    const data = typeof entry.data === 'string' ? utf8.encode(entry.data) : (entry.data ?? new Uint8Array(0));
    total += data.length;
    if (data.length > MAX_ENTRY || total > MAX_TOTAL) throw new Error('Package too large.');
    const crc = crc32(data);
    if (deflate !== null && entry.store !== true) {
      const packed = deflate(data);
      if (packed.length < data.length) return { name: utf8.encode(name), body: packed, method: 8, crc32: crc, size: data.length };
    }
    return { name: utf8.encode(name), body: data, method: 0, crc32: crc, size: data.length };
  });
}

function assemble(prepared: Prepared[], now: Date): Uint8Array {
  const { time, date } = dosStamp(now);
  let localSize = 0;
  let directorySize = 0;
  for (const p of prepared) {
    localSize += 30 + p.name.length + p.body.length;
    directorySize += 46 + p.name.length;
  }
  const out = new Uint8Array(localSize + directorySize + 22);
  const view = new DataView(out.buffer);
  const offsets: number[] = [];
  let at = 0;
  for (const p of prepared) {
    offsets.push(at);
    view.setUint32(at, 0x04034b50, true);
    view.setUint16(at + 4, 20, true);
    view.setUint16(at + 6, 0x0800, true);
    view.setUint16(at + 8, p.method, true);
    view.setUint16(at + 10, time, true);
    view.setUint16(at + 12, date, true);
    view.setUint32(at + 14, p.crc32, true);
    view.setUint32(at + 18, p.body.length, true);
    view.setUint32(at + 22, p.size, true);
    view.setUint16(at + 26, p.name.length, true);
    view.setUint16(at + 28, 0, true);
    out.set(p.name, at + 30);
    out.set(p.body, at + 30 + p.name.length);
    at += 30 + p.name.length + p.body.length;
  }
  const directoryOffset = at;
  prepared.forEach((p, i) => {
    view.setUint32(at, 0x02014b50, true);
    view.setUint16(at + 4, 20, true);
    view.setUint16(at + 6, 20, true);
    view.setUint16(at + 8, 0x0800, true);
    view.setUint16(at + 10, p.method, true);
    view.setUint16(at + 12, time, true);
    view.setUint16(at + 14, date, true);
    view.setUint32(at + 16, p.crc32, true);
    view.setUint32(at + 20, p.body.length, true);
    view.setUint32(at + 24, p.size, true);
    view.setUint16(at + 28, p.name.length, true);
    view.setUint32(at + 42, offsets[i] ?? 0, true);
    out.set(p.name, at + 46);
    at += 46 + p.name.length;
  });
  view.setUint32(at, 0x06054b50, true);
  view.setUint16(at + 8, prepared.length, true);
  view.setUint16(at + 10, prepared.length, true);
  view.setUint32(at + 12, directorySize, true);
  view.setUint32(at + 16, directoryOffset, true);
  return out;
}

export function writeZip(
  entries: readonly BuildEntry[],
  options: { deflate: DeflateRaw | null; now?: Date },
): Uint8Array {
  return assemble(prepare(entries, options.deflate), options.now ?? new Date());
}
