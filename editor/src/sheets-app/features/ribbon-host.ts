// Places the families' ribbon actions in the tab panels of the page's ribbon and keeps their
// enabled and pressed states, recomputed when the selection or the workbook changes (never per
// frame). Groups keep the order in which families list them; each tab's panel fits itself with
// the kit's overflow menu.
import { humanizeKey } from '../../ui/i18n/i18n';
import type { IconService } from '../../ui/icons';
import { closeFloating, isFloatingOpen } from '../../ui/kit/floating';
import { hydrate, refitRibbonOverflow } from '../../ui/kit/ribbon';
import { t } from '../../ui/texts';
import type { Feature, RibbonAction, RibbonMenuItem, SheetsApp } from './feature';

export interface RibbonHost {
  refresh(): void;
  buttons(): ReadonlyMap<string, HTMLButtonElement>;
  // Gives every caption, tooltip and group label the texts of the current language.
  relabel(): void;
}

const GROUP_ORDER: Readonly<Record<string, readonly string[]>> = {
  home: ['clipboard', 'font', 'alignment', 'number', 'styles', 'cells', 'editing'],
  insert: ['tables', 'illustrations', 'charts', 'sparklines', 'codes'],
  pageLayout: ['page-setup', 'print-scale', 'arrange'],
  data: ['sort-filter', 'data-tools', 'what-if', 'outline'],
};

export function groupKey(action: RibbonAction): string {
  return `${action.tab}:${action.group}`;
}

function caption(action: { textKey: string; fallback: string }): string {
  return t(action.textKey, action.fallback);
}

function tooltip(action: RibbonAction): string {
  return action.shortcut ? `${caption(action)} (${action.shortcut})` : caption(action);
}

// Where a tab's groups go: its panel's group row, else the ribbon itself (a page without tabs).
function groupRow(nav: HTMLElement, tab: string): HTMLElement {
  const panel = nav.querySelector<HTMLElement>(`[data-ribbon-panel="${CSS.escape(tab)}"]`);
  return panel?.querySelector<HTMLElement>('.tavro-ribbon-groups') ?? panel ?? nav;
}

function makeGroup(doc: Document, action: RibbonAction): { group: HTMLElement; body: HTMLElement; label: HTMLElement } {
  const group = doc.createElement('div');
  group.className = 'tavro-ribbon-group ribbon-group';
  group.setAttribute('role', 'group');
  group.dataset['ribbonGroup'] = action.group;
  group.dataset['tavroRibbonGroup'] = action.group;
  group.dataset['tavroRibbonTab'] = action.tab;
  const body = doc.createElement('div');
  body.className = 'ribbon-group-body';
  const label = doc.createElement('div');
  label.className = 'tavro-ribbon-group-label';
  group.append(body, label);
  return { group, body, label };
}

interface MenuBinding {
  readonly menu: HTMLElement;
  fill(): void;
}

function buildMenu(app: SheetsApp, action: RibbonAction): MenuBinding {
  const doc = app.doc;
  const menu = doc.createElement('div');
  menu.className = 'tavro-ui-menu ribbon-menu';
  menu.id = `ribbon-menu-${action.id}`;
  menu.setAttribute('role', 'menu');
  menu.hidden = true;
  doc.body.append(menu);
  const fill = (): void => {
    const entries: readonly RibbonMenuItem[] = action.menu?.(app) ?? [];
    menu.replaceChildren();
    for (const entry of entries) {
      const item = doc.createElement('button');
      item.type = 'button';
      item.className = 'tavro-ui-menu-item';
      item.dataset['command'] = entry.id;
      const checked = entry.checked?.(app);
      item.setAttribute('role', checked === undefined ? 'menuitem' : 'menuitemradio');
      if (checked !== undefined) item.setAttribute('aria-checked', String(checked));
      item.tabIndex = menu.childElementCount === 0 ? 0 : -1;
      if (entry.icon) item.dataset['lucide'] = entry.icon;
      const text = doc.createElement('span');
      text.className = 'label';
      text.textContent = caption(entry);
      item.append(text);
      const enabled = entry.enabled ? entry.enabled(app) : true;
      if (!enabled) item.setAttribute('aria-disabled', 'true');
      item.addEventListener('click', () => {
        if (item.getAttribute('aria-disabled') === 'true') return;
        closeFloating(menu, 'select', false);
        entry.run(app);
      });
      menu.append(item);
    }
    const service = (globalThis as { TavroIcons?: IconService }).TavroIcons;
    service?.hydrate(menu);
  };
  return { menu, fill };
}

function actionButton(app: SheetsApp, action: RibbonAction): { element: HTMLElement; button: HTMLButtonElement } {
  const doc = app.doc;
  const button = doc.createElement('button');
  button.type = 'button';
  button.className = `ribbon-button ribbon-${action.size ?? 'small'}`;
  if (action.iconOnly) button.classList.add('ribbon-icon-only');
  button.dataset['tavroAction'] = action.id;
  button.dataset['command'] = action.id;
  if (action.icon) button.dataset['lucide'] = action.icon;
  const label = doc.createElement('span');
  label.className = 'label';
  button.append(label);
  if (action.kind === 'menu' || action.kind === 'split') {
    const binding = buildMenu(app, action);
    if (action.kind === 'menu') {
      button.dataset['ribbonMenu'] = binding.menu.id;
      // Filled before the kit's own handler opens it.
      button.addEventListener('click', () => {
        if (!isFloatingOpen(binding.menu)) binding.fill();
      });
      return { element: button, button };
    }
    const wrap = doc.createElement('span');
    wrap.className = `ribbon-split ribbon-${action.size ?? 'small'}`;
    const arrow = doc.createElement('button');
    arrow.type = 'button';
    arrow.className = 'ribbon-split-arrow';
    arrow.dataset['ribbonMenu'] = binding.menu.id;
    arrow.dataset['splitOf'] = action.id;
    arrow.addEventListener('click', () => {
      if (!isFloatingOpen(binding.menu)) binding.fill();
    });
    button.addEventListener('click', () => action.run(app, button));
    wrap.append(button, arrow);
    return { element: wrap, button };
  }
  button.addEventListener('click', () => {
    // A plain command closes any open ribbon menu.
    for (const open of doc.querySelectorAll<HTMLElement>('.ribbon-menu:not([hidden])')) closeFloating(open, 'other', false);
    action.run(app, button);
  });
  return { element: button, button };
}

