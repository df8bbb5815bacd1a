// The native side of the WebAssembly benchmarks: `tavro-calc eval` on a document text, whole
// process, best of three (TAVRO_CLI names the program; otherwise the one built here, if any).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');

// Milliseconds, or undefined when there is no tavro-calc.
export function nativeEvalMs(text) {
  const cli =
    process.env.TAVRO_CLI ??
    [path.join(root, 'build/release/cli/tavro-calc'), path.join(root, 'build/native/cli/tavro-calc')].find(existsSync);
  if (!cli) return undefined;
  const dir = mkdtempSync(path.join(os.tmpdir(), 'tavro-native-'));
  const file = path.join(dir, 'workbook.json');
  writeFileSync(file, text);
  let best = Infinity;
  try {
    for (let i = 0; i < 3; i++) {
      const t0 = performance.now();
      const r = spawnSync(cli, ['eval', file, '--format', 'csv'], { stdio: ['ignore', 'ignore', 'pipe'] });
      if (r.status !== 0) throw new Error(`tavro-calc: ${r.stderr}`);
      best = Math.min(best, performance.now() - t0);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  return best;
}

// The line both benchmarks print.
export function report(label, ms, native) {
  console.log(`1,000,000 values + 1,000,000 formulas: ${label} ${ms.toFixed(0)} ms` +
    (native ? `, native tavro-calc eval (whole process) ${native.toFixed(0)} ms, ratio ${(ms / native).toFixed(2)}` : ''));
}
