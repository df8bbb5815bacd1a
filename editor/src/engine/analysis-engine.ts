// The analysis engine's service: goal seek, the solver and data tables over a workbook model.
// Each is one core call that tries every value on a copy of the model, so no trial crosses
// into this page; the caller writes an accepted answer as its own command.
import { CoreCommandRunner, type CommandAnswer, type CoreCommandModule } from './core-commands';
import type { WorkbookModel } from './workbook-model';
import type { DataTableArgs, GoalSeekArgs, SolveArgs, SolverRelation } from './commands/analysis-commands';

export interface AnalysisEngineService {
  goalSeek(model: WorkbookModel, args: GoalSeekArgs): CommandAnswer<'goalSeekCells'>;
  solve(model: WorkbookModel, args: SolveArgs): CommandAnswer<'solveCells'>;
  dataTable(model: WorkbookModel, args: DataTableArgs): CommandAnswer<'dataTableCells'>;
  constraintViolation(value: number, relation: SolverRelation, rhs: number, tolerance?: number): number;
}

// How far a value is from meeting a constraint; infinite when either side is not a number.
export function constraintViolation(value: number, relation: SolverRelation, rhs: number, tolerance = 1e-7): number {
  if (!Number.isFinite(value) || !Number.isFinite(rhs)) return Infinity;
  if (relation === '<=') return Math.max(0, value - rhs - tolerance);
  if (relation === '>=') return Math.max(0, rhs - value - tolerance);
  return Math.max(0, Math.abs(value - rhs) - tolerance);
}

export function createAnalysisEngineService(module: CoreCommandModule): AnalysisEngineService {
  const runner = (model: WorkbookModel): CoreCommandRunner => new CoreCommandRunner(module, model, null);
  return {
    goalSeek: (model, args) => runner(model).run('goalSeekCells', args),
    solve: (model, args) => runner(model).run('solveCells', args),
    dataTable: (model, args) => runner(model).run('dataTableCells', args),
    constraintViolation,
  };
}