export function installRibbonActions(app: SheetsApp, features: readonly Feature[], nav: HTMLElement, icons: IconService): RibbonHost {
  const doc = app.doc;
  const buttons = new Map<string, HTMLButtonElement>();
  const controls = new Map<string, HTMLElement>();
  const groups = new Map<string, { group: HTMLElement; body: HTMLElement; label: HTMLElement; textKey: string; fallback: string }>();
  const actions = features.flatMap((feature) => feature.actions ?? []);
  for (const action of actions) {
    let entry = groups.get(groupKey(action));
    if (!entry) {
      const made = makeGroup(doc, action);
      groupRow(nav, action.tab).append(made.group);
      // A group without a caption of its own is named from its key ('sort-filter' → 'Sort filter').
      entry = { ...made, textKey: action.groupTextKey ?? '', fallback: action.groupFallback ?? humanizeKey(action.group) };
      groups.set(groupKey(action), entry);
    } else if (!entry.textKey && action.groupTextKey) {
      entry.textKey = action.groupTextKey;
      entry.fallback = action.groupFallback ?? entry.fallback;
    }
    let element: HTMLElement;
    if (action.render) {
      element = action.render(app);
      element.dataset['tavroAction'] = action.id;
      controls.set(action.id, element);
    } else {
      const made = actionButton(app, action);
      element = made.element;
      buttons.set(action.id, made.button);
    }
    if (action.breakBefore) {
      // The commands so far become the first row, the rest the second.
      const first = doc.createElement('div');
      first.className = 'ribbon-row';
      first.append(...entry.body.childNodes);
      const second = doc.createElement('div');
      second.className = 'ribbon-row';
      entry.body.classList.add('ribbon-rows');
      entry.body.append(first, second);
    }
    (entry.body.classList.contains('ribbon-rows') ? (entry.body.lastElementChild as HTMLElement) : entry.body).append(element);
  }
  // A tab's groups stand in the order people look for them, whichever family registered first.
  for (const [tab, order] of Object.entries(GROUP_ORDER)) {
    const row = groupRow(nav, tab as RibbonAction['tab']);
    const made = [...groups.entries()].filter(([key]) => key.startsWith(`${tab}:`));
    const rank = (key: string): number => {
      const i = order.indexOf(key.slice(tab.length + 1));
      return i < 0 ? order.length : i;
    };
    made.sort((a, b) => rank(a[0]) - rank(b[0]));
    for (const [, entry] of made) row.append(entry.group);
  }
  const relabel = (): void => {
    for (const entry of groups.values()) {
      const text = entry.textKey ? t(entry.textKey, entry.fallback) : entry.fallback;
      entry.label.textContent = text;
      entry.group.setAttribute('aria-label', text);
    }
    for (const action of actions) {
      const button = buttons.get(action.id);
      if (!button) continue;
      const label = button.querySelector('.label');
      if (label) label.textContent = action.iconOnly ? '' : caption(action);
      button.title = tooltip(action);
      // The caption names the command; the key combination is announced on its own.
      button.setAttribute('aria-label', caption(action));
      if (action.shortcut) button.setAttribute('aria-keyshortcuts', action.shortcut.replace('Ctrl', 'Control'));
      const arrow = button.parentElement?.querySelector<HTMLElement>('.ribbon-split-arrow');
      if (arrow) arrow.setAttribute('aria-label', `${caption(action)}: ${t('ribbon.moreOptions', 'More options')}`);
    }
  };
  relabel();
  icons.hydrate(nav);
  const refresh = (): void => {
    for (const action of actions) {
      try {
        const control = controls.get(action.id);
        if (control) {
          action.sync?.(app, control);
          continue;
        }
        const button = buttons.get(action.id);
        if (!button) continue;
        button.disabled = action.enabled ? !action.enabled(app) : false;
        const arrow = button.parentElement?.querySelector<HTMLButtonElement>('.ribbon-split-arrow');
        if (arrow) arrow.disabled = button.disabled;
        const pressed = action.pressed?.(app);
        if (pressed === undefined) button.removeAttribute('aria-pressed');
        else button.setAttribute('aria-pressed', pressed === 'mixed' ? 'mixed' : String(pressed));
      } catch (error) {
        console.error('[Tavro Calculate] ribbon state failed', action.id, error);
      }
    }
  };
  // The kit gives groups their toolbar roles, tabs their keys and panels their overflow menus.
  const more = (): string => t('ribbon.more', 'More');
  hydrate(nav, { labels: { more: more() } });
  app.session.events.on('selection', refresh);
  app.session.events.on('changed', refresh);
  app.session.events.on('loaded', refresh);
  refresh();
  const host: RibbonHost = {
    refresh,
    buttons: () => buttons,
    relabel() {
      relabel();
      for (const button of nav.querySelectorAll<HTMLElement>('.tavro-ribbon-overflow-button')) {
        button.setAttribute('aria-label', more());
        button.title = more();
      }
      refresh();
      refitRibbonOverflow(nav);
    },
  };
  app.win.addEventListener('tavro:locale-changed', () => host.relabel());
  return host;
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
