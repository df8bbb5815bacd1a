// Floating nodes (popovers and context menus): shown next to an anchor or at a point, kept inside
// the window, closed by Escape or a press outside, with focus handed back on closing.
import { focusableElements } from '../a11y/focus';
import { bindRovingTabindex, type RovingGroup } from '../a11y/roving';
import { requireDocument } from './dom';
import { placeAtPoint, placeBelowOrAbove, placeNextTo, type Point, type Rect } from './placement';

export const FLOATING_DISMISS = 'tavro-ui-floating-dismiss';
export const MENU_DISMISS = 'tavro-ui-menu-dismiss';

export interface PopoverOptions {
  anchor?: HTMLElement | null;
  x?: number;
  y?: number;
  placement?: string;
  gap?: number;
  margin?: number;
  focusFirst?: boolean;
  returnFocus?: boolean;
  removeOnClose?: boolean;
  onClose?: ((reason: string) => void) | null;
}

export interface ContextMenuOptions {
  x: number;
  y: number;
  margin?: number;
  offsetX?: number;
  offsetY?: number;
  focusFirst?: boolean;
  removeOnClose?: boolean;
  returnFocus?: boolean;
  onClose?: ((reason: string) => void) | null;
}

const MENU_ITEMS = '[role="menuitem"], [role="menuitemcheckbox"], [role="menuitemradio"]';

// Menu items that are not buttons are chosen with Enter and Space like a click.
const clickItem = (item: HTMLElement): void => {
  if (!(item instanceof HTMLButtonElement) && item.getAttribute('aria-disabled') !== 'true') item.click();
};

interface OpenState {
  anchor: HTMLElement | null;
  previousFocus: HTMLElement | null;
  removeOnClose: boolean;
  returnFocus: boolean;
  isMenu: boolean;
  roving: RovingGroup | null;
  cleanup: () => void;
  onClose: ((reason: string) => void) | null;
}

const open = new Map<HTMLElement, OpenState>();

function viewportOf(win: Window): { width: number; height: number } {
  const root = win.document.documentElement;
  return { width: root.clientWidth || win.innerWidth, height: root.clientHeight || win.innerHeight };
}

function zoomOf(node: HTMLElement): number {
  const zoom = Number(node.ownerDocument.defaultView?.getComputedStyle(node).getPropertyValue('zoom') || '1');
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

function rectOf(element: Element): Rect {
  const r = element.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
}

// Measured while invisible at the origin, so that its own size decides where it can go.
function measure(node: HTMLElement): { width: number; height: number } {
  node.hidden = false;
  node.style.position = 'fixed';
  node.style.left = '0px';
  node.style.top = '0px';
  node.style.visibility = 'hidden';
  const r = node.getBoundingClientRect();
  return { width: r.width, height: r.height };
}

function show(node: HTMLElement, point: Point): void {
  node.style.left = `${Math.round(point.x)}px`;
  node.style.top = `${Math.round(point.y)}px`;
  node.style.visibility = '';
  node.dataset['open'] = 'true';
}

function attach(doc: Document, node: HTMLElement): void {
  // A ribbon panel clips what overflows it; the page body does not.
  if (!node.isConnected || node.closest('.tavro-ribbon-panel, [role="tabpanel"]')) doc.body.append(node);
  node.classList.add('tavro-ui-floating');
}

function track(node: HTMLElement, state: Omit<OpenState, 'cleanup'>): void {
  const doc = node.ownerDocument;
  const onPointerDown = (event: PointerEvent): void => {
    const target = event.target;
    if (!(target instanceof Node) || node.contains(target)) return;
    if (state.anchor && state.anchor.contains(target)) return;
    closeFloating(node, 'outside');
  };
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.key !== 'Escape') return;
    // Only the newest floating node answers Escape.
    if ([...open.keys()].pop() !== node) return;
    event.preventDefault();
    event.stopPropagation();
    if (state.isMenu) node.dispatchEvent(new CustomEvent(MENU_DISMISS, { bubbles: true }));
    closeFloating(node, 'escape');
  };
  doc.addEventListener('pointerdown', onPointerDown, true);
  doc.addEventListener('keydown', onKeyDown, true);
  open.set(node, {
    ...state,
    cleanup: () => {
      doc.removeEventListener('pointerdown', onPointerDown, true);
      doc.removeEventListener('keydown', onKeyDown, true);
    },
  });
}

