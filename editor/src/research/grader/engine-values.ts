// Formula results of a stored workbook, computed by the real engine: saved solutions carry no
// results, and result-based partial credit would otherwise always be missed.
import type { CalculationEngineService } from '../../engine/calculation-engine';
import type { WorkbookModelService } from '../../engine/workbook-model';
import type { ComputedValues } from './offline-bridge';

export interface ComputedWorkbook {
  values: ComputedValues;
  dispose(): void;
}

export function computeWithEngine(
  models: Pick<WorkbookModelService, 'WorkbookModel'>,
  calc: Pick<CalculationEngineService, 'CalculationEngine'>,
  doc: unknown,
): ComputedWorkbook {
  const model = new models.WorkbookModel(doc);
  const engine = new calc.CalculationEngine(model);
  const ids = model.sheetIds();
  const cache = new Map<string, unknown>();
  return {
    values(sheetIndex, row, col) {
      const id = ids[sheetIndex];
      if (id === undefined) return '';
      const k = `${sheetIndex}:${row}:${col}`;
      if (!cache.has(k)) cache.set(k, engine.evaluateCell(id, row, col));
      return cache.get(k);
    },
    dispose() {
      engine.dispose();
      model.dispose();
    },
  };
}
