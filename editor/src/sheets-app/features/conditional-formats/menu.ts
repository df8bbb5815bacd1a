// The Conditional Formatting menu of the ribbon: preset kinds that open the rule dialog, New
// Rule, clearing the selection's rules and the manager.
import { el } from '../../../ui/kit/dom';
import { closeFloating, openPopover } from '../../../ui/kit/floating';
import { t } from '../../../ui/texts';
import { selectedRanges } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { openRuleDialog } from './rule-dialog';
import { typeName } from './rule-model';
import { openRulesManager } from './rules-manager';

const GROUPS: readonly [string, string, readonly string[]][] = [
  ['cf.menu.highlight', 'Highlight Cells Rules', ['greater', 'less', 'between', 'equal', 'contains', 'blank', 'duplicate', 'formula']],
  ['cf.menu.topBottom', 'Top/Bottom Rules', ['top', 'bottom', 'aboveAverage', 'belowAverage']],
  ['cf.menu.visuals', 'Bars, Scales and Icons', ['dataBar', 'colorScale', 'iconSet']],
];

export function clearSelectionRules(app: SheetsApp): void {
  const selection = app.session.selection;
  app.dispatch({ type: 'clearConditionalRules', sheet: selection.sheetId, ranges: selectedRanges(selection) });
  app.grid?.focus();
}

export function openConditionalMenu(app: SheetsApp, anchor: HTMLElement | null): void {
  const doc = app.doc;
  const menu = el(doc, 'div', { className: 'tavro-ui-floating tavro-ui-menu tavro-rule-menu', attrs: { role: 'menu', 'aria-label': t('cf.ribbon', 'Conditional Formatting') } });
  const item = (label: string, run: () => void, id: string): void => {
    const b = el(doc, 'button', { className: 'tavro-ui-menu-item', text: label, attrs: { type: 'button', role: 'menuitem', tabindex: -1 } });
    b.dataset['cfMenu'] = id;
    b.addEventListener('click', () => {
      closeFloating(menu, 'select');
      run();
    });
    menu.append(b);
  };
  const sheet = (): string => app.session.selection.sheetId;
  for (const [key, fallback, types] of GROUPS) {
    menu.append(el(doc, 'div', { className: 'tavro-ui-menu-group-label', text: t(key, fallback), attrs: { role: 'presentation' } }));
    for (const type of types) item(typeName(type), () => openRuleDialog(app, { sheet: sheet(), rule: null, type }), type);
  }
  menu.append(el(doc, 'div', { className: 'tavro-ui-menu-separator', attrs: { role: 'separator' } }));
  item(t('cf.menu.newRule', 'New Rule…'), () => openRuleDialog(app, { sheet: sheet(), rule: null }), 'new');
  item(t('cf.menu.clear', 'Clear Rules from Selected Cells'), () => clearSelectionRules(app), 'clear');
  item(t('cf.menu.manage', 'Manage Rules…'), () => openRulesManager(app, sheet()), 'manage');
  openPopover(menu, { anchor, focusFirst: true, removeOnClose: true, x: 40, y: 40 });
}
