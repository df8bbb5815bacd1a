// Starts and kills study server processes on fixed loopback ports, for the load run.
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const SERVER_MAIN = path.join(PACKAGE_DIR, 'server', 'main.mjs');

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

export class ServerInstance {
  constructor(port, env) {
    this.port = port;
    this.env = env;
    this.base = `http://127.0.0.1:${port}`;
    this.child = null;
  }

  async start() {
    const child = spawn(process.execPath, [SERVER_MAIN], {
      env: { ...process.env, ...this.env, TAVRO_ORV_PORT: String(this.port), TAVRO_ORV_HOST: '127.0.0.1' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.child = child;
    let output = '';
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`server did not start:\n${output}`)), 20000);
      const onData = (c) => {
        output += c;
        if (/ on https?:\/\//.test(output)) {
          clearTimeout(timer);
          resolve();
        }
      };
      child.stdout.on('data', onData);
      child.stderr.on('data', onData);
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`server exited with ${code}:\n${output}`));
      });
    });
    child.removeAllListeners('exit');
    child.stderr.on('data', (c) => {
      if (process.env.ORV_LOAD_VERBOSE) process.stderr.write(c);
    });
  }

  stop(signal = 'SIGTERM') {
    const child = this.child;
    if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
    return new Promise((resolve) => {
      child.once('exit', () => resolve());
      child.kill(signal);
    });
  }
}
