// Starts the study server as its own process on a free loopback port and stops it.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const FIXTURE_STUDY_DIR = path.join(PACKAGE_DIR, 'tests', 'fixtures', 'study');

const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});

// A temporary folder removed when the test file's process ends.
export function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}

// A study folder holding the fixture manifest changed by `edit`.
export function studyDirWith(edit) {
  const dir = tempDir('orv-study-');
  const manifest = JSON.parse(fs.readFileSync(path.join(FIXTURE_STUDY_DIR, 'study-manifest.json'), 'utf8'));
  edit(manifest);
  fs.writeFileSync(path.join(dir, 'study-manifest.json'), JSON.stringify(manifest, null, 2));
  fs.copyFileSync(path.join(FIXTURE_STUDY_DIR, 'activity-config.json'), path.join(dir, 'activity-config.json'));
  return dir;
}

export async function startServer(env = {}) {
  const dataDir = env.TAVRO_ORV_DATA_DIR || tempDir('orv-data-');
  const child = spawn(process.execPath, [path.join(PACKAGE_DIR, 'server', 'main.mjs')], {
    env: {
      ...process.env,
      TAVRO_ORV_STUDY_DIR: FIXTURE_STUDY_DIR,
      TAVRO_ORV_PORT: '0',
      TAVRO_ORV_HOST: '127.0.0.1',
      ...env,
      TAVRO_ORV_DATA_DIR: dataDir,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const base = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start:\n${output}`)), 15000);
    const onData = (chunk) => {
      output += chunk;
      const m = /on (https?):\/\/([^\s/]+)\/orv/.exec(output);
      if (m) {
        clearTimeout(timer);
        resolve(`${m[1]}://${m[2]}`);
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`server exited with ${code}:\n${output}`));
    });
  });
  return {
    base,
    dataDir,
    child,
    output: () => output,
    async stop(signal = 'SIGTERM') {
      if (child.exitCode !== null || child.signalCode !== null) return;
      await new Promise((resolve) => {
        child.once('exit', resolve);
        child.kill(signal);
      });
    },
  };
}

// Runs the server to the end (for start-up refusals) and returns its exit code and output.
export function runServerToExit(env) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(PACKAGE_DIR, 'server', 'main.mjs')], {
      env: { ...process.env, TAVRO_ORV_PORT: '0', ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (c) => (output += c));
    child.stderr.on('data', (c) => (output += c));
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, output });
    });
  });
}
