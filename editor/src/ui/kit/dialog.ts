// Modal dialogs: a full-window layer holding a card with header, body and footer. Focus is kept
// inside the card and handed back when it closes.
import { bindDialogFocus, focusableElements, type DialogFocus } from '../a11y/focus';
import { button, el, icon, requireDocument, uniqueId } from './dom';

export interface DialogLabels {
  cancel?: string;
  apply?: string;
  close?: string;
}

export type CloseReason = 'cancel' | 'apply' | 'close';

export interface DialogOptions {
  title?: string;
  overlayClass?: string;
  cardClass?: string;
  bodyClass?: string;
  labels?: DialogLabels;
  showHeaderClose?: boolean;
  showCancel?: boolean;
  showApply?: boolean;
  initialFocus?: HTMLElement | (() => HTMLElement | null) | null;
  onCancel?: (() => void) | null;
  onApply?: (() => unknown) | null;
  onClose?: ((reason: CloseReason) => void) | null;
  document?: Document;
}

export interface Dialog {
  overlay: HTMLElement;
  card: HTMLElement;
  header: HTMLElement;
  heading: HTMLElement;
  body: HTMLElement;
  footer: HTMLElement;
  applyButton: HTMLButtonElement | null;
  cancelButton: HTMLButtonElement | null;
  focusTrap: DialogFocus;
  readonly open: boolean;
  setTitle(title: string): void;
  close(reason?: CloseReason): void;
}

export function createDialog(options: DialogOptions = {}): Dialog {
  const doc = requireDocument('createDialog', options.document);
  const labels = options.labels ?? {};
  const headingId = uniqueId('tavro-ui-dialog-title');
  const overlay = el(doc, 'div', { className: ['tavro-ui-dialog-overlay', options.overlayClass].filter(Boolean).join(' ') });
  const card = el(doc, 'div', {
    className: ['tavro-ui-dialog', options.cardClass].filter(Boolean).join(' '),
    attrs: { role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': headingId },
  });
  const heading = el(doc, 'h2', { className: 'tavro-ui-dialog-title', text: options.title ?? '', attrs: { id: headingId } });
  const header = el(doc, 'div', { className: 'tavro-ui-dialog-header' }, [heading]);
  const body = el(doc, 'div', { className: ['tavro-ui-dialog-body', options.bodyClass].filter(Boolean).join(' ') });
  const footer = el(doc, 'div', { className: 'tavro-ui-dialog-footer' });
  let open = true;
  let busy = false;

  const close = (reason: CloseReason = 'close'): void => {
    if (!open) return;
    open = false;
    doc.removeEventListener('keydown', onKeyDown, true);
    overlay.remove();
    focusTrap.destroy();
    if (reason === 'cancel') options.onCancel?.();
    options.onClose?.(reason);
  };

  if (options.showHeaderClose ?? true) {
    const closeLabel = labels.close ?? 'Close';
    const closer = button(doc, '', 'tavro-ui-icon-button tavro-ui-dialog-close', { 'aria-label': closeLabel, title: closeLabel });
    const drawing = icon('x');
    if (drawing) closer.append(drawing);
    else closer.textContent = '×';
    closer.addEventListener('click', () => close('cancel'));
    header.append(closer);
  }
  let cancelButton: HTMLButtonElement | null = null;
  if (options.showCancel ?? true) {
    cancelButton = button(doc, labels.cancel ?? 'Cancel', 'tavro-ui-button');
    cancelButton.addEventListener('click', () => close('cancel'));
    footer.append(cancelButton);
  }
  let applyButton: HTMLButtonElement | null = null;
  if (options.showApply ?? true) {
    const apply = button(doc, labels.apply ?? 'Apply', 'tavro-ui-button tavro-ui-button-primary');
    applyButton = apply;
    apply.addEventListener('click', () => {
      if (busy) return;
      busy = true;
      apply.disabled = true;
      void Promise.resolve()
        .then(() => options.onApply?.())
        .then(
          (result) => {
            busy = false;
            apply.disabled = false;
            if (result !== false) close('apply');
          },
          (error: unknown) => {
            busy = false;
            apply.disabled = false;
            console.error('[TavroUI] dialog apply failed', error);
          },
        );
    });
    footer.append(apply);
  }
  // Captured, so that Escape closes only the topmost dialog and goes no further.
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    const layers = doc.querySelectorAll('.tavro-ui-dialog-overlay');
    if (layers[layers.length - 1] !== overlay) return;
    if (doc.querySelector('.tavro-ui-floating[data-open="true"]')) return;
    event.preventDefault();
    event.stopPropagation();
    close('cancel');
  };
  let pressedOnBackdrop = false;
  overlay.addEventListener('mousedown', (event) => {
    pressedOnBackdrop = event.target === overlay;
  });
  overlay.addEventListener('click', (event) => {
    if (event.target === overlay && pressedOnBackdrop) close('cancel');
    pressedOnBackdrop = false;
  });
  card.append(header, body, footer);
  overlay.append(card);
  doc.body.append(overlay);
  doc.addEventListener('keydown', onKeyDown, true);
  const focusTrap = bindDialogFocus(card, {
    initialFocus:
      options.initialFocus ??
      (() => focusableElements(body).find((e) => e.matches('input, select, textarea, [contenteditable]')) ?? applyButton ?? focusableElements(card)[0] ?? null),
  });
  return {
    overlay,
    card,
    header,
    heading,
    body,
    footer,
    applyButton,
    cancelButton,
    focusTrap,
    get open() {
      return open;
    },
    setTitle: (title) => {
      heading.textContent = String(title);
    },
    close,
  };
}
