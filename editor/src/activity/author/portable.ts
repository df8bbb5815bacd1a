// The portable activity file: one JSON document with every medium embedded as a data URL, and
// its import back into the working copy with the bytes moved into the media store.
import { acceptedDataUrl } from '../runtime/media';
import type { Definition } from '../validation/definition';
import { authorSafeId, normalizeDefinition, record, type Rec } from './model';
import type { MediaStore } from './stores';

// An imported file is refused past this, before it is read.
export const MAX_IMPORT_BYTES = 64 * 1024 * 1024;
// One medium's bytes, embedded or added.
export const MAX_MEDIUM_BYTES = 48 * 1024 * 1024;

export class PortableError extends Error {
  override readonly name = 'PortableError';
}

const MEDIA_MIME = /^(image|audio|video)\/[a-z0-9.+-]+$/i;

export function allowedMime(mime: string): boolean {
  return MEDIA_MIME.test(mime);
}

export function bytesToBase64(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(out);
}

export async function blobToDataUrl(blob: Blob, mime: string): Promise<string> {
  return `data:${mime};base64,${bytesToBase64(new Uint8Array(await blob.arrayBuffer()))}`;
}

// Base64 or percent-encoded data URLs of pictures, sound and video; anything else is refused.
export function decodeDataUrl(url: string): { mime: string; bytes: Uint8Array } | null {
  if (!acceptedDataUrl(url)) return null;
  const comma = url.indexOf(',');
  const head = url.slice(5, comma);
  const mime = (head.split(';')[0] ?? '').toLowerCase();
  const body = url.slice(comma + 1);
  try {
    if (/;base64$/i.test(head)) {
      const binary = atob(body.replace(/\s+/g, ''));
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return { mime, bytes };
    }
    const out: number[] = [];
    for (let i = 0; i < body.length; i++) {
      const ch = body.charCodeAt(i);
      if (body[i] === '%' && /^[0-9a-f]{2}$/i.test(body.slice(i + 1, i + 3))) {
        out.push(parseInt(body.slice(i + 1, i + 3), 16));
        i += 2;
      } else if (ch < 0x80) out.push(ch);
      else out.push(...new TextEncoder().encode(body[i] ?? ''));
    }
    return { mime, bytes: Uint8Array.from(out) };
  } catch {
    return null;
  }
}

// The definition with every medium's bytes embedded; names the media whose bytes are nowhere.
export async function portableDefinition(definition: Definition, store: MediaStore | null): Promise<{ definition: Definition; missing: string[] }> {
  const copy = structuredClone(definition);
  const missing: string[] = [];
  for (const medium of copy['media'] as Rec[]) {
    if (typeof medium['dataUrl'] === 'string' && acceptedDataUrl(medium['dataUrl'])) continue;
    delete medium['dataUrl'];
    let stored = null;
    try {
      stored = store ? await store.get(String(medium['id'])) : null;
    } catch {
      stored = null;
    }
    const mime = stored && allowedMime(stored.mime) ? stored.mime : String(medium['mime'] ?? '');
    if (!stored || !allowedMime(mime)) {
      missing.push(String(medium['name'] ?? medium['id']));
      continue;
    }
    medium['dataUrl'] = await blobToDataUrl(stored.blob, mime);
  }
  return { definition: copy, missing };
}

export function exportFileName(definition: Definition): string {
  return `${authorSafeId(definition['activityId'])}.json`;
}

export function exportText(definition: Definition): string {
  return `${JSON.stringify(definition, null, 2)}\n`;
}

export interface ImportOutcome {
  definition: Definition;
  // Ids whose bytes went into the media store (their data URLs are dropped from the copy).
  stored: string[];
  // Media kept embedded because the store refused them.
  embedded: string[];
  // Media whose embedded content was not an accepted picture, sound or video.
  refused: string[];
}

export function parseImport(textContent: string): unknown {
  if (textContent.length > MAX_IMPORT_BYTES) throw new PortableError('datoteka je prevelika.');
  let parsed: unknown;
  try {
    parsed = JSON.parse(textContent);
  } catch {
    throw new PortableError('datoteka nije ispravan JSON.');
  }
  if (!record(parsed)) throw new PortableError('datoteka ne sadrži activity konfiguraciju.');
  return parsed;
}

export async function importDefinition(raw: unknown, store: MediaStore | null): Promise<ImportOutcome> {
  const definition = normalizeDefinition(raw);
  const outcome: ImportOutcome = { definition, stored: [], embedded: [], refused: [] };
  for (const medium of definition['media'] as Rec[]) {
    const url = medium['dataUrl'];
    if (url === undefined) continue;
    const decoded = typeof url === 'string' ? decodeDataUrl(url) : null;
    if (!decoded || decoded.bytes.length > MAX_MEDIUM_BYTES) {
      delete medium['dataUrl'];
      outcome.refused.push(String(medium['name']));
      continue;
    }
    medium['size'] = decoded.bytes.length;
    if (medium['mime'] === 'application/octet-stream') medium['mime'] = decoded.mime;
    try {
      if (!store) throw new Error('no store');
      await store.put(String(medium['id']), decoded.mime, new Blob([decoded.bytes as BlobPart], { type: decoded.mime }));
      delete medium['dataUrl'];
      outcome.stored.push(String(medium['id']));
    } catch {
      outcome.embedded.push(String(medium['id']));
    }
  }
  return outcome;
}
