// Links a trigger to the pop-up it opens: its kind, the element it controls and whether it is open.

export interface PopupTriggerOptions {
  popupRole?: 'menu' | 'listbox' | 'dialog' | 'grid' | 'tree' | 'true';
  expanded?: boolean;
}

export interface PopupTrigger {
  open(): void;
  close(): void;
  readonly expanded: boolean;
}

let generated = 0;

export function ensureId(element: Element, prefix: string): string {
  if (!element.id) {
    generated += 1;
    element.id = `${prefix}-${generated}`;
  }
  return element.id;
}

export function bindPopupTrigger(trigger: HTMLElement, popup: HTMLElement, options: PopupTriggerOptions = {}): PopupTrigger {
  trigger.setAttribute('aria-haspopup', options.popupRole ?? 'menu');
  trigger.setAttribute('aria-controls', ensureId(popup, 'tavro-a11y-popup'));
  let expanded = options.expanded ?? false;
  trigger.setAttribute('aria-expanded', String(expanded));
  return {
    open() {
      expanded = true;
      trigger.setAttribute('aria-expanded', 'true');
    },
    close() {
      expanded = false;
      trigger.setAttribute('aria-expanded', 'false');
      trigger.removeAttribute('aria-activedescendant');
      popup.removeAttribute('aria-activedescendant');
    },
    get expanded() {
      return expanded;
    },
  };
}
