// A modal card over the page: a labelled dialog with a backdrop. Escape and a click on the
// backdrop dismiss it; Tab and Shift+Tab cycle among its controls; focus returns to where it
// was. Only the first answer counts.
export interface ModalCard<T> {
  readonly card: HTMLElement;
  readonly answer: Promise<T>;
  settle(value: T): void;
}

const FOCUSABLE = 'button:not([disabled]), select, input:not([disabled]), textarea, [tabindex]:not([tabindex="-1"])';

export function openModalCard<T>(doc: Document, options: { title: string; dismissed: T; className?: string; role?: 'dialog' | 'alertdialog' }): ModalCard<T> {
  const previous = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
  const backdrop = doc.createElement('div');
  backdrop.className = 'tavro-modal-backdrop';
  const card = doc.createElement('div');
  card.className = `tavro-modal-card ${options.className ?? ''}`.trim();
  card.setAttribute('role', options.role ?? 'dialog');
  card.setAttribute('aria-modal', 'true');
  const heading = doc.createElement('h2');
  heading.className = 'tavro-modal-title';
  heading.id = `tavro-modal-${Math.random().toString(36).slice(2)}`;
  heading.textContent = options.title;
  card.setAttribute('aria-labelledby', heading.id);
  card.append(heading);
  backdrop.append(card);

  let resolve!: (value: T) => void;
  const answer = new Promise<T>((r) => (resolve = r));
  let done = false;
  const onKey = (event: KeyboardEvent): void => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      settle(options.dismissed);
    } else if (event.key === 'Tab') {
      const items = [...card.querySelectorAll<HTMLElement>(FOCUSABLE)];
      if (items.length === 0) return;
      const at = items.indexOf(doc.activeElement as HTMLElement);
      const next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at === items.length - 1 ? 0 : at + 1;
      event.preventDefault();
      items[next]?.focus();
    }
  };
  const settle = (value: T): void => {
    if (done) return;
    done = true;
    doc.removeEventListener('keydown', onKey, true);
    backdrop.remove();
    previous?.focus();
    resolve(value);
  };
  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) settle(options.dismissed);
  });
  doc.addEventListener('keydown', onKey, true);
  doc.body.append(backdrop);
  return { card, answer, settle };
}

export function cardButton(doc: Document, label: string, action: string, primary = false): HTMLButtonElement {
  const button = doc.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.dataset['action'] = action;
  if (primary) button.className = 'primary';
  return button;
}

export function cardText(doc: Document, text: string): HTMLParagraphElement {
  const p = doc.createElement('p');
  p.className = 'tavro-modal-text';
  p.textContent = text;
  return p;
}

export function cardActions(doc: Document, ...buttons: HTMLButtonElement[]): HTMLDivElement {
  const row = doc.createElement('div');
  row.className = 'tavro-modal-actions';
  row.append(...buttons);
  return row;
}
