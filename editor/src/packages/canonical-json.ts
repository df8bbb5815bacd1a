// JSON forms used for hashing and signing: the canonical text (sorted keys, seal fields left out,
// compact) and the JSON bytes of stored entries (two-space indentation and a final line feed).

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

const LEFT_OUT = new Set(['integrity', 'signature']);

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function canonicalForm(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonicalForm);
  if (isRecord(value)) {
    const out: Record<string, unknown> = {};
    // Default sort compares UTF-16 code units, which is the order wanted here.
    for (const key of Object.keys(value).sort()) {
      if (LEFT_OUT.has(key) || value[key] === undefined) continue;
      out[key] = canonicalForm(value[key]);
    }
    return out;
  }
  return value;
}

export function canonicalText(value: unknown): string {
  return JSON.stringify(canonicalForm(value));
}

const utf8 = new TextEncoder();

export function jsonBytes(value: unknown): Uint8Array {
  return utf8.encode(`${JSON.stringify(value, null, 2)}\n`);
}
