// Keyboard behaviour of list boxes and galleries: one option in the tab order, arrows moving by
// one or by a row of `columns`, wrap-around, Home/End, Enter/Space to choose, Escape to the owner,
// and type-ahead on the option labels.
import { usableItems } from '../a11y/keys';

export const TYPEAHEAD_MS = 700;

export interface OptionListOptions {
  selector?: string;
  columns?: number;
  onActivate?: ((option: HTMLElement, event: KeyboardEvent | MouseEvent) => void) | null;
  onEscape?: ((event: KeyboardEvent) => void) | null;
  onMove?: ((option: HTMLElement) => void) | null;
  now?: () => number;
}

export interface OptionList {
  options(): HTMLElement[];
  focus(index: number): void;
  refresh(): void;
  destroy(): void;
}

function labelOf(option: HTMLElement): string {
  return (option.dataset['label'] ?? option.getAttribute('aria-label') ?? option.textContent ?? '').trim().toLocaleLowerCase();
}

// The next option after `from` whose label starts with the typed text, else with its last letter.
export function typeaheadIndex(labels: readonly string[], from: number, typed: string): number {
  const search = (prefix: string, startOffset: number): number => {
    for (let step = startOffset; step < labels.length + startOffset; step += 1) {
      const index = (from + step) % labels.length;
      if ((labels[index] ?? '').startsWith(prefix)) return index;
    }
    return -1;
  };
  // A growing prefix may keep the current option; a fresh letter moves on.
  const whole = search(typed, typed.length > 1 ? 0 : 1);
  if (whole >= 0) return whole;
  return typed.length > 1 ? search(typed.slice(-1), 1) : -1;
}

export function bindOptionList(container: HTMLElement, options: OptionListOptions = {}): OptionList {
  const selector = options.selector ?? '[role="option"]';
  const columns = Math.max(1, Math.floor(options.columns ?? 1));
  const now = options.now ?? (() => Date.now());
  let current: HTMLElement | null = null;
  let typed = '';
  let typedAt = 0;

  const list = (): HTMLElement[] => usableItems(container, selector);
  const settle = (chosen: HTMLElement | null): void => {
    const items = list();
    const keep = chosen && items.includes(chosen) ? chosen : (items.find((o) => o.getAttribute('aria-selected') === 'true') ?? items[0] ?? null);
    current = keep;
    for (const option of container.querySelectorAll<HTMLElement>(selector)) option.tabIndex = option === keep ? 0 : -1;
  };
  const focus = (index: number): void => {
    const option = list()[index];
    if (!option) return;
    settle(option);
    option.focus();
    option.scrollIntoView?.({ block: 'nearest' });
    options.onMove?.(option);
  };
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    const items = list();
    const index = target ? items.indexOf(target) : -1;
    if (event.key === 'Escape') {
      if (options.onEscape) {
        event.preventDefault();
        options.onEscape(event);
      }
      return;
    }
    if (index < 0 || items.length === 0) return;
    const count = items.length;
    const moves: Record<string, number> = { ArrowDown: columns, ArrowUp: -columns, ArrowRight: 1, ArrowLeft: -1 };
    const step = moves[event.key];
    if (step !== undefined) {
      event.preventDefault();
      focus((((index + step) % count) + count) % count);
    } else if (event.key === 'Home' || event.key === 'End') {
      event.preventDefault();
      focus(event.key === 'Home' ? 0 : count - 1);
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      if (target) options.onActivate?.(target, event);
    } else if (event.key.length === 1 && /\S/u.test(event.key)) {
      const time = now();
      typed = time - typedAt <= TYPEAHEAD_MS ? typed + event.key.toLocaleLowerCase() : event.key.toLocaleLowerCase();
      typedAt = time;
      const found = typeaheadIndex(items.map(labelOf), index, typed);
      if (found >= 0) {
        event.preventDefault();
        focus(found);
      }
    }
  };
  const onClick = (event: MouseEvent): void => {
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    if (!target || !container.contains(target) || !list().includes(target)) return;
    settle(target);
    options.onActivate?.(target, event);
  };
  const onFocusIn = (event: FocusEvent): void => {
    const target = event.target instanceof HTMLElement ? event.target.closest<HTMLElement>(selector) : null;
    if (target && container.contains(target) && target !== current) settle(target);
  };
  container.addEventListener('keydown', onKeyDown);
  container.addEventListener('click', onClick);
  container.addEventListener('focusin', onFocusIn);
  settle(null);
  return {
    options: list,
    focus,
    refresh: () => settle(current),
    destroy() {
      container.removeEventListener('keydown', onKeyDown);
      container.removeEventListener('click', onClick);
      container.removeEventListener('focusin', onFocusIn);
    },
  };
}

export function bindGridGallery(container: HTMLElement, options: OptionListOptions = {}): OptionList {
  return bindOptionList(container, { selector: '[role="option"], [role="gridcell"], button', columns: 3, ...options });
}
