// Turns an entry's stored body into its bytes, enforcing the per-entry ceiling while streaming.
import { MAX_ENTRY } from './zip-limits';

export type InflateRawSync = (body: Uint8Array) => Uint8Array;

const NO_DECODER = 'Compressed ZIP requires DecompressionStream.';
const TOO_LARGE = 'Package entry too large.';

export async function decodeBody(body: Uint8Array, method: number): Promise<Uint8Array> {
  if (method === 0) return body.slice();
  if (method !== 8 || typeof globalThis.DecompressionStream !== 'function') throw new Error(NO_DECODER);
  const stream = new Blob([body as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  const reader = stream.getReader();
  const chunks: Uint8Array[] = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    // Stop early: a small body may expand far beyond what any entry may hold.
    if (length > MAX_ENTRY) {
      await reader.cancel().catch(() => undefined);
      throw new Error(TOO_LARGE);
    }
    chunks.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

export function decodeBodySync(body: Uint8Array, method: number, inflate: InflateRawSync | null): Uint8Array {
  if (method === 0) return body.slice();
  if (method !== 8 || inflate === null) throw new Error(NO_DECODER);
  const out = inflate(body);
  if (out.length > MAX_ENTRY) throw new Error(TOO_LARGE);
  return out;
}
