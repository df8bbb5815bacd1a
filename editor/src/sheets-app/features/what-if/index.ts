// The what-if tools on the Data tab: Goal Seek, Data Table and Solver.
import type { Feature } from '../feature';
import { openDataTableDialog } from './data-table-dialog';
import { openGoalSeekDialog } from './goal-seek-dialog';
import { openSolverDialog } from './solver-dialog';
import './what-if-texts';

export const whatIfFeature: Feature = {
  id: 'what-if',
  actions: [
    { id: 'goal-seek', tab: 'data', group: 'what-if', textKey: 'whatIf.goalSeek', fallback: 'Goal Seek', icon: 'search', run: (app) => openGoalSeekDialog(app) },
    { id: 'data-table', tab: 'data', group: 'what-if', textKey: 'whatIf.dataTable', fallback: 'Data Table', icon: 'table-2', run: (app) => openDataTableDialog(app) },
    { id: 'solver', tab: 'data', group: 'what-if', textKey: 'whatIf.solver', fallback: 'Solver', icon: 'sigma', run: (app) => openSolverDialog(app) },
  ],
};
