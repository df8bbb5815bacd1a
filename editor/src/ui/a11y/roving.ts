// Roving tab index: one item of a group is in the tab order and the arrow keys move among the
// rest. Toolbars and tab lists are roving groups with their roles.
import { isNativelyActivated, isTextEntry, settleTabStop, usableItems } from './keys';

export type Orientation = 'horizontal' | 'vertical' | 'both';

export interface RovingOptions {
  selector?: string;
  orientation?: Orientation;
  loop?: boolean;
  onActivate?: ((item: HTMLElement, event: KeyboardEvent) => void) | null;
  onMove?: ((item: HTMLElement) => void) | null;
}

export interface RovingGroup {
  items(): HTMLElement[];
  refresh(): void;
  focus(index: number): void;
  destroy(): void;
}

const DEFAULT_SELECTOR = 'button, [role="button"], [role="tab"], [role="option"], [role="menuitem"], input, select';

export function bindRovingTabindex(container: HTMLElement, options: RovingOptions = {}): RovingGroup {
  const selector = options.selector ?? DEFAULT_SELECTOR;
  const orientation = options.orientation ?? 'horizontal';
  const loop = options.loop ?? true;
  let current: HTMLElement | null = null;

  const items = (): HTMLElement[] => usableItems(container, selector);
  const settle = (chosen: HTMLElement | null): void => {
    current = settleTabStop(container, selector, chosen);
  };
  const moveTo = (index: number): void => {
    const list = items();
    const item = list[index];
    if (!item) return;
    settle(item);
    item.focus();
    options.onMove?.(item);
  };
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.defaultPrevented || event.altKey || event.metaKey) return;
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    if (!target || !container.contains(target)) return;
    const list = items();
    const index = list.indexOf(target);
    if (index < 0) return;
    const forward = orientation === 'vertical' ? ['ArrowDown'] : orientation === 'horizontal' ? ['ArrowRight'] : ['ArrowRight', 'ArrowDown'];
    const backward = orientation === 'vertical' ? ['ArrowUp'] : orientation === 'horizontal' ? ['ArrowLeft'] : ['ArrowLeft', 'ArrowUp'];
    const inText = isTextEntry(event.target);
    let next = -1;
    if (forward.includes(event.key) && !(inText && event.key === 'ArrowRight')) next = index + 1 < list.length ? index + 1 : loop ? 0 : index;
    else if (backward.includes(event.key) && !(inText && event.key === 'ArrowLeft')) next = index > 0 ? index - 1 : loop ? list.length - 1 : index;
    else if (event.key === 'Home' && !inText) next = 0;
    else if (event.key === 'End' && !inText) next = list.length - 1;
    else if ((event.key === 'Enter' || event.key === ' ') && options.onActivate && !inText) {
      // Buttons activate themselves on both keys; stopping their Enter left them dead.
      if (!isNativelyActivated(target)) {
        event.preventDefault();
        options.onActivate(target, event);
      }
      return;
    }
    if (next < 0) return;
    event.preventDefault();
    moveTo(next);
  };
  const onFocusIn = (event: FocusEvent): void => {
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    if (target && container.contains(target) && target !== current) settle(target);
  };
  container.addEventListener('keydown', onKeyDown);
  container.addEventListener('focusin', onFocusIn);
  settle(null);
  return {
    items,
    refresh: () => settle(current),
    focus: moveTo,
    destroy() {
      container.removeEventListener('keydown', onKeyDown);
      container.removeEventListener('focusin', onFocusIn);
    },
  };
}

export interface ToolbarOptions extends Omit<RovingOptions, 'onActivate'> {
  label?: string;
}

// Buttons activate themselves on Enter and Space; other items are clicked.
function clickItem(item: HTMLElement): void {
  if (!isNativelyActivated(item)) item.click();
}

export function bindToolbarNavigation(container: HTMLElement, options: ToolbarOptions = {}): RovingGroup {
  container.setAttribute('role', 'toolbar');
  if (options.label) container.setAttribute('aria-label', options.label);
  const orientation = options.orientation ?? 'horizontal';
  if (orientation === 'vertical') container.setAttribute('aria-orientation', 'vertical');
  return bindRovingTabindex(container, { ...options, orientation, onActivate: clickItem });
}

export interface TablistOptions extends Omit<RovingOptions, 'onActivate'> {
  activateOnFocus?: boolean;
  onActivate?: ((tab: HTMLElement) => void) | null;
}

export function bindTablistNavigation(container: HTMLElement, options: TablistOptions = {}): RovingGroup {
  container.setAttribute('role', 'tablist');
  const selector = options.selector ?? '[role="tab"]';
  for (const tab of container.querySelectorAll<HTMLElement>(selector)) {
    tab.setAttribute('role', 'tab');
    if (!tab.hasAttribute('aria-selected')) tab.setAttribute('aria-selected', 'false');
  }
  const activate = (tab: HTMLElement): void => {
    if (options.onActivate) options.onActivate(tab);
    else tab.click();
  };
  const group = bindRovingTabindex(container, {
    ...options,
    selector,
    orientation: options.orientation ?? 'horizontal',
    onActivate: (tab) => activate(tab),
    onMove: (tab) => {
      if (options.activateOnFocus ?? true) activate(tab);
    },
  });
  const onCtrlPage = (event: KeyboardEvent): void => {
    if (!event.ctrlKey || (event.key !== 'PageDown' && event.key !== 'PageUp')) return;
    const list = group.items();
    const focused = list.findIndex((tab) => tab === container.ownerDocument.activeElement || tab.getAttribute('aria-selected') === 'true');
    if (list.length === 0) return;
    event.preventDefault();
    const step = event.key === 'PageDown' ? 1 : -1;
    group.focus((Math.max(focused, 0) + step + list.length) % list.length);
  };
  container.addEventListener('keydown', onCtrlPage);
  return {
    ...group,
    destroy() {
      container.removeEventListener('keydown', onCtrlPage);
      group.destroy();
    },
  };
}
