// Static files through real HTTP: the allow-list, traversal attempts, links out of the root, the
// data folder and the database, content types and the security headers.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { cleanRequestPath } from '../server/static-files.mjs';
import { startServer, tempDir } from './support/server-process.mjs';

let server;
let site;

// Sends the path byte for byte, without the client's own normalisation.
function rawGet(rawPath) {
  const { hostname, port } = new URL(server.base);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: hostname, port, path: rawPath, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  site = tempDir('orv-site-');
  const outside = tempDir('orv-outside-');
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'outside secret');
  fs.mkdirSync(path.join(site, 'editor', 'nested'), { recursive: true });
  fs.mkdirSync(path.join(site, 'engine'));
  fs.writeFileSync(path.join(site, 'editor', 'index-study.html'), '<!doctype html><title>study</title>');
  fs.writeFileSync(path.join(site, 'editor', 'app.js'), 'console.log(1)');
  fs.writeFileSync(path.join(site, 'editor', 'nested', 'a.css'), 'body{}');
  fs.writeFileSync(path.join(site, 'engine', 'tavro-engine.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(site, 'top-secret.txt'), 'not listed');
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'editor', 'link-out.txt'));
  fs.symlinkSync(outside, path.join(site, 'editor', 'dir-out'));
  fs.symlinkSync(path.join(site, 'editor', 'app.js'), path.join(site, 'editor', 'link-in.js'));
  // A data folder placed, carelessly, where the editor is served from.
  const dataDir = path.join(site, 'editor', 'data');
  server = await startServer({ TAVRO_ORV_SITE_DIR: site, TAVRO_ORV_DATA_DIR: dataDir });
  fs.writeFileSync(path.join(dataDir, 'events.jsonl'), '{}\n');
});
after(() => server.stop());

test('allowed files are served with their types and headers', async () => {
  const cases = [
    ['/', 200, 'text/html; charset=utf-8'],
    ['/editor/index-study.html', 200, 'text/html; charset=utf-8'],
    ['/editor/app.js', 200, 'text/javascript; charset=utf-8'],
    ['/editor/nested/a.css', 200, 'text/css; charset=utf-8'],
    ['/engine/tavro-engine.wasm', 200, 'application/wasm'],
    ['/editor/link-in.js', 200, 'text/javascript; charset=utf-8'],
    ['/research-orv/study-manifest.json', 200, 'application/json; charset=utf-8'],
  ];
  for (const [p, status, type] of cases) {
    const r = await rawGet(p);
    assert.equal(r.status, status, p);
    assert.equal(r.headers['content-type'], type, p);
    assert.equal(r.headers['x-content-type-options'], 'nosniff');
    assert.match(r.headers['content-security-policy'], /script-src 'self' 'wasm-unsafe-eval'/);
    assert.match(r.headers['content-security-policy'], /frame-ancestors 'none'/);
  }
  assert.equal((await rawGet('/research-orv/study-manifest.json')).headers['cache-control'], 'no-store');
  assert.equal((await rawGet('/editor/app.js')).headers['cache-control'], 'public, max-age=300');
});

test('traversal, links out, the data folder and unlisted files answer 404', async () => {
  const refused = [
    '/editor/../top-secret.txt',
    '/editor/%2e%2e/top-secret.txt',
    '/editor/%2E%2E%2Ftop-secret.txt',
    '/editor/..%2ftop-secret.txt',
    '/editor/..%5ctop-secret.txt',
    '/editor/app.js%00.html',
    '/editor/%ZZ',
    '/editor/./app.js/..',
    '/editor/link-out.txt',
    '/editor/dir-out/secret.txt',
    '/editor/data/events.jsonl',
    '/editor/data/orv.sqlite',
    '/editor/nested',
    '/editor/',
    '/top-secret.txt',
    '/research-orv/server/main.mjs',
    '/research-orv/study-lock.json',
    '/research-orv/data/orv.sqlite',
    '/research-orv/media/../study-manifest.json',
    '//etc/passwd',
    '/engine/%252e%252e/top-secret.txt',
  ];
  for (const p of refused) {
    const r = await rawGet(p);
    assert.equal(r.status, 404, p);
    assert.equal(r.body, 'Not found', p);
  }
});

test('request paths are decoded before they are judged', () => {
  const table = [
    ['/editor/app.js', 'editor/app.js'],
    ['/editor//nested///a.css', 'editor/nested/a.css'],
    ['/editor/%61pp.js', 'editor/app.js'],
    ['/editor/%2e%2e/x', null],
    ['/a/%00', null],
    ['/a\\b', null],
    ['/%E0%A4%A', null],
  ];
  for (const [raw, expected] of table) assert.equal(cleanRequestPath(raw), expected, raw);
});
