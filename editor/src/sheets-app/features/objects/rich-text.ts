// Rich text of text frames comes from workbook files and is rebuilt, never inserted as markup:
// the text is parsed in an inert document, and only allow-listed tags with allow-listed style
// properties are copied into fresh elements; everything else keeps only its text, or nothing.
export const MAX_RICH_TEXT = 100_000;
const MAX_NODES = 5000;
const MAX_DEPTH = 24;

const KEEP = new Set(['b', 'strong', 'i', 'em', 'u', 's', 'strike', 'sub', 'sup', 'br', 'p', 'div', 'span', 'ul', 'ol', 'li']);
// Dropped with everything inside them.
const DROP = new Set(['script', 'style', 'template', 'iframe', 'object', 'embed', 'svg', 'math', 'noscript', 'title', 'head', 'textarea', 'select', 'video', 'audio', 'img', 'link', 'meta', 'base', 'form', 'input', 'button']);

const COLOUR = /^(#[0-9a-f]{3}|#[0-9a-f]{6}|rgb\(\s*\d{1,3}\s*,\s*\d{1,3}\s*,\s*\d{1,3}\s*\))$/i;

export type TagDecision = 'keep' | 'unwrap' | 'drop';

export function tagDecision(tag: string): TagDecision {
  const name = tag.toLowerCase();
  if (KEEP.has(name)) return 'keep';
  return DROP.has(name) ? 'drop' : 'unwrap';
}

// The value a style property may keep, or null. Nothing that can load or run anything passes.
export function allowedStyle(property: string, raw: string): string | null {
  const value = raw.trim().toLowerCase();
  switch (property) {
    case 'color':
    case 'background-color':
      return COLOUR.test(value) ? value : null;
    case 'font-weight':
      return /^(bold|normal|[1-9]00)$/.test(value) ? value : null;
    case 'font-style':
      return /^(italic|normal)$/.test(value) ? value : null;
    case 'text-decoration':
    case 'text-decoration-line':
      return /^(underline|line-through|none|underline line-through)$/.test(value) ? value : null;
    case 'text-align':
      return /^(left|right|center|justify)$/.test(value) ? value : null;
    case 'font-size': {
      const match = /^(\d{1,3}(?:\.\d+)?)(px|pt)$/.exec(value);
      if (!match) return null;
      const size = Number(match[1]);
      return size >= 6 && size <= 240 ? `${size}${match[2]}` : null;
    }
    default:
      return null;
  }
}

// Fresh nodes of the page's document for the rich text; never the parsed nodes themselves.
export function sanitizeRichText(doc: Document, html: string): DocumentFragment {
  const out = doc.createDocumentFragment();
  if (typeof html !== 'string' || html === '') return out;
  const parsed = new DOMParser().parseFromString(html.slice(0, MAX_RICH_TEXT), 'text/html');
  let count = 0;
  const copy = (from: Node, into: Node, depth: number): void => {
    for (const child of Array.from(from.childNodes)) {
      if (++count > MAX_NODES) return;
      if (child.nodeType === 3) {
        into.appendChild(doc.createTextNode(child.nodeValue ?? ''));
        continue;
      }
      if (child.nodeType !== 1) continue;
      const element = child as Element;
      const decision = tagDecision(element.localName);
      if (decision === 'drop') continue;
      if (decision === 'unwrap' || depth >= MAX_DEPTH) {
        copy(element, into, depth + 1);
        continue;
      }
      const made = doc.createElement(element.localName);
      const style = (element as HTMLElement).style;
      if (style) {
        for (let i = 0; i < style.length; i++) {
          const property = style.item(i);
          const value = allowedStyle(property, style.getPropertyValue(property));
          if (value !== null) made.style.setProperty(property, value);
        }
      }
      into.appendChild(made);
      copy(element, made, depth + 1);
    }
  };
  copy(parsed.body, out, 0);
  return out;
}
