// Ribbon behaviour over plain markup: tab lists linked to their panels, groups as toolbars,
// command icons from the table, drop-down triggers, live inputs, font size boxes and the
// overflow menu for groups that do not fit.
import { bindTablistNavigation, bindToolbarNavigation } from '../a11y/roving';
import { ensureId } from '../a11y/popup-trigger';
import { bindContextMenus } from './context-menu';
import { button, dispatchInputAndChange, el, icon } from './dom';
import { closeFloating, isFloatingOpen, openContextMenu, openPopover } from './floating';
import { bindGridGallery, bindOptionList } from './option-list';
import { canonicalGroupKey, FONT_SIZES, RIBBON_COMMANDS } from './ribbon-tables';
import { buildListBox } from './select-picker';

export const UI_VERSION = '1.49.0';

const done = new WeakMap<Element, Set<string>>();
function once(element: Element, job: string): boolean {
  const jobs = done.get(element) ?? new Set<string>();
  done.set(element, jobs);
  if (jobs.has(job)) return false;
  jobs.add(job);
  return true;
}

function visibleTabs(list: Element): HTMLElement[] {
  return [...list.querySelectorAll<HTMLElement>('[data-ribbon-tab]')].filter((tab) => !tab.hidden && !(tab as HTMLButtonElement).disabled);
}

export function activateRibbonTab(root: ParentNode, key: string): boolean {
  const tab = root.querySelector<HTMLElement>(`[data-ribbon-tab="${CSS.escape(key)}"]`);
  if (!tab || tab.hidden) return false;
  const list = tab.closest('.tavro-ribbon-tabs');
  if (!list) return false;
  for (const other of list.querySelectorAll<HTMLElement>('[data-ribbon-tab]')) {
    const active = other === tab;
    other.setAttribute('aria-selected', String(active));
    other.tabIndex = active ? 0 : -1;
    const panelId = other.getAttribute('aria-controls');
    const panel = panelId ? (root instanceof Document ? root : (list.ownerDocument ?? document)).getElementById(panelId) : null;
    if (panel) panel.hidden = !active;
  }
  tab.dispatchEvent(new CustomEvent('tavro-ui-ribbon-tab', { bubbles: true, detail: { key } }));
  return true;
}

export function bindRibbonTabs(scope: ParentNode): number {
  let count = 0;
  for (const list of scope.querySelectorAll<HTMLElement>('.tavro-ribbon-tabs')) {
    const doc = list.ownerDocument;
    const root = list.closest('.tavro-ribbon') ?? doc;
    // Ids are regenerated for every binding, since contextual tabs come and go.
    visibleTabs(list).forEach((tab, position) => {
      const key = tab.dataset['ribbonTab'] ?? String(position);
      const panel = root.querySelector<HTMLElement>(`[data-ribbon-panel="${CSS.escape(key)}"]`);
      tab.id = `tavro-ribbon-tab-${key}-${position}`;
      tab.setAttribute('role', 'tab');
      if (tab instanceof HTMLButtonElement) tab.type = 'button';
      if (panel) {
        panel.id = `tavro-ribbon-panel-${key}-${position}`;
        panel.setAttribute('role', 'tabpanel');
        panel.setAttribute('aria-labelledby', tab.id);
        panel.classList.add('tavro-ribbon-panel');
        tab.setAttribute('aria-controls', panel.id);
      }
    });
    if (!once(list, 'tabs')) continue;
    count += 1;
    bindTablistNavigation(list, {
      selector: '[data-ribbon-tab]',
      activateOnFocus: true,
      onActivate: (tab) => activateRibbonTab(root, tab.dataset['ribbonTab'] ?? ''),
    });
    list.addEventListener('click', (event) => {
      const tab = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>('[data-ribbon-tab]') : null;
      if (tab && list.contains(tab)) activateRibbonTab(root, tab.dataset['ribbonTab'] ?? '');
    });
    const selected = visibleTabs(list).find((tab) => tab.getAttribute('aria-selected') === 'true') ?? visibleTabs(list)[0];
    if (selected) activateRibbonTab(root, selected.dataset['ribbonTab'] ?? '');
  }
  return count;
}

export interface ContextualRibbonOptions {
  root: HTMLElement;
  tabSelector?: string;
  fallbackTab?: string;
  activateTab?: ((key: string) => void) | null;
}

