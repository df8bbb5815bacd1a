// A workbook-model service for one test file, over the built module: models made through
// newModel are disposed when the file's tests end.
import { after, before } from 'node:test';
import {
  createWorkbookModelService,
  type WorkbookModel,
  type WorkbookModelService,
} from '../../../src/engine/workbook-model';
import { loadBuiltEngine } from './engine-files';

export interface WorkbookModels {
  service(): WorkbookModelService;
  newModel(data?: unknown): WorkbookModel;
}

export function useWorkbookModels(): WorkbookModels {
  let service: WorkbookModelService | null = null;
  const made: WorkbookModel[] = [];
  before(async () => {
    service = createWorkbookModelService(await loadBuiltEngine());
  });
  after(() => {
    for (const model of made) model.dispose();
  });
  const ready = (): WorkbookModelService => {
    if (!service) throw new Error('the engine module is not loaded yet');
    return service;
  };
  return {
    service: ready,
    newModel(data?: unknown) {
      const model = new (ready().WorkbookModel)(data);
      made.push(model);
      return model;
    },
  };
}
