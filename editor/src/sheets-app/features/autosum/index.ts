// AutoSum on the Home tab and the common functions on the Formulas tab.
import type { Feature, RibbonMenuItem } from '../feature';
import { editableTarget } from '../formatting/index';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { insertFunction } from './autosum';
import { FUNCTION_MENUS } from './function-menus';

// Forgets every calculated value and paints the sheet again; nothing enters the history.
function calculateNow(app: SheetsApp): void {
  app.session.calcEngine.invalidateAll();
  app.grid?.changed(null);
  app.toast(t('workbookCalculated', 'Workbook recalculated.'));
}

const COMMON: readonly RibbonMenuItem[] = ['SUM', 'AVERAGE', 'MIN', 'MAX', 'COUNT'].map((name) => ({
  id: `function-${name.toLowerCase()}`,
  textKey: `function.${name}`,
  fallback: name,
  run: (app) => insertFunction(app, name),
}));

export const autosumFeature: Feature = {
  id: 'autosum',
  actions: [
    {
      id: 'autosum',
      tab: 'home',
      group: 'editing',
      groupTextKey: 'editing',
      groupFallback: 'Editing',
      textKey: 'autoSum',
      fallback: 'AutoSum',
      icon: 'sigma',
      kind: 'split',
      menu: () => COMMON,
      shortcut: 'Alt+=',
      run: (app) => insertFunction(app, 'SUM'),
    },
    {
      id: 'autosum-formulas',
      tab: 'formulas',
      group: 'function-library',
      groupTextKey: 'functionLibrary',
      groupFallback: 'Function Library',
      textKey: 'autoSum',
      fallback: 'AutoSum',
      icon: 'sigma',
      size: 'large',
      kind: 'split',
      menu: () => COMMON,
      run: (app) => insertFunction(app, 'SUM'),
    },
    ...FUNCTION_MENUS,
    {
      id: 'calculate-now',
      tab: 'formulas',
      group: 'calculation',
      groupTextKey: 'calculation',
      groupFallback: 'Calculation',
      textKey: 'calculateNow',
      fallback: 'Calculate Now',
      icon: 'calculator',
      size: 'large',
      shortcut: 'F9',
      run: (app) => calculateNow(app),
    },
  ],
  install(app) {
    app.doc.addEventListener('keydown', (event) => {
      if (event.key === 'F9' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
        event.preventDefault();
        calculateNow(app);
      }
    });
    app.doc.addEventListener('keydown', (event) => {
      if (event.altKey && !event.ctrlKey && event.key === '=' && !editableTarget(event.target) && !app.doc.querySelector('[aria-modal="true"]')) {
        event.preventDefault();
        insertFunction(app, 'SUM');
      }
    });
  },
};