export interface ContextualRibbonController {
  sync(visible: Readonly<Record<string, boolean>>, activate?: string | null): void;
}

export function createContextualRibbonController(options: ContextualRibbonOptions): ContextualRibbonController {
  const selector = options.tabSelector ?? '[data-ribbon-contextual]';
  const fallback = options.fallbackTab ?? 'home';
  const activate = (key: string): void => {
    if (options.activateTab) options.activateTab(key);
    else activateRibbonTab(options.root, key);
  };
  return {
    sync(visible, activateKey) {
      const doc = options.root.ownerDocument;
      let activeHidden = false;
      let focusedHidden = false;
      for (const tab of options.root.querySelectorAll<HTMLElement>(selector)) {
        const key = tab.dataset['ribbonTab'] ?? tab.dataset['ribbonContextual'] ?? '';
        const show = visible[key] === true;
        if (!show && tab.getAttribute('aria-selected') === 'true') activeHidden = true;
        if (!show && doc.activeElement === tab) focusedHidden = true;
        tab.hidden = !show;
      }
      bindRibbonTabs(options.root);
      if (activateKey && visible[activateKey]) activate(activateKey);
      else if (activeHidden) activate(fallback);
      if (focusedHidden) options.root.querySelector<HTMLElement>('[data-ribbon-tab][aria-selected="true"]')?.focus();
    },
  };
}

// Typing in a ribbon field applies at once; the platform's own change for that value is dropped.
export function bindRibbonLiveInputs(scope: ParentNode): number {
  let count = 0;
  for (const input of scope.querySelectorAll<HTMLInputElement>('.tavro-ribbon-panel input')) {
    if (!['text', 'number', 'range', 'search', ''].includes(input.type) || !once(input, 'live')) continue;
    count += 1;
    let sent: string | null = null;
    input.addEventListener('input', () => {
      input.dispatchEvent(new Event('change', { bubbles: true }));
      // Read after the change, which may have settled the value (a clamped font size).
      sent = input.value;
    });
    input.addEventListener(
      'change',
      (event) => {
        if (event.isTrusted && sent !== null && sent === input.value) event.stopImmediatePropagation();
        if (event.isTrusted) sent = null;
      },
      true,
    );
  }
  return count;
}

function commandLabel(element: HTMLElement): string {
  return (element.getAttribute('aria-label') ?? element.title ?? '').trim() || (element.textContent ?? '').trim() || element.dataset['command'] || '';
}

function groupLabel(group: HTMLElement): string {
  return (group.querySelector('.tavro-ribbon-group-label')?.textContent ?? group.getAttribute('aria-label') ?? group.dataset['label'] ?? '').trim();
}

function menuItemsFor(doc: Document, source: ParentNode, depth: number): HTMLElement[] {
  const items: HTMLElement[] = [];
  for (const command of source.querySelectorAll<HTMLElement>('[data-command], [role="menuitem"]')) {
    if (command.closest('.tavro-ribbon-overflow-menu')) continue;
    const item = el(doc, 'div', { className: 'tavro-ui-menu-item', text: commandLabel(command), attrs: { role: 'menuitem', tabindex: -1 } });
    if ((command as HTMLButtonElement).disabled) item.setAttribute('aria-disabled', 'true');
    item.addEventListener('click', (event) => {
      if ((command as HTMLButtonElement).disabled) return;
      const menu = item.closest<HTMLElement>('.tavro-ribbon-overflow-menu');
      if (menu) closeFloating(menu, 'select');
      // The original command runs as if pressed where the menu row was.
      command.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, clientX: event.clientX, clientY: event.clientY }));
    });
    items.push(item);
    const popupId = command.dataset['ribbonMenu'];
    const popup = popupId ? doc.getElementById(popupId) : null;
    if (popup && depth < 3) {
      const sub = menuItemsFor(doc, popup, depth + 1);
      if (sub.length > 0) {
        item.setAttribute('aria-haspopup', 'menu');
        items.push(el(doc, 'div', { className: `tavro-ui-submenu tavro-ui-submenu-${depth + 1}`, attrs: { role: 'group', 'aria-label': commandLabel(command) } }, sub));
      }
    }
  }
  return items;
}

