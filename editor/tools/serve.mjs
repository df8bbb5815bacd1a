#!/usr/bin/env node
// @ts-check
// Serves the built site on 127.0.0.1: node tools/serve.mjs [--port N] [--root DIR]
import { parseArgs } from 'node:util';
import { siteDir } from './paths.mjs';
import { START_PAGE, createSiteServer } from './static-site.mjs';

/**
 * @param {string} message
 * @returns {never}
 */
function fail(message) {
  console.error(`serve: ${message}`);
  process.exit(2);
}

let options;
try {
  ({ values: options } = parseArgs({
    options: {
      port: { type: 'string', default: '0' },
      root: { type: 'string' },
    },
  }));
} catch (error) {
  fail(error instanceof Error ? error.message : String(error));
}

const port = Number(options.port);
if (!/^\d+$/.test(options.port ?? '') || port > 65535) fail(`invalid --port "${options.port}"`);
const root = options.root ?? siteDir();

let server;
try {
  server = createSiteServer(root);
} catch (error) {
  fail(error instanceof Error ? error.message : String(error));
}
server.on('error', (error) => fail(error.message));
server.listen(port, '127.0.0.1', () => {
  const address = server.address();
  if (address === null || typeof address === 'string') return fail('no TCP address');
  console.log(`http://127.0.0.1:${address.port}${START_PAGE}`);
});

for (const signal of /** @type {const} */ (['SIGINT', 'SIGTERM'])) {
  process.on(signal, () => server.close(() => process.exit(0)));
}
