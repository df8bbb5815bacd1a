// The solver worker: loads its own engine module and runs one solver call over a copy of the
// workbook, so a long search never holds up the page and Stop can end it at once.
import type { SolveArgs } from '../../../engine/commands/analysis-commands';
import type { CoreCommandModule } from '../../../engine/core-commands';
import { findEngineFactory, loadEngine } from '../../../engine/load-engine';

interface WorkerScope {
  location: { href: string };
  importScripts(...urls: string[]): void;
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

export interface SolverJob {
  documentText: string;
  args: SolveArgs;
}

interface ModelHandle {
  load(text: string): string;
  delete(): void;
}

const scope = self as unknown as WorkerScope;
let module: Promise<CoreCommandModule & { WorkbookModelHandle: new () => ModelHandle }> | null = null;

function engine(): NonNullable<typeof module> {
  module ??= (async () => {
    const base = new URL('../engine/', scope.location.href);
    scope.importScripts(new URL('tavro-engine.js', base).href);
    return (await loadEngine(findEngineFactory(globalThis), base)) as unknown as CoreCommandModule & { WorkbookModelHandle: new () => ModelHandle };
  })();
  return module;
}

scope.addEventListener('message', (event: MessageEvent) => {
  const job = event.data as SolverJob;
  void (async () => {
    try {
      const loaded = await engine();
      const model = new loaded.WorkbookModelHandle();
      try {
        const failure = model.load(job.documentText);
        if (failure) throw new Error(failure);
        scope.postMessage({ type: 'done', answer: loaded.runCoreCommand(model, null, 'solveCells', JSON.stringify(job.args)) });
      } finally {
        model.delete();
      }
    } catch (error) {
      scope.postMessage({ type: 'error', message: error instanceof Error ? error.message : String(error) });
    }
  })();
});
