// @ts-check
// A static file server for the site folder, sending the same security headers as the desktop host.
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

export const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "connect-src 'self'",
  "img-src 'self' data: blob:",
  "font-src 'self' data:",
  "media-src 'self' blob: data:",
  "style-src 'self' 'unsafe-inline'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "object-src 'none'",
  "frame-src 'self' blob:",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

export const START_PAGE = '/editor/index-study.html';

/** @type {Readonly<Record<string, string>>} */
export const MIME_TYPES = Object.freeze({
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
});

/** @param {string} filePath */
export function mimeTypeOf(filePath) {
  return MIME_TYPES[path.extname(filePath).toLowerCase()] ?? 'application/octet-stream';
}

/**
 * Maps a request target to the path segments of a file under the root. Returns a status code
 * when the target is malformed (400) or tries to leave the root (404).
 * @param {string} target the request target as received, e.g. "/editor/app.js?v=1"
 * @returns {{ segments: string[] } | { status: 400 | 404 }}
 */
export function resolveTarget(target) {
  // The target is taken apart by hand: URL parsing would read "//host/x" as another authority.
  const rawPath = target.split(/[?#]/, 1)[0] ?? '';
  if (!rawPath.startsWith('/')) return { status: 400 };
  let decoded;
  try {
    decoded = decodeURIComponent(rawPath);
  } catch {
    return { status: 400 };
  }
  if (decoded.includes('\0')) return { status: 400 };
  if (decoded.includes('\\')) return { status: 404 };
  const segments = decoded.slice(1).split('/');
  // An empty segment inside the path ("//etc", "/a//b") would make path.join drop or absorb parts.
  const inner = segments.slice(0, -1);
  if (inner.some((s) => s === '' || s === '.' || s === '..')) return { status: 404 };
  const last = segments[segments.length - 1];
  if (last === '.' || last === '..') return { status: 404 };
  return { segments: last === '' ? inner : segments };
}

/**
 * @param {http.ServerResponse} res
 * @param {number} status
 * @param {Record<string, string | number>} headers
 */
function writeHead(res, status, headers) {
  res.writeHead(status, {
    'Content-Security-Policy': CONTENT_SECURITY_POLICY,
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-cache',
    ...headers,
  });
}

/**
 * @param {http.ServerResponse} res
 * @param {number} status
 * @param {string} text
 * @param {Record<string, string>} [headers]
 */
function sendText(res, status, text, headers = {}) {
  const body = Buffer.from(`${text}\n`, 'utf8');
  writeHead(res, status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length, ...headers });
  res.end(res.req.method === 'HEAD' ? undefined : body);
}

/**
 * The real path of the folder to serve; a root that does not exist or is no folder is an error
 * now rather than a server that answers 404 to everything.
 * @param {string} root
 */
export function realRoot(root) {
  let real;
  try {
    real = realpathSync(path.resolve(root));
  } catch {
    throw new Error(`the root "${root}" does not exist`);
  }
  if (!statSync(real).isDirectory()) throw new Error(`the root "${root}" is not a folder`);
  return real;
}

/**
 * Whether `real` (a real path) lies inside the real root `base`.
 * @param {string} base
 * @param {string} real
 */
function inside(base, real) {
  const relative = path.relative(base, real);
  return relative !== '' && !relative.startsWith('..') && !path.isAbsolute(relative);
}

/**
 * @param {string} root folder to serve
 * @returns {http.RequestListener}
 */
export function createSiteHandler(root) {
  const base = realRoot(root);
  return async (req, res) => {
    const method = req.method ?? '';
    if (method !== 'GET' && method !== 'HEAD') {
      sendText(res, 405, 'Method Not Allowed', { Allow: 'GET, HEAD' });
      return;
    }
    const target = req.url ?? '';
    const resolved = resolveTarget(target);
    if ('status' in resolved) {
      sendText(res, resolved.status, resolved.status === 400 ? 'Bad Request' : 'Not Found');
      return;
    }
    if (resolved.segments.length === 0) {
      sendText(res, 302, 'Found', { Location: START_PAGE });
      return;
    }
    const filePath = path.join(base, ...resolved.segments);
    const relative = path.relative(base, filePath);
    if (relative === '' || relative.startsWith('..') || path.isAbsolute(relative)) {
      sendText(res, 404, 'Not Found');
      return;
    }
    // Symbolic links are followed to their real path, which must still lie inside the root.
    let real = '';
    let info;
    try {
      real = await realpath(filePath);
      info = inside(base, real) ? await stat(real) : null;
    } catch {
      info = null;
    }
    if (!info || !info.isFile()) {
      sendText(res, 404, 'Not Found');
      return;
    }
    writeHead(res, 200, { 'Content-Type': mimeTypeOf(filePath), 'Content-Length': info.size });
    if (method === 'HEAD') {
      res.end();
      return;
    }
    const stream = createReadStream(real);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  };
}

/** @param {string} root */
export function createSiteServer(root) {
  return http.createServer(createSiteHandler(root));
}
