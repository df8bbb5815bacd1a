// Reading capped request bodies and writing JSON answers.
import { Refusal } from './refusal.mjs';

export const API_HEADERS = {
  'Content-Type': 'application/json; charset=utf-8',
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
};

export function sendJson(res, status, value, headers = {}) {
  const body = JSON.stringify(value);
  res.writeHead(status, { ...API_HEADERS, ...headers, 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

// Bodies above one megabyte hold one of a few upload slots while they are read, so a burst of
// large uploads cannot take the server's memory; a request that finds no slot is told to retry.
export class UploadSlots {
  constructor(count) {
    this.free = count;
  }

  tryTake() {
    if (this.free <= 0) return false;
    this.free -= 1;
    return true;
  }

  give() {
    this.free += 1;
  }
}

const LARGE = 1_000_000;

export async function readJsonBody(req, limit, slots) {
  const declared = Number(req.headers['content-length']);
  if (Number.isFinite(declared) && declared > limit) {
    req.resume();
    throw new Refusal('request_too_large');
  }
  const needsSlot = limit > LARGE && !(Number.isFinite(declared) && declared <= LARGE);
  if (needsSlot && !slots.tryTake()) {
    req.resume();
    throw new Refusal('server_busy', 503, { retryAfterSeconds: 2 });
  }
  try {
    const text = await collect(req, limit);
    if (text.trim() === '') return {};
    let value;
    try {
      value = JSON.parse(text);
    } catch (err) {
      throw new Refusal(err.message);
    }
    if (!value || typeof value !== 'object' || Array.isArray(value)) {
      throw new Refusal('invalid_identity');
    }
    return value;
  } finally {
    if (needsSlot) slots.give();
  }
}

function collect(req, limit) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let done = false;
    req.on('data', (chunk) => {
      if (done) return;
      size += chunk.length;
      if (size > limit) {
        done = true;
        chunks.length = 0;
        req.resume();
        reject(new Refusal('request_too_large'));
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (done) return;
      done = true;
      resolve(Buffer.concat(chunks).toString('utf8'));
    });
    req.on('error', (err) => {
      if (done) return;
      done = true;
      reject(err);
    });
    req.on('aborted', () => {
      if (done) return;
      done = true;
      reject(new Error('request aborted'));
    });
  });
}
