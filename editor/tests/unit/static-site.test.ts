import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { CONTENT_SECURITY_POLICY, START_PAGE, createSiteServer } from '../../tools/static-site.mjs';

interface Reply {
  status: number;
  headers: http.IncomingHttpHeaders;
  body: string;
}

// Raw requests: fetch() would normalise "..", "%2e" and "//" before they reach the server.
function request(port: number, target: string, method = 'GET'): Promise<Reply> {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, method }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (chunk: Buffer) => chunks.push(chunk));
      res.on('end', () =>
        resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }),
      );
    });
    req.on('error', reject);
    req.end();
  });
}

let fixture = '';
let root = '';
let server: http.Server;
let port = 0;

before(async () => {
  fixture = mkdtempSync(path.join(os.tmpdir(), 'tavro-site-'));
  root = path.join(fixture, 'site');
  const files: Record<string, string> = {
    'editor/index-study.html': '<!doctype html><title>t</title>',
    'editor/app.js': 'void 0;',
    'editor/editor.css': 'body{}',
    'editor/data.json': '{}',
    'editor/notes.txt': 'notes',
    'engine/tavro-engine.js': 'var x;',
    'engine/tavro-engine.wasm': '\0asm',
    'engine/blob.bin': 'x',
    'engine/UPPER.WASM': '\0asm',
    'editor/a b.js': 'void 0;',
  };
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), text);
  }
  writeFileSync(path.join(fixture, 'secret.txt'), 'secret');
  writeFileSync(path.join(fixture, 'site-secret.txt'), 'secret');
  // Links inside the root: to a file outside it, to a folder outside it, and to a file inside.
  symlinkSync(path.join(fixture, 'secret.txt'), path.join(root, 'editor', 'outside.txt'));
  symlinkSync(fixture, path.join(root, 'up'));
  symlinkSync(path.join(root, 'editor', 'notes.txt'), path.join(root, 'engine', 'notes-link.txt'));
  server = createSiteServer(root);
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = (server.address() as AddressInfo).port;
});

after(() => {
  server.close();
  rmSync(fixture, { recursive: true, force: true });
});

