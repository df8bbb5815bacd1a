// Defined names: Define Name and the Name Manager on the Formulas tab, Go To on the Home tab,
// and names typed into the name box.
import type { Feature, RibbonAction } from '../feature';
import { installNameBox, openDefineName, openGoTo, openNameManager } from './names-ui';

const ACTIONS: readonly RibbonAction[] = [
  {
    id: 'define-name',
    tab: 'formulas',
    group: 'defined-names',
    groupTextKey: 'namedRanges',
    groupFallback: 'Defined Names',
    textKey: 'defineName',
    fallback: 'Define Name',
    icon: 'tag',
    size: 'large',
    run: (app) => void openDefineName(app),
  },
  {
    id: 'name-manager',
    tab: 'formulas',
    group: 'defined-names',
    textKey: 'nameManager',
    fallback: 'Name Manager',
    icon: 'tags',
    size: 'large',
    run: (app) => void openNameManager(app),
  },
  {
    id: 'go-to',
    tab: 'home',
    group: 'editing',
    groupTextKey: 'editing',
    groupFallback: 'Editing',
    textKey: 'goTo',
    fallback: 'Go To',
    icon: 'panel-top',
    shortcut: 'Ctrl+G',
    run: (app) => void openGoTo(app),
  },
];

export const namesFeature: Feature = {
  id: 'names',
  actions: ACTIONS,
  install(app) {
    installNameBox(app);
    app.doc.addEventListener('keydown', (event) => {
      const goTo = ((event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'g') || (event.key === 'F5' && !event.ctrlKey);
      if (!goTo || app.doc.querySelector('[aria-modal="true"]')) return;
      event.preventDefault();
      openGoTo(app);
    });
  },
};
