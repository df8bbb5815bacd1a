// Places the families' ribbon actions in the page and keeps their enabled and pressed states,
// recomputed when the selection or the workbook changes.
import type { IconService } from '../../ui/icons';
import { t } from '../../ui/texts';
import type { Feature, RibbonAction, SheetsApp } from './feature';

export interface RibbonHost {
  refresh(): void;
  buttons(): ReadonlyMap<string, HTMLButtonElement>;
}

export function groupKey(action: RibbonAction): string {
  return `${action.tab}:${action.group}`;
}

export function installRibbonActions(app: SheetsApp, features: readonly Feature[], nav: HTMLElement, icons: IconService): RibbonHost {
  const doc = app.doc;
  const buttons = new Map<string, HTMLButtonElement>();
  const groups = new Map<string, HTMLElement>();
  const actions = features.flatMap((feature) => feature.actions ?? []);
  for (const action of actions) {
    let group = groups.get(groupKey(action));
    if (!group) {
      group = doc.createElement('div');
      group.className = 'ribbon-group';
      group.setAttribute('role', 'group');
      group.dataset['tavroRibbonGroup'] = action.group;
      group.dataset['tavroRibbonTab'] = action.tab;
      group.setAttribute('aria-label', action.group);
      nav.append(group);
      groups.set(groupKey(action), group);
    }
    const button = doc.createElement('button');
    button.type = 'button';
    button.dataset['tavroAction'] = action.id;
    if (action.icon) button.dataset['lucide'] = action.icon;
    const label = doc.createElement('span');
    label.className = 'label';
    label.textContent = t(action.textKey, action.fallback);
    button.append(label);
    button.addEventListener('click', () => action.run(app, button));
    group.append(button);
    buttons.set(action.id, button);
  }
  icons.hydrate(nav);
  const refresh = (): void => {
    for (const action of actions) {
      const button = buttons.get(action.id);
      if (!button) continue;
      try {
        button.disabled = action.enabled ? !action.enabled(app) : false;
        const pressed = action.pressed?.(app);
        if (pressed === undefined) button.removeAttribute('aria-pressed');
        else button.setAttribute('aria-pressed', pressed === 'mixed' ? 'mixed' : String(pressed));
      } catch (error) {
        console.error('[Tavro Calculate] ribbon state failed', action.id, error);
      }
    }
  };
  app.session.events.on('selection', refresh);
  app.session.events.on('changed', refresh);
  app.session.events.on('loaded', refresh);
  refresh();
  return { refresh, buttons: () => buttons };
}

export function installFeatures(app: SheetsApp, features: readonly Feature[]): void {
  for (const feature of features) {
    try {
      feature.install?.(app);
    } catch (error) {
      // One family failing to start must not take the editor with it.
      console.error('[Tavro Calculate] feature failed to start', feature.id, error);
    }
  }
}