function fitPanel(panel: HTMLElement, more: HTMLElement): void {
  const groups = [...panel.querySelectorAll<HTMLElement>(':scope > .tavro-ribbon-group, :scope .tavro-ribbon-groups > .tavro-ribbon-group')];
  for (const group of groups) {
    group.hidden = group.dataset['ribbonOverflow'] === 'true' ? false : group.hidden;
    delete group.dataset['ribbonOverflow'];
  }
  more.hidden = true;
  if (panel.hidden) return;
  for (let i = groups.length - 1; i >= 0 && panel.scrollWidth > panel.clientWidth + 1; i -= 1) {
    const group = groups[i] as HTMLElement;
    if (group.hidden) continue;
    group.hidden = true;
    group.dataset['ribbonOverflow'] = 'true';
    more.hidden = false;
  }
}

const refits = new WeakMap<HTMLElement, () => void>();

// Fits the panels again after their contents changed size without the panel itself resizing
// (a new language's captions).
export function refitRibbonOverflow(scope: ParentNode): void {
  for (const panel of scope.querySelectorAll<HTMLElement>('.tavro-ribbon-panel')) refits.get(panel)?.();
}

export function setupRibbonOverflow(scope: ParentNode, labels: { more?: string } = {}): number {
  let count = 0;
  for (const panel of scope.querySelectorAll<HTMLElement>('.tavro-ribbon-panel')) {
    // The spreadsheet fits its own ribbon.
    if (panel.hasAttribute('data-ribbon-self-fit') || !once(panel, 'overflow')) continue;
    count += 1;
    const doc = panel.ownerDocument;
    const label = labels.more ?? 'More ribbon commands';
    const more = button(doc, '', 'tavro-ui-icon-button tavro-ribbon-overflow-button', { 'aria-label': label, title: label, 'aria-haspopup': 'menu', 'aria-expanded': 'false' });
    const drawing = icon('ellipsis');
    if (drawing) more.append(drawing);
    else more.textContent = '…';
    more.hidden = true;
    panel.append(more);
    const menu = el(doc, 'div', { className: 'tavro-ui-menu tavro-ribbon-overflow-menu', attrs: { role: 'menu', 'aria-label': label, hidden: true } });
    more.addEventListener('click', () => {
      if (isFloatingOpen(menu)) {
        closeFloating(menu, 'toggle');
        return;
      }
      menu.replaceChildren();
      for (const group of panel.querySelectorAll<HTMLElement>('[data-ribbon-overflow="true"]')) {
        const name = groupLabel(group);
        const items = menuItemsFor(doc, group, 0);
        if (items.length === 0) continue;
        menu.append(el(doc, 'div', { className: 'tavro-ui-menu-group', attrs: { role: 'group', 'aria-label': name } }, [
          el(doc, 'div', { className: 'tavro-ui-menu-group-label', text: name, attrs: { 'aria-hidden': 'true' } }),
          ...items,
        ]));
      }
      const r = more.getBoundingClientRect();
      openContextMenu(menu, { x: r.left, y: r.bottom + 4, focusFirst: true });
      more.setAttribute('aria-expanded', 'true');
    });
    menu.addEventListener('tavro-ui-floating-dismiss', () => more.setAttribute('aria-expanded', 'false'));
    const refit = (): void => fitPanel(panel, more);
    refits.set(panel, refit);
    const win = doc.defaultView;
    if (win && typeof win.ResizeObserver === 'function') new win.ResizeObserver(refit).observe(panel);
    else win?.addEventListener('resize', refit);
    refit();
  }
  return count;
}

function bindFontSizeBox(input: HTMLInputElement): void {
  const doc = input.ownerDocument;
  const min = Number(input.getAttribute('min') ?? '') || 1;
  const max = Number(input.getAttribute('max') ?? '') || 240;
  const step = Number(input.getAttribute('step') ?? '') || 0.5;
  input.type = 'text';
  input.inputMode = 'decimal';
  input.setAttribute('role', 'combobox');
  input.setAttribute('aria-autocomplete', 'none');
  input.setAttribute('aria-expanded', 'false');
  const list = buildListBox(doc, FONT_SIZES.map((size) => ({ value: String(size), label: String(size) })), input.getAttribute('aria-label') ?? 'Font size', 'tavro-ui-font-size-list');
  list.hidden = true;
  input.setAttribute('aria-controls', ensureId(list, 'tavro-ui-font-sizes'));
  const settle = (): void => {
    const value = Number(input.value.replace(',', '.'));
    if (!Number.isFinite(value)) return;
    const rounded = Math.round(Math.min(max, Math.max(min, value)) / step) * step;
    input.value = String(rounded);
  };
  input.addEventListener('change', settle, true);
  const navigation = bindOptionList(list, {
    onActivate: (option) => {
      input.value = option.dataset['value'] ?? input.value;
      closeFloating(list, 'select');
      input.focus();
      dispatchInputAndChange(input);
    },
    onEscape: () => closeFloating(list, 'escape'),
  });
  list.addEventListener('mousedown', (event) => event.preventDefault());
  input.addEventListener('keydown', (event) => {
    if (event.altKey && event.key === 'ArrowDown') {
      event.preventDefault();
      for (const option of navigation.options()) option.setAttribute('aria-selected', String(option.dataset['value'] === input.value));
      openPopover(list, { anchor: input, placement: 'bottom-start' });
      navigation.refresh();
      const chosen = navigation.options().findIndex((o) => o.getAttribute('aria-selected') === 'true');
      navigation.focus(Math.max(0, chosen));
    }
  });
}

