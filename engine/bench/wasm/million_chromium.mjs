// The million workload (1,000,000 values, 1,000,000 formulas =A1*2+1) through the engine module
// in headless Chromium, as the page holds it: the document text is made in the page, loaded
// (model.load) and every formula read as one rectangle (evaluateRange). Prints the best of three
// with the native `tavro-calc eval` on the same document and their ratio.
// Usage: node engine/bench/wasm/million_chromium.mjs   (needs the built site: scripts/build-wasm.sh,
// `npm --prefix editor ci`; TAVRO_CLI names a tavro-calc). Wall-clock: run it on a quiet machine.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { nativeEvalMs, report } from './native_eval.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const { chromium } = createRequire(path.join(root, 'editor/package.json'))('playwright-core');
const site = process.env.TAVRO_SITE_DIR ?? path.join(root, 'build/site');
const ROWS = 1000000;

// The same text as workloads.mjs's millionWorkload written out by the peer script.
function documentText(rows) {
  const parts = ['{"sheets":[{"id":"s1","name":"Sheet1","cells":['];
  for (let r = 0; r < rows; r++) {
    if (r) parts.push(',');
    parts.push(`[${r},0,{"v":${r + 1}}],[${r},1,{"f":"=A${r + 1}*2+1"}]`);
  }
  parts.push(']}]}');
  return parts.join('');
}

const server = spawn(process.execPath, [path.join(root, 'editor/tools/serve.mjs'), '--port', '0', '--root', site], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const url = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (chunk) => {
    out += chunk.toString('utf8');
    if (out.includes('\n')) resolve(out.slice(0, out.indexOf('\n')));
  });
  server.on('exit', (code) => reject(new Error(`serve.mjs exited with ${code}`)));
});
const browser = await chromium.launch({
  executablePath: process.env.TAVRO_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
let wasm;
try {
  const page = await browser.newPage();
  await page.goto(new URL('/engine/tavro-engine.js', url).href);
  await page.addScriptTag({ url: new URL('/engine/tavro-engine.js', url).href });
  wasm = await page.evaluate(
    async (rows) => {
      // documentText, made in the page (a function cannot be handed over).
      const parts = ['{"sheets":[{"id":"s1","name":"Sheet1","cells":['];
      for (let r = 0; r < rows; r++) {
        if (r) parts.push(',');
        parts.push(`[${r},0,{"v":${r + 1}}],[${r},1,{"f":"=A${r + 1}*2+1"}]`);
      }
      parts.push(']}]}');
      const text = parts.join('');
      const module = await globalThis.createTavroEngine({ locateFile: (f) => `/engine/${f}` });
      let best = Infinity;
      for (let i = 0; i < 3; i++) {
        const t0 = performance.now();
        const model = new module.WorkbookModelHandle();
        const failure = model.load(text);
        if (failure) throw new Error(failure);
        const engine = new module.CalculationEngineHandle(model);
        const { kinds, numbers } = engine.evaluateRange('s1', { minRow: 0, maxRow: rows - 1, minCol: 1, maxCol: 1 });
        best = Math.min(best, performance.now() - t0);
        if (kinds.length !== rows || numbers[rows - 1] !== 2 * rows + 1) throw new Error('wrong values');
        engine.delete();
        model.delete();
      }
      return best;
    },
    ROWS,
  );
} finally {
  await browser.close();
  server.kill();
}

report('Chromium (load + evaluateRange)', wasm, nativeEvalMs(documentText(ROWS)));
