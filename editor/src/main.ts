// Entry point of the editor document. Components publish their services in a fixed order: the
// icons, the shared interface components (texts, accessibility, colours, widget kit, fonts), then
// the calculation core (formula engine, workbook model, calculation engine, the grid's viewport
// reads, the analysis engine, charts), then the packages, and last the editor shell over them.
import { createAnalysisEngineService } from './engine/analysis-engine';
import { createCalculationEngineService } from './engine/calculation-engine';
import { createChartsService } from './engine/charts';
import { createChartRendering } from './charts/embedded-render';
import { hasCoreCommands } from './engine/core-commands';
import { createFormulaEngine } from './engine/formula-engine';
import { findEngineFactory, loadEngine, type EngineModule } from './engine/load-engine';
import { createViewportService } from './engine/viewport';
import { createWorkbookModelService } from './engine/workbook-model';
import { createActivityValidation } from './activity/validation/index';
import { startActivityRuntime } from './activity/runtime/start-runtime';
import { publishPackageServices } from './packages/publish-packages';
import type { ExportModule } from './export/ods-package';
import { detectHost } from './platform/host';
import { installPlatform } from './platform/install-platform';
import { publishService } from './services/publish';
import { START_FAILED, startSheetsApp } from './sheets-app/start';
import { showEngineFailed, showEngineReady } from './ui/engine-status';
import { applyHostMarks } from './ui/host-marks';
import { createIconService } from './ui/icons';
import { publishUiServices } from './ui/publish-ui';
import { createResearchGrader } from './research/grader';
import { startStudy } from './research/study/start-study';

async function start(): Promise<void> {
  const host = detectHost(window);
  applyHostMarks(document, host !== null);
  const icons = publishService('TavroIcons', createIconService(document));
  publishUiServices();
  const status = document.getElementById('engine-status');
  let module: EngineModule | null = null;
  let version = '';
  try {
    const factory = findEngineFactory(globalThis);
    module = await loadEngine(factory, new URL('../engine/', document.baseURI));
    const charts = createChartsService(module);
    publishService('TavroCharts', { ...charts, ...createChartRendering(charts) });
    const engine = publishService('TavroFormulaEngine', createFormulaEngine(module));
    publishService('TavroWorkbookModel', createWorkbookModelService(module));
    publishService('TavroCalculationEngine', createCalculationEngineService(module));
    publishService('TavroViewport', createViewportService(module));
    if (hasCoreCommands(module)) publishService('TavroAnalysisEngine', createAnalysisEngineService(module));
    version = engine.engineVersion();
    if (status) showEngineReady(status, version);
  } catch (error) {
    console.error('Engine start failed:', error);
    if (status) showEngineFailed(status);
    module = null;
  }
  publishPackageServices();
  const exportModule = module;
  installPlatform(window, host, () => (exportModule && hasCoreCommands(exportModule) ? (exportModule as ExportModule) : null));
  if (!module || !hasCoreCommands(module)) {
    if (module && status) showEngineFailed(status);
    return;
  }
  const validation = publishService('TavroActivityValidation', createActivityValidation());
  publishService('TavroResearchGrader', createResearchGrader(validation));
  try {
    await startSheetsApp({ win: window, module, icons, host, version });
    document.documentElement.dataset['shell'] = 'ready';
    await startActivityRuntime(window);
    await startStudy(window);
  } catch (error) {
    console.error('[Tavro Calculate] initialization failed', error);
    if (status) {
      status.textContent = START_FAILED;
      status.dataset['state'] = 'error';
    }
  }
}

void start();
