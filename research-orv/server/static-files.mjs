// Static files: the editor, the engine, activity content and the few study files participants
// need. The path is decoded and normalised before the allow-list is consulted, and the real
// path (links resolved) must stay inside its root and outside the data folder.
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.htm': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.wav': 'audio/wav',
  '.mp3': 'audio/mpeg',
  '.mp4': 'video/mp4',
  '.webm': 'video/webm',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
};

// The same policy as the desktop window's, plus no framing by other sites.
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
  "frame-ancestors 'none'",
].join('; ');

// Decodes and normalises a request path into a relative "/"-separated path, or null when it is
// malformed or tries to leave the root.
export function cleanRequestPath(rawPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(rawPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  const parts = decoded.split('/').filter((p) => p !== '');
  if (parts.some((p) => p === '.' || p === '..')) return null;
  return parts.join('/');
}

// Which root serves a relative path, or null when the path is not allowed.
export function routeStaticPath(rel) {
  if (rel === '') return { root: 'site', rel: 'editor/index-study.html', research: false };
  if (rel === 'editor/index-study.html') return { root: 'site', rel, research: false };
  for (const prefix of ['editor/', 'engine/', 'activity-content/']) {
    if (rel.startsWith(prefix) && rel.length > prefix.length) return { root: 'site', rel, research: false };
  }
  if (rel === 'research-orv/study-manifest.json' || rel === 'research-orv/activity-config.json') {
    return { root: 'study', rel: rel.slice('research-orv/'.length), research: true };
  }
  if (rel.startsWith('research-orv/media/') && rel.length > 'research-orv/media/'.length) {
    return { root: 'study', rel: rel.slice('research-orv/'.length), research: true };
  }
  return null;
}

function inside(child, parent) {
  const r = path.relative(parent, child);
  return r === '' || (!r.startsWith('..') && !path.isAbsolute(r));
}

export class StaticFiles {
  constructor({ siteDir, studyDir, forbiddenDirs }) {
    this.roots = { site: realOrSelf(siteDir), study: realOrSelf(studyDir) };
    this.forbidden = forbiddenDirs.map(realOrSelf);
  }

  // The absolute file to send, or null for "Not found".
  resolve(rawPath) {
    const rel = cleanRequestPath(rawPath);
    if (rel === null) return null;
    const route = routeStaticPath(rel);
    if (!route) return null;
    const root = this.roots[route.root];
    const candidate = path.resolve(root, route.rel);
    if (!inside(candidate, root)) return null;
    let real;
    try {
      real = fs.realpathSync(candidate);
    } catch {
      return null;
    }
    if (!inside(real, root)) return null;
    if (this.forbidden.some((dir) => inside(real, dir))) return null;
    let stat;
    try {
      stat = fs.statSync(real);
    } catch {
      return null;
    }
    if (!stat.isFile()) return null;
    return { file: real, size: stat.size, research: route.research };
  }

  serve(req, res, rawPath) {
    const found = this.resolve(rawPath);
    const common = {
      'X-Content-Type-Options': 'nosniff',
      'Referrer-Policy': 'no-referrer',
      'Content-Security-Policy': CONTENT_SECURITY_POLICY,
    };
    if (!found) {
      res.writeHead(404, { ...common, 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end('Not found');
      return;
    }
    res.writeHead(200, {
      ...common,
      'Content-Type': TYPES[path.extname(found.file).toLowerCase()] || 'application/octet-stream',
      'Content-Length': found.size,
      'Cache-Control': found.research ? 'no-store' : 'public, max-age=300',
    });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const stream = fs.createReadStream(found.file);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  }
}

function realOrSelf(dir) {
  const abs = path.resolve(dir);
  try {
    return fs.realpathSync(abs);
  } catch {
    return abs;
  }
}
