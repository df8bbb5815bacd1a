// Small DOM builders for the author's panel and designer. Every text goes in as a text node.
let counter = 0;

export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className = '', text?: string): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function button(doc: Document, label: string, run: () => void, className = 'tavro-author-button'): HTMLButtonElement {
  const b = el(doc, 'button', className, label);
  b.type = 'button';
  b.addEventListener('click', run);
  return b;
}

// A labelled control; the label is tied to the control for assistive technology.
export function labelled<T extends HTMLElement>(doc: Document, label: string, control: T): HTMLElement {
  const wrap = el(doc, 'div', 'tavro-author-field');
  const id = `tavro-author-${++counter}`;
  control.id = id;
  const caption = el(doc, 'label', '', label);
  caption.htmlFor = id;
  wrap.append(caption, control);
  return wrap;
}

export function input(doc: Document, value: string, onInput: (value: string) => void, type = 'text'): HTMLInputElement {
  const i = el(doc, 'input');
  i.type = type;
  i.value = value;
  i.addEventListener(type === 'number' ? 'change' : 'input', () => onInput(i.value));
  return i;
}

export function area(doc: Document, value: string, onInput: (value: string) => void, rows = 3): HTMLTextAreaElement {
  const t = el(doc, 'textarea');
  t.rows = rows;
  t.value = value;
  t.addEventListener('input', () => onInput(t.value));
  return t;
}

export function select(doc: Document, options: readonly (readonly [string, string])[], value: string, onChange: (value: string) => void): HTMLSelectElement {
  const s = el(doc, 'select');
  for (const [v, label] of options) {
    const o = el(doc, 'option', '', label);
    o.value = v;
    s.append(o);
  }
  s.value = value;
  s.addEventListener('change', () => onChange(s.value));
  return s;
}

export function checkbox(doc: Document, label: string, checked: boolean, onChange: (checked: boolean) => void): HTMLElement {
  const wrap = el(doc, 'label', 'tavro-author-check');
  const box = el(doc, 'input');
  box.type = 'checkbox';
  box.checked = checked;
  box.addEventListener('change', () => onChange(box.checked));
  wrap.append(box, doc.createTextNode(` ${label}`));
  return wrap;
}

export function section(doc: Document, title: string, count?: number): { root: HTMLElement; head: HTMLElement; body: HTMLElement } {
  const root = el(doc, 'section', 'tavro-author-section');
  const head = el(doc, 'div', 'tavro-author-section-head');
  const h = el(doc, 'h3', '', title);
  if (count !== undefined) h.append(el(doc, 'span', 'tavro-author-count', ` ${count}`));
  head.append(h);
  const body = el(doc, 'div', 'tavro-author-section-body');
  root.append(head, body);
  return { root, head, body };
}

// A section that folds away; `open` says how it starts, `toggled` learns each change.
export function foldable(doc: Document, title: string, open: boolean, toggled: (open: boolean) => void): { root: HTMLElement; body: HTMLElement } {
  const root = el(doc, 'details', 'tavro-author-section');
  root.open = open;
  const summary = el(doc, 'summary', 'tavro-author-summary', title);
  const body = el(doc, 'div', 'tavro-author-section-body');
  root.append(summary, body);
  root.addEventListener('toggle', () => toggled(root.open));
  return { root, body };
}
