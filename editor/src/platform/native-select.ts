// Drop-down lists in the desktop window. The webview's own pop-up for a selection list is a
// separate native window that ignores the page's theme, zoom and dialogs, so single-choice
// selections open this list instead: placed by the page, driven by the usual keys, and
// changing the selection with the same input and change events as the native one.
export const POPUP_ID = 'tavro-native-select-popup';
export const OPTION_PREFIX = 'tavro-native-option-';
const TYPEAHEAD_RESET_MS = 650;
const PAGE_STEP = 8;
const GAP = 3;
const MARGIN = 8;
const MIN_HEIGHT = 24;

// Multi-selections and the font list (which has its own picker) keep their native behaviour.
export function takesCustomList(select: HTMLSelectElement): boolean {
  return !select.multiple && select.size <= 1 && select.id !== 'fontFamilySelect' && !select.disabled;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
}

// Where the list goes: at least as wide as the selection (within the window less 16 pixels),
// below it with a small gap, or above when it does not fit below and there is more room above,
// its height limited to the room there; everything in page pixels divided by the zoom.
export function placeList(anchor: Box, natural: { width: number; height: number }, view: { width: number; height: number }, zoom = 1) {
  const minWidth = Math.min(anchor.width, view.width - 16);
  const width = Math.max(minWidth, natural.width);
  const below = view.height - anchor.bottom - GAP - MARGIN;
  const above = anchor.top - GAP - MARGIN;
  const upward = natural.height > below && above > below;
  const maxHeight = Math.max(MIN_HEIGHT, upward ? above : below);
  const height = Math.min(natural.height, maxHeight);
  const top = upward ? anchor.top - GAP - height : anchor.bottom + GAP;
  const left = Math.max(MARGIN, Math.min(anchor.left, view.width - width - MARGIN));
  const z = zoom > 0 ? zoom : 1;
  return { left: left / z, top: top / z, minWidth: minWidth / z, maxHeight: maxHeight / z, upward };
}

// The next row whose text starts with the typed prefix, from `from` onwards and around.
export function prefixMatch(texts: readonly string[], enabled: readonly boolean[], from: number, typed: string): number {
  const wanted = typed.toLocaleLowerCase();
  for (let step = 0; step < texts.length; step += 1) {
    const i = (from + step) % texts.length;
    if (enabled[i] && (texts[i] ?? '').trim().toLocaleLowerCase().startsWith(wanted)) return i;
  }
  return -1;
}

interface OpenList {
  select: HTMLSelectElement;
  popup: HTMLElement;
  rows: Map<number, HTMLElement>;
  active: number;
}

function labelOf(select: HTMLSelectElement): string {
  const own = select.getAttribute('aria-label');
  if (own) return own;
  const label = select.labels?.[0];
  if (!label) return (select.title ?? '').trim();
  // The label's own words, without the texts of the controls inside it.
  const copy = label.cloneNode(true) as HTMLElement;
  for (const control of copy.querySelectorAll('select, option, optgroup')) control.remove();
  return (copy.textContent ?? '').trim();
}

