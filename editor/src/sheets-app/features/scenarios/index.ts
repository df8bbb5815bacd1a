// The scenario manager on the Data tab.
import type { Feature } from '../feature';
import { openScenarioDialog } from './scenario-dialog';
import './scenario-texts';

export const scenariosFeature: Feature = {
  id: 'scenarios',
  actions: [
    { id: 'scenario-manager', tab: 'data', group: 'what-if', textKey: 'scenario.manager', fallback: 'Scenario Manager', icon: 'layers-arrow-up', run: (app) => openScenarioDialog(app) },
  ],
};
