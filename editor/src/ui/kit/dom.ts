// DOM building for the kit: elements get their texts as text nodes and their attributes one by
// one, never through markup, so a name from a workbook stays a name.

export function requireDocument(operation: string, doc?: Document | null, component = 'TavroUI'): Document {
  const found = doc ?? (typeof document === 'undefined' ? null : document);
  if (!found || typeof found.createElement !== 'function') throw new Error(`${component}.${operation} requires DOM.`);
  return found;
}

export interface ElementProps {
  className?: string;
  text?: string;
  attrs?: Readonly<Record<string, string | number | boolean | null | undefined>>;
}

export function el<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  props: ElementProps = {},
  children: readonly (Node | string)[] = [],
): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (props.className) node.className = props.className;
  if (props.text !== undefined) node.textContent = String(props.text);
  for (const [name, value] of Object.entries(props.attrs ?? {})) {
    if (value === null || value === undefined || value === false) continue;
    node.setAttribute(name, value === true ? '' : String(value));
  }
  for (const child of children) node.append(typeof child === 'string' ? doc.createTextNode(child) : child);
  return node;
}

export function button(doc: Document, text: string, className = 'tavro-ui-button', attrs: ElementProps['attrs'] = {}): HTMLButtonElement {
  return el(doc, 'button', { className, text, attrs: { type: 'button', ...attrs } });
}

interface IconSource {
  svg(name: string, className?: string): SVGSVGElement;
}

// The icon service when the page has published it; the kit works without it.
export function icon(name: string, className = ''): SVGSVGElement | null {
  const service = (globalThis as { TavroIcons?: IconSource }).TavroIcons;
  return service ? service.svg(name, className) : null;
}

let sequence = 0;
export function uniqueId(prefix: string): string {
  sequence += 1;
  return `${prefix}-${sequence}`;
}

export function clamp(value: number, min: number, max: number): number {
  if (!Number.isFinite(value)) return min;
  return Math.min(max, Math.max(min, value));
}

export function round(value: number, digits = 0): number {
  const factor = 10 ** digits;
  return Math.round(value * factor) / factor;
}

// For callers that must build markup text themselves (a print document); the kit never does.
export function escapeHtml(value: unknown): string {
  return String(value ?? '').replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

export function dispatchInputAndChange(control: HTMLElement): void {
  control.dispatchEvent(new Event('input', { bubbles: true }));
  control.dispatchEvent(new Event('change', { bubbles: true }));
}