describe('static site server', () => {
  const types: [string, string][] = [
    ['/editor/index-study.html', 'text/html; charset=utf-8'],
    ['/editor/app.js', 'text/javascript; charset=utf-8'],
    ['/editor/editor.css', 'text/css; charset=utf-8'],
    ['/editor/data.json', 'application/json; charset=utf-8'],
    ['/editor/notes.txt', 'text/plain; charset=utf-8'],
    ['/engine/tavro-engine.wasm', 'application/wasm'],
    ['/engine/UPPER.WASM', 'application/wasm'],
    ['/engine/blob.bin', 'application/octet-stream'],
    ['/editor/a%20b.js', 'text/javascript; charset=utf-8'],
    ['/editor/app.js?v=2#top', 'text/javascript; charset=utf-8'],
  ];
  for (const [target, type] of types) {
    test(`serves ${target} as ${type}`, async () => {
      const reply = await request(port, target);
      assert.equal(reply.status, 200);
      assert.equal(reply.headers['content-type'], type);
    });
  }

  test('sends the file bytes with their length', async () => {
    const reply = await request(port, '/editor/app.js');
    assert.equal(reply.body, 'void 0;');
    assert.equal(reply.headers['content-length'], '7');
  });

  test('answers HEAD with headers only', async () => {
    const reply = await request(port, '/editor/app.js', 'HEAD');
    assert.equal(reply.status, 200);
    assert.equal(reply.headers['content-length'], '7');
    assert.equal(reply.body, '');
  });

  test('redirects / to the editor page', async () => {
    const reply = await request(port, '/');
    assert.equal(reply.status, 302);
    assert.equal(reply.headers['location'], START_PAGE);
  });

  // Every answer, also an error, carries the policy and nosniff.
  const outcomes: [string, string, number][] = [
    ['GET', '/editor/index-study.html', 200],
    ['GET', '/', 302],
    ['GET', '/missing.js', 404],
    ['GET', '/editor', 404],
    ['GET', '/editor/', 404],
    ['GET', '/%E0%A4%A', 400],
    ['POST', '/editor/index-study.html', 405],
    ['PUT', '/editor/app.js', 405],
    ['DELETE', '/editor/app.js', 405],
    ['OPTIONS', '*', 405],
  ];
  for (const [method, target, status] of outcomes) {
    test(`${method} ${target} → ${status} with security headers`, async () => {
      const reply = await request(port, target, method);
      assert.equal(reply.status, status);
      assert.equal(reply.headers['content-security-policy'], CONTENT_SECURITY_POLICY);
      assert.equal(reply.headers['x-content-type-options'], 'nosniff');
      if (status === 405) assert.equal(reply.headers['allow'], 'GET, HEAD');
    });
  }

  const escapes: [string, number][] = [
    ['/../secret.txt', 404],
    ['/editor/../../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/%2E%2E%2Fsecret.txt', 404],
    ['/editor/..%2F..%2Fsecret.txt', 404],
    ['/..', 404],
    ['/../site-secret.txt', 404],
    ['/editor/..%5C..%5Csecret.txt', 404],
    ['/%2Fetc%2Fpasswd', 404],
    ['//etc/passwd', 404],
    ['/editor//app.js', 404],
    ['/./editor/app.js', 404],
    ['/editor/app.js%00.html', 400],
    ['/%00', 400],
    ['/%', 400],
    ['editor/app.js', 400],
    ['http://127.0.0.1/editor/app.js', 400],
    ['/editor/outside.txt', 404],
    ['/up/secret.txt', 404],
  ];
  for (const [target, status] of escapes) {
    test(`refuses ${target} with ${status}`, async () => {
      const reply = await request(port, target);
      assert.equal(reply.status, status);
      assert.doesNotMatch(reply.body, /secret|void 0|root:/);
    });
  }
});

describe('serve.mjs', () => {
  const script = path.join(process.env['TAVRO_EDITOR_DIR'] ?? '', 'tools', 'serve.mjs');

  test('prints the page address for an ephemeral port and serves the site', async () => {
    const child = spawn(process.execPath, [script, '--port', '0', '--root', root], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const url = await new Promise<string>((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (chunk: Buffer) => {
          out += chunk.toString('utf8');
          const line = out.split('\n')[0];
          if (out.includes('\n') && line !== undefined) resolve(line);
        });
        child.on('exit', (code) => reject(new Error(`serve exited with ${code}`)));
      });
      assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/editor\/index-study\.html$/);
      const reply = await fetch(url);
      assert.equal(reply.status, 200);
      assert.equal(reply.headers.get('content-security-policy'), CONTENT_SECURITY_POLICY);
    } finally {
      child.kill();
    }
  });

  test('a link that stays inside the root is served', async () => {
    const reply = await request(port, '/engine/notes-link.txt');
    assert.equal(reply.status, 200);
    assert.equal(reply.body, 'notes');
  });

  for (const missing of ['no-such-folder', 'site/editor/app.js']) {
    test(`refuses to start on the root ${missing}`, async () => {
      const child = spawn(process.execPath, [script, '--port', '0', '--root', path.join(fixture, missing)], {
        stdio: ['ignore', 'ignore', 'pipe'],
      });
      let err = '';
      child.stderr.on('data', (chunk: Buffer) => (err += chunk.toString('utf8')));
      const code = await new Promise<number | null>((resolve) => child.on('exit', resolve));
      assert.equal(code, 2);
      assert.match(err, /serve: the root ".*" (does not exist|is not a folder)/);
    });
  }

  for (const port of ['abc', '-1', '70000', '']) {
    test(`rejects --port ${JSON.stringify(port)}`, async () => {
      const child = spawn(process.execPath, [script, '--port', port, '--root', root], { stdio: 'ignore' });
      const code = await new Promise<number | null>((resolve) => child.on('exit', resolve));
      assert.equal(code, 2);
    });
  }
});
