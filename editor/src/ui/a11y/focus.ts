// Focus helpers: which elements take Tab, and the focus trap of modal layers.

const CANDIDATES = [
  'button',
  'a[href]',
  'input',
  'select',
  'textarea',
  '[tabindex]',
  '[contenteditable=""]',
  '[contenteditable="true"]',
  '[contenteditable="plaintext-only"]',
].join(', ');

export function isHidden(element: Element): boolean {
  if (element.closest('[hidden], [inert]')) return true;
  const html = element as HTMLElement;
  if (typeof html.checkVisibility === 'function') return !html.checkVisibility({ visibilityProperty: true } as CheckVisibilityOptions);
  return html.getClientRects().length === 0;
}

function takesTab(element: HTMLElement): boolean {
  if ((element as HTMLButtonElement).disabled) return false;
  if (element instanceof HTMLInputElement && element.type === 'hidden') return false;
  const index = element.getAttribute('tabindex');
  if (index !== null && Number(index) < 0) return false;
  return !isHidden(element);
}

export function focusableElements(container: ParentNode): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(CANDIDATES)].filter(takesTab);
}

export interface DialogFocusOptions {
  initialFocus?: HTMLElement | (() => HTMLElement | null) | null;
  restoreFocus?: HTMLElement | null;
}

export interface DialogFocus {
  destroy(): void;
}

function nextFrame(win: Window, run: () => void): void {
  if (typeof win.requestAnimationFrame === 'function') win.requestAnimationFrame(run);
  else win.setTimeout(run, 0);
}

// Tab and Shift+Tab wrap inside the container, focus that wanders out (a click on the page
// behind) is brought back, and destroy hands focus back to whoever had it before.
export function bindDialogFocus(container: HTMLElement, options: DialogFocusOptions = {}): DialogFocus {
  const doc = container.ownerDocument;
  const win = doc.defaultView ?? window;
  const previous = options.restoreFocus ?? (doc.activeElement instanceof HTMLElement ? doc.activeElement : null);
  let active = true;
  if (!container.hasAttribute('tabindex')) container.tabIndex = -1;

  const focusFirst = (): void => {
    const chosen = typeof options.initialFocus === 'function' ? options.initialFocus() : options.initialFocus;
    const target = chosen && container.contains(chosen) ? chosen : (focusableElements(container)[0] ?? container);
    target.focus();
  };
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.key !== 'Tab' || event.defaultPrevented) return;
    const items = focusableElements(container);
    const current = doc.activeElement;
    event.preventDefault();
    if (items.length === 0) {
      container.focus();
      return;
    }
    const index = current instanceof HTMLElement ? items.indexOf(current) : -1;
    const step = event.shiftKey ? -1 : 1;
    const next = index < 0 ? (event.shiftKey ? items.length - 1 : 0) : (index + step + items.length) % items.length;
    items[next]?.focus();
  };
  const onFocusIn = (event: FocusEvent): void => {
    const target = event.target;
    if (!active || !(target instanceof Node) || container.contains(target)) return;
    // Another modal layer stacked above, or a picker the dialog opened, keeps its own focus.
    if (target instanceof Element && target.closest('[aria-modal="true"], .tavro-ui-floating')) return;
    focusFirst();
  };
  container.addEventListener('keydown', onKeyDown);
  doc.addEventListener('focusin', onFocusIn);
  nextFrame(win, () => {
    // A field the dialog's owner (or a quick typist) already focused keeps the focus and its text.
    const current = doc.activeElement;
    if (active && !(current instanceof Node && current !== container && container.contains(current))) focusFirst();
  });
  return {
    destroy() {
      if (!active) return;
      active = false;
      container.removeEventListener('keydown', onKeyDown);
      doc.removeEventListener('focusin', onFocusIn);
      if (previous && previous.isConnected) previous.focus();
    },
  };
}
