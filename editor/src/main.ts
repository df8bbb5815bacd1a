// Entry point of the editor document: starts the engine module and publishes the formula engine
// and the workbook model, its calculation engine and the grid's viewport reads.
import { createCalculationEngineService } from './engine/calculation-engine';
import { createChartsService } from './engine/charts';
import { createFormulaEngine } from './engine/formula-engine';
import { findEngineFactory, loadEngine } from './engine/load-engine';
import { createViewportService } from './engine/viewport';
import { createWorkbookModelService } from './engine/workbook-model';
import { publishPackageServices } from './packages/publish-packages';
import { detectHost } from './platform/host';
import { publishService } from './services/publish';
import { showEngineFailed, showEngineReady } from './ui/engine-status';
import { applyHostMarks } from './ui/host-marks';

async function start(): Promise<void> {
  applyHostMarks(document, detectHost(window) !== null);
  const status = document.getElementById('engine-status');
  try {
    const factory = findEngineFactory(globalThis);
    const module = await loadEngine(factory, new URL('../engine/', document.baseURI));
    publishService('TavroCharts', createChartsService(module));
    const engine = publishService('TavroFormulaEngine', createFormulaEngine(module));
    publishService('TavroWorkbookModel', createWorkbookModelService(module));
    publishService('TavroCalculationEngine', createCalculationEngineService(module));
    publishService('TavroViewport', createViewportService(module));
    if (status) showEngineReady(status, engine.engineVersion());
  } catch (error) {
    console.error('Engine start failed:', error);
    if (status) showEngineFailed(status);
  }
  publishPackageServices();
}

void start();