// For floating nodes placed by their owner (colour menus): closing, Escape and focus return as usual.
export function trackFloating(node: HTMLElement, anchor: HTMLElement | null, previousFocus: HTMLElement | null, onClose: (reason: string) => void): void {
  track(node, { anchor, previousFocus, removeOnClose: true, returnFocus: true, isMenu: false, roving: null, onClose });
}

export function isFloatingOpen(node: HTMLElement): boolean {
  return open.has(node);
}

export function openPopover(node: HTMLElement, options: PopoverOptions = {}): Point {
  const doc = requireDocument('openPopover', node.ownerDocument);
  const win = doc.defaultView ?? window;
  if (open.has(node)) closeFloating(node, 'reopen', false);
  const previousFocus = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
  attach(doc, node);
  const size = measure(node);
  const viewport = viewportOf(win);
  const margin = options.margin ?? 8;
  const point = options.anchor
    ? placeNextTo(rectOf(options.anchor), size, viewport, options.placement ?? 'bottom-start', options.gap ?? 5, margin, zoomOf(node))
    : placeAtPoint({ x: options.x ?? 0, y: options.y ?? 0 }, size, viewport, margin, zoomOf(node));
  show(node, point);
  if (options.anchor) options.anchor.setAttribute('aria-expanded', 'true');
  const isMenu = node.getAttribute('role') === 'menu';
  const roving = isMenu ? bindRovingTabindex(node, { selector: MENU_ITEMS, orientation: 'vertical', loop: true, onActivate: clickItem }) : null;
  track(node, {
    anchor: options.anchor ?? null,
    previousFocus,
    removeOnClose: options.removeOnClose ?? false,
    returnFocus: options.returnFocus ?? true,
    isMenu,
    roving,
    onClose: options.onClose ?? null,
  });
  if (options.focusFirst) {
    if (roving) roving.focus(0);
    else (focusableElements(node)[0] ?? node).focus();
  }
  return point;
}

export function closePopover(node: HTMLElement, reason = 'close'): boolean {
  return closeFloating(node, reason);
}

export function openContextMenu(menu: HTMLElement, options: ContextMenuOptions): Point {
  const doc = requireDocument('openContextMenu', menu.ownerDocument);
  const win = doc.defaultView ?? window;
  if (open.has(menu)) closeFloating(menu, 'reopen', false);
  const previousFocus = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
  if (!menu.hasAttribute('role')) menu.setAttribute('role', 'menu');
  attach(doc, menu);
  const size = measure(menu);
  const point = placeAtPoint(
    { x: options.x + (options.offsetX ?? 0), y: options.y + (options.offsetY ?? 0) },
    size,
    viewportOf(win),
    options.margin ?? 8,
    zoomOf(menu),
  );
  show(menu, point);
  const roving = bindRovingTabindex(menu, { selector: MENU_ITEMS, orientation: 'vertical', loop: true, onActivate: clickItem });
  track(menu, {
    anchor: null,
    previousFocus,
    removeOnClose: options.removeOnClose ?? false,
    returnFocus: options.returnFocus ?? true,
    isMenu: true,
    roving,
    onClose: options.onClose ?? null,
  });
  if (options.focusFirst ?? true) roving.focus(0);
  return point;
}

// Hides (or removes) the node, clears the anchor's expanded state, raises the dismiss event once
// and gives focus back.
export function closeFloating(node: HTMLElement, reason = 'close', restore = true): boolean {
  const state = open.get(node);
  if (!state) return false;
  open.delete(node);
  state.cleanup();
  state.roving?.destroy();
  state.anchor?.setAttribute('aria-expanded', 'false');
  const hadFocus = node.contains(node.ownerDocument.activeElement);
  node.dataset['open'] = 'false';
  node.dispatchEvent(new CustomEvent(FLOATING_DISMISS, { bubbles: true, detail: { reason } }));
  if (state.removeOnClose) node.remove();
  else node.hidden = true;
  if (restore && state.returnFocus && (hadFocus || reason === 'escape') && state.previousFocus?.isConnected) state.previousFocus.focus();
  state.onClose?.(reason);
  return true;
}

export function closeAllFloating(reason = 'close'): void {
  for (const node of [...open.keys()]) closeFloating(node, reason);
}

// Colour menus hang under their swatch and flip above it at the bottom of the window.
export function positionFloating(node: HTMLElement, anchor: HTMLElement, gap = 4, margin = 8): Point {
  const win = node.ownerDocument.defaultView ?? window;
  const size = measure(node);
  const point = placeBelowOrAbove(rectOf(anchor), size, viewportOf(win), gap, margin);
  show(node, point);
  return point;
}
