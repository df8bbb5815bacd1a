// Starts the study server: `node research-orv/server/main.mjs` (or `npm start` in research-orv).
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import { openStore } from '../store/store.mjs';
import { createOrvApp } from './app.mjs';
import { isLoopback, loadManifest, readConfig } from './config.mjs';
import { loadServerGrading } from './server-grading.mjs';
import { startGate } from './start-gate.mjs';

function fail(message) {
  console.error(`[orv] ${message}`);
  process.exit(1);
}

async function main() {
  let config;
  let manifest;
  try {
    config = readConfig();
    manifest = loadManifest(config.studyDir);
  } catch (err) {
    fail(err.message);
  }
  const refusal = startGate({ manifest, studyDir: config.studyDir, appRoot: config.appRoot, siteDir: config.siteDir });
  if (refusal) fail(refusal);

  fs.mkdirSync(config.dataDir, { recursive: true, mode: 0o700 });
  const store = await openStore(config);
  const grade = await loadServerGrading(config.siteDir, manifest);
  const app = createOrvApp({ ...config, manifest, store, grade });

  let server;
  let host = config.host;
  if (config.tlsCert) {
    server = https.createServer(
      { cert: fs.readFileSync(config.tlsCert), key: fs.readFileSync(config.tlsKey) },
      app.handle,
    );
  } else {
    if (!isLoopback(host)) {
      console.error(
        `[orv] no TLS certificate configured (TAVRO_ORV_TLS_CERT, TAVRO_ORV_TLS_KEY): ` +
          `listening on loopback only instead of ${host}`,
      );
      host = '127.0.0.1';
    }
    server = http.createServer(app.handle);
  }
  server.headersTimeout = 20_000;
  server.requestTimeout = 300_000;
  server.keepAliveTimeout = 5_000;

  // A stop lets the requests in flight finish (their answers are promises) before the store closes.
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    const force = setTimeout(() => process.exit(1), 10_000);
    server.close(async () => {
      clearTimeout(force);
      await store.close();
      process.exit(0);
    });
    server.closeIdleConnections();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);

  server.listen(config.port, host, () => {
    const { port } = server.address();
    const scheme = config.tlsCert ? 'https' : 'http';
    console.log(
      `[orv] ${manifest.studyId} ${manifest.protocolVersion} (${manifest.mode}) on ${scheme}://${host}:${port}/orv ` +
        `store ${config.store === 'postgres' ? 'PostgreSQL' : config.databaseFile}`,
    );
  });
}

main().catch((err) => fail(err && err.stack ? err.stack : String(err)));
