// The built WebAssembly core loaded in Node, so offline regrading computes formula results with
// the same engine the page runs.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';
import { createCalculationEngineService } from '../../../editor/src/engine/calculation-engine';
import { loadEngine, type EngineFactory } from '../../../editor/src/engine/load-engine';
import { createWorkbookModelService } from '../../../editor/src/engine/workbook-model';
import { computeWithEngine, type ComputedWorkbook } from '../../../editor/src/research/grader/engine-values';
import { ToolError } from './tool-files';

export type Compute = (doc: unknown) => ComputedWorkbook;

export async function loadNodeEngine(siteDir: string): Promise<Compute> {
  const dir = path.join(siteDir, 'engine');
  const script = path.join(dir, 'tavro-engine.js');
  const wasm = path.join(dir, 'tavro-engine.wasm');
  if (!existsSync(script) || !existsSync(wasm)) throw new ToolError(`engine_module_missing: ${dir} (build it with scripts/build.sh)`);
  const holder = { exports: {} as unknown };
  vm.compileFunction(readFileSync(script, 'utf8'), ['module', 'exports', 'require', '__filename', '__dirname'], { filename: script })(
    holder, holder.exports, createRequire(script), script, dir);
  const module = await loadEngine(holder.exports as EngineFactory, pathToFileURL(`${dir}/`), { wasmBinary: new Uint8Array(readFileSync(wasm)) });
  const models = createWorkbookModelService(module);
  const calc = createCalculationEngineService(module);
  return (doc) => computeWithEngine(models, calc, doc);
}
