// Conditional formatting in the editor: the Home > Styles menu with the rule kinds, the rule
// dialog and the rules manager. The looks themselves are computed by the core and painted by
// the grid.
import { sheetRefusal } from '../../session/protection';
import type { Feature } from '../feature';
import { openConditionalMenu } from './menu';
import './texts';

export const conditionalFormatsFeature: Feature = {
  id: 'conditional-formats',
  actions: [
    {
      id: 'conditional-formatting',
      tab: 'home',
      group: 'styles',
      textKey: 'cf.ribbon',
      fallback: 'Conditional Formatting',
      icon: 'paint-bucket',
      run: (app, anchor) => openConditionalMenu(app, anchor),
      // Rules format cells: a protected sheet that does not allow formatting offers none.
      enabled: (app) => sheetRefusal(app.session.model, app.session.selection.sheetId, 'formatCells') === null,
    },
  ],
};
