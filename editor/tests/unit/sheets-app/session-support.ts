// Document sessions over the built engine module for one test file; disposed when its tests end.
import { after, before } from 'node:test';
import { createCalculationEngineService, type CalculationEngineService } from '../../../src/engine/calculation-engine';
import { hasCoreCommands, type CoreCommandModule } from '../../../src/engine/core-commands';
import { createWorkbookModelService, type WorkbookModelService } from '../../../src/engine/workbook-model';
import { DocumentSession } from '../../../src/sheets-app/session/session';
import { loadBuiltEngine } from '../support/engine-files';

export interface Sessions {
  newSession(data?: unknown): DocumentSession;
  models(): WorkbookModelService;
}

export function useSessions(): Sessions {
  let module: CoreCommandModule | null = null;
  let models: WorkbookModelService | null = null;
  let engines: CalculationEngineService | null = null;
  const made: DocumentSession[] = [];
  before(async () => {
    const loaded = await loadBuiltEngine();
    if (!hasCoreCommands(loaded)) throw new Error('the engine module has no core commands');
    module = loaded;
    models = createWorkbookModelService(loaded);
    engines = createCalculationEngineService(loaded);
  });
  after(() => {
    for (const session of made) session.dispose();
  });
  return {
    models: () => {
      if (!models) throw new Error('the engine module is not loaded yet');
      return models;
    },
    newSession(data) {
      if (!module || !models || !engines) throw new Error('the engine module is not loaded yet');
      const m = models;
      const e = engines;
      const session = new DocumentSession({
        module,
        createModel: (d) => new m.WorkbookModel(d),
        createEngine: (model) => new e.CalculationEngine(model),
      });
      if (data !== undefined) session.load(data, '');
      made.push(session);
      return session;
    },
  };
}