export function installNativeSelects(doc: Document): () => void {
  const win = doc.defaultView;
  if (!win) return () => undefined;
  let open: OpenList | null = null;
  let typed = '';
  let typedAt = 0;

  const zoom = (): number => {
    const value = Number.parseFloat(win.getComputedStyle(doc.documentElement).zoom || '1');
    return Number.isFinite(value) && value > 0 ? value : 1;
  };

  const visibleOptions = (select: HTMLSelectElement): number[] => {
    const out: number[] = [];
    Array.from(select.options).forEach((option, index) => {
      if (!option.hidden && option.style.display !== 'none') out.push(index);
    });
    return out;
  };

  const close = (refocus = false): void => {
    const current = open;
    if (!current) return;
    open = null;
    current.popup.remove();
    current.select.removeAttribute('aria-expanded');
    current.select.removeAttribute('aria-controls');
    current.select.removeAttribute('aria-activedescendant');
    if (refocus) current.select.focus({ preventScroll: true });
  };

  const highlight = (index: number): void => {
    if (!open) return;
    open.rows.get(open.active)?.classList.remove('active');
    const row = open.rows.get(index);
    if (!row) return;
    open.active = index;
    row.classList.add('active');
    open.select.setAttribute('aria-activedescendant', row.id);
    row.scrollIntoView?.({ block: 'nearest' });
  };

  const choose = (index: number): void => {
    if (!open) return;
    const select = open.select;
    const option = select.options[index];
    if (!option || option.disabled) return;
    close(true);
    if (select.selectedIndex === index) return;
    select.selectedIndex = index;
    select.dispatchEvent(new Event('input', { bubbles: true }));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };

  const show = (select: HTMLSelectElement): void => {
    close();
    const popup = doc.createElement('div');
    popup.id = POPUP_ID;
    popup.className = POPUP_ID;
    popup.setAttribute('role', 'listbox');
    const label = labelOf(select);
    if (label) popup.setAttribute('aria-label', label);
    const rows = new Map<number, HTMLElement>();
    let group: HTMLOptGroupElement | null = null;
    for (const index of visibleOptions(select)) {
      const option = select.options[index]!;
      const parent = option.parentElement instanceof HTMLOptGroupElement ? option.parentElement : null;
      if (parent && parent !== group) {
        const heading = doc.createElement('div');
        heading.className = 'tavro-native-select-group';
        heading.setAttribute('role', 'presentation');
        heading.textContent = parent.label;
        popup.append(heading);
      }
      group = parent;
      const row = doc.createElement('div');
      row.id = `${OPTION_PREFIX}${index}`;
      row.className = 'tavro-native-select-option';
      row.setAttribute('role', 'option');
      row.setAttribute('aria-selected', String(index === select.selectedIndex));
      if (option.disabled || parent?.disabled) row.setAttribute('aria-disabled', 'true');
      row.textContent = option.text;
      if (option.style.fontFamily) row.style.fontFamily = option.style.fontFamily;
      row.addEventListener('pointermove', () => {
        if (row.getAttribute('aria-disabled') !== 'true') highlight(index);
      });
      row.addEventListener('click', () => {
        if (row.getAttribute('aria-disabled') !== 'true') choose(index);
      });
      rows.set(index, row);
      popup.append(row);
    }
    // Inside the open modal dialog, so that it shows above the dialog and belongs to it.
    const host = select.closest<HTMLElement>('dialog[open], [aria-modal="true"]') ?? doc.querySelector<HTMLElement>('dialog[open]') ?? doc.body;
    host.append(popup);
    const rect = select.getBoundingClientRect();
    const z = zoom();
    const place = placeList(
      { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width },
      { width: popup.scrollWidth * z, height: popup.scrollHeight * z },
      { width: win.innerWidth, height: win.innerHeight },
      z,
    );
    Object.assign(popup.style, {
      left: `${place.left}px`,
      top: `${place.top}px`,
      minWidth: `${place.minWidth}px`,
      maxHeight: `${place.maxHeight}px`,
    });
    popup.dataset['placement'] = place.upward ? 'above' : 'below';
    select.setAttribute('aria-expanded', 'true');
    select.setAttribute('aria-controls', POPUP_ID);
    open = { select, popup, rows, active: -1 };
    typed = '';
    const start = rows.has(select.selectedIndex) ? select.selectedIndex : [...rows.keys()].find((i) => rows.get(i)?.getAttribute('aria-disabled') !== 'true');
    if (start !== undefined) highlight(start);
  };

  const enabledRows = (): number[] => (open ? [...open.rows.entries()].filter(([, row]) => row.getAttribute('aria-disabled') !== 'true').map(([i]) => i) : []);

  const move = (to: (order: number[], at: number) => number): void => {
    const order = enabledRows();
    if (order.length === 0 || !open) return;
    const at = order.indexOf(open.active);
    const next = order[Math.max(0, Math.min(order.length - 1, to(order, at)))];
    if (next !== undefined) highlight(next);
  };

  const selectOf = (target: EventTarget | null): HTMLSelectElement | null =>
    target instanceof HTMLSelectElement && takesCustomList(target) ? target : null;

  const onMouseDown = (event: MouseEvent): void => {
    if (open && open.popup.contains(event.target as Node)) {
      // The selection keeps the focus while a row is pressed.
      event.preventDefault();
      return;
    }
    const select = selectOf(event.target);
    if (!select || event.button !== 0) {
      close();
      return;
    }
    // The native pop-up would open on this press.
    event.preventDefault();
    const same = open?.select === select;
    close();
    select.focus({ preventScroll: true });
    if (!same) show(select);
  };

  const onKeyDown = (event: KeyboardEvent): void => {
    if (open) {
      const key = event.key;
      const consume = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      if (key === 'Escape' || key === 'F4' || (event.altKey && key === 'ArrowUp')) {
        consume();
        close(true);
      } else if (key === 'Enter' || key === ' ') {
        consume();
        choose(open.active);
      } else if (key === 'Tab') {
        close();
      } else if (key === 'Home' || key === 'End') {
        consume();
        move((order) => (key === 'Home' ? 0 : order.length - 1));
      } else if (key === 'ArrowDown' || key === 'ArrowUp' || key === 'PageDown' || key === 'PageUp') {
        consume();
        const step = (key === 'ArrowDown' ? 1 : key === 'ArrowUp' ? -1 : key === 'PageDown' ? PAGE_STEP : -PAGE_STEP);
        move((_order, at) => (at < 0 ? 0 : at + step));
      } else if (key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
        consume();
        const now = Date.now();
        typed = now - typedAt > TYPEAHEAD_RESET_MS ? key : typed + key;
        typedAt = now;
        const indexes = [...open.rows.keys()];
        const texts = indexes.map((i) => open!.rows.get(i)?.textContent ?? '');
        const enabled = indexes.map((i) => open!.rows.get(i)?.getAttribute('aria-disabled') !== 'true');
        const at = indexes.indexOf(open.active);
        const found = prefixMatch(texts, enabled, typed.length === 1 ? at + 1 : Math.max(at, 0), typed);
        if (found >= 0) highlight(indexes[found]!);
      }
      return;
    }
    const select = selectOf(event.target);
    if (!select) return;
    const opens = event.key === ' ' || event.key === 'Enter' || event.key === 'F4' || (event.altKey && event.key === 'ArrowDown');
    if (!opens) return;
    event.preventDefault();
    event.stopPropagation();
    show(select);
  };

  const onFocusIn = (event: FocusEvent): void => {
    if (open && event.target !== open.select && !open.popup.contains(event.target as Node)) close();
  };
  const onResize = (): void => close();

  doc.addEventListener('mousedown', onMouseDown, true);
  doc.addEventListener('keydown', onKeyDown, true);
  doc.addEventListener('focusin', onFocusIn, true);
  win.addEventListener('resize', onResize);
  return () => {
    close();
    doc.removeEventListener('mousedown', onMouseDown, true);
    doc.removeEventListener('keydown', onKeyDown, true);
    doc.removeEventListener('focusin', onFocusIn, true);
    win.removeEventListener('resize', onResize);
  };
}
