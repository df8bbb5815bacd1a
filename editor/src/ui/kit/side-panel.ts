// A panel docked at the side of the window. Only one is open at a time: opening another cancels
// the first.
import { focusableElements } from '../a11y/focus';
import { button, el, icon, requireDocument, uniqueId } from './dom';

export const SIDE_PANEL_OPEN_CLASS = 'tavro-ui-side-panel-open';

export interface SidePanelOptions {
  title?: string;
  panelClass?: string;
  bodyClass?: string;
  labels?: { cancel?: string; apply?: string; close?: string };
  showFooter?: boolean;
  showCancel?: boolean;
  showApply?: boolean;
  width?: number;
  top?: number;
  bottom?: number;
  onApply?: (() => unknown) | null;
  onCancel?: (() => void) | null;
  onClose?: ((reason: 'apply' | 'cancel') => void) | null;
  document?: Document;
}

export interface SidePanel {
  panel: HTMLElement;
  header: HTMLElement;
  body: HTMLElement;
  footer: HTMLElement | null;
  readonly open: boolean;
  setTitle(title: string): void;
  setWidth(width: number): void;
  close(reason?: 'apply' | 'cancel'): void;
}

let current: SidePanel | null = null;

export const MIN_SIDE_PANEL_WIDTH = 280;

export function createSidePanel(options: SidePanelOptions = {}): SidePanel {
  const doc = requireDocument('createSidePanel', options.document);
  current?.close('cancel');
  const labels = options.labels ?? {};
  const headingId = uniqueId('tavro-ui-side-panel-title');
  const heading = el(doc, 'h2', { className: 'tavro-ui-side-panel-title', text: options.title ?? '', attrs: { id: headingId } });
  const closer = button(doc, '', 'tavro-ui-icon-button tavro-ui-side-panel-close', { 'aria-label': labels.close ?? 'Close', title: labels.close ?? 'Close' });
  const drawing = icon('x');
  if (drawing) closer.append(drawing);
  else closer.textContent = '×';
  const header = el(doc, 'div', { className: 'tavro-ui-side-panel-header' }, [heading, closer]);
  const body = el(doc, 'div', { className: ['tavro-ui-side-panel-body', options.bodyClass].filter(Boolean).join(' ') });
  const panel = el(doc, 'aside', {
    className: ['tavro-ui-side-panel', options.panelClass].filter(Boolean).join(' '),
    attrs: { role: 'complementary', 'aria-labelledby': headingId },
  }, [header, body]);
  let footer: HTMLElement | null = null;
  let open = true;
  const previousFocus = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;

  const close = (reason: 'apply' | 'cancel' = 'cancel'): void => {
    if (!open) return;
    open = false;
    doc.removeEventListener('keydown', onKeyDown, true);
    const hadFocus = panel.contains(doc.activeElement);
    panel.remove();
    if (hadFocus && previousFocus?.isConnected) previousFocus.focus();
    if (current === handle) current = null;
    if (!doc.querySelector('.tavro-ui-side-panel')) doc.body.classList.remove(SIDE_PANEL_OPEN_CLASS);
    if (reason === 'cancel') options.onCancel?.();
    options.onClose?.(reason);
  };
  closer.addEventListener('click', () => close('cancel'));
  if (options.showFooter ?? true) {
    footer = el(doc, 'div', { className: 'tavro-ui-side-panel-footer' });
    if (options.showCancel ?? true) {
      const cancel = button(doc, labels.cancel ?? 'Cancel');
      cancel.addEventListener('click', () => close('cancel'));
      footer.append(cancel);
    }
    if (options.showApply ?? true) {
      const apply = button(doc, labels.apply ?? 'Apply', 'tavro-ui-button tavro-ui-button-primary');
      apply.addEventListener('click', () => {
        void Promise.resolve(options.onApply?.()).then((result) => {
          if (result !== false) close('apply');
        });
      });
      footer.append(apply);
    }
    panel.append(footer);
  }
  // Captured before other handlers: Escape inside the panel belongs to the panel.
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.key !== 'Escape' || !(event.target instanceof Node) || !panel.contains(event.target)) return;
    if (doc.querySelector('.tavro-ui-floating[data-open="true"]')) return;
    event.preventDefault();
    event.stopPropagation();
    close('cancel');
  };
  const setWidth = (width: number): void => {
    panel.style.width = `${Math.max(MIN_SIDE_PANEL_WIDTH, Number.isFinite(width) ? width : 390)}px`;
  };
  setWidth(options.width ?? 390);
  if (options.top !== undefined) panel.style.top = `${options.top}px`;
  if (options.bottom !== undefined) panel.style.bottom = `${options.bottom}px`;
  doc.addEventListener('keydown', onKeyDown, true);
  doc.body.append(panel);
  doc.body.classList.add(SIDE_PANEL_OPEN_CLASS);
  // The panel is not modal, but opening it is asking to work in it.
  (focusableElements(body)[0] ?? closer).focus();
  const handle: SidePanel = {
    panel,
    header,
    body,
    footer,
    get open() {
      return open;
    },
    setTitle: (title) => {
      heading.textContent = String(title);
    },
    setWidth,
    close,
  };
  current = handle;
  return handle;
}