export interface HydrateOptions {
  labels?: { more?: string };
}

// Run once when the page is ready and again for every ribbon part added later.
export function hydrate(scope: ParentNode = document, options: HydrateOptions = {}): void {
  const doc = scope instanceof Document ? scope : (scope as Node).ownerDocument ?? document;
  doc.documentElement.dataset['tavroUi'] = UI_VERSION;
  for (const group of scope.querySelectorAll<HTMLElement>('.tavro-ribbon-group')) {
    group.dataset['ribbonGroupKey'] = canonicalGroupKey(group.dataset['ribbonGroup'] ?? null, groupLabel(group));
    if (!once(group, 'toolbar')) continue;
    bindToolbarNavigation(group, { label: groupLabel(group), selector: 'button, input, select, [role="button"]' });
  }
  bindRibbonTabs(scope);
  for (const command of scope.querySelectorAll<HTMLElement>('.tavro-ribbon [data-command], .tavro-ribbon button')) {
    if (command instanceof HTMLButtonElement && !command.getAttribute('type')) command.type = 'button';
    const entry = RIBBON_COMMANDS[command.dataset['command'] ?? ''];
    if (entry && command.dataset['lucide'] !== entry.icon) {
      command.dataset['lucide'] = entry.icon;
      const service = (globalThis as { TavroIcons?: { hydrate(scope: ParentNode): number } }).TavroIcons;
      if (service && command.parentElement) service.hydrate(command.parentElement);
    }
  }
  for (const trigger of scope.querySelectorAll<HTMLElement>('[data-ribbon-menu]')) {
    if (!once(trigger, 'menu')) continue;
    const menu = doc.getElementById(trigger.dataset['ribbonMenu'] ?? '');
    if (!menu) continue;
    trigger.setAttribute('aria-haspopup', 'menu');
    trigger.setAttribute('aria-expanded', 'false');
    trigger.setAttribute('aria-controls', ensureId(menu, 'tavro-ui-menu'));
    if (!menu.hasAttribute('role')) menu.setAttribute('role', 'menu');
    menu.hidden = true;
    const caret = icon('chevron-down', 'tavro-ui-caret') ?? el(doc, 'span', { className: 'tavro-ui-caret', text: '▾', attrs: { 'aria-hidden': 'true' } });
    trigger.append(caret);
    trigger.addEventListener('click', () => {
      if (isFloatingOpen(menu)) {
        closeFloating(menu, 'toggle');
        return;
      }
      for (const other of doc.querySelectorAll<HTMLElement>('[data-ribbon-menu][aria-expanded="true"]')) {
        const open = doc.getElementById(other.dataset['ribbonMenu'] ?? '');
        if (open) closeFloating(open, 'other');
      }
      openPopover(menu, { anchor: trigger, placement: 'bottom-start', gap: 5, margin: 8, focusFirst: true });
    });
  }
  bindContextMenus(scope);
  for (const gallery of scope.querySelectorAll<HTMLElement>('.tavro-shape-gallery')) if (once(gallery, 'gallery')) bindGridGallery(gallery, { columns: 3 });
  for (const input of scope.querySelectorAll<HTMLInputElement>('input[data-ribbon-font-size]')) if (once(input, 'font-size')) bindFontSizeBox(input);
  bindRibbonLiveInputs(scope);
  setupRibbonOverflow(scope, options.labels ?? {});
}
