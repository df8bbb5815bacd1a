// The coloured copy of a formula laid exactly under a transparent text field: references in
// their palette colours, everything else in the text colour. Built from text nodes only.
import { fragments } from './formula-refs';

export function renderMirror(mirror: HTMLElement, text: string): void {
  const doc = mirror.ownerDocument;
  // A mirror marked plain shows no colours (formula aids switched off).
  const parts = mirror.dataset['plain'] !== 'true' && /^\s*=/.test(text) ? fragments(text) : [{ text, color: null }];
  mirror.replaceChildren();
  for (const part of parts) {
    if (part.color) {
      const span = doc.createElement('span');
      span.style.color = part.color;
      span.append(doc.createTextNode(part.text));
      mirror.append(span);
    } else {
      mirror.append(doc.createTextNode(part.text));
    }
  }
  // A final line break would otherwise collapse and the mirror would lose the last empty line.
  if (text.endsWith('\n')) mirror.append(doc.createTextNode(' '));
}

// A text field with its mirror: the field's own text is transparent, the caret stays visible.
export function createMirroredField(doc: Document, className: string): { wrap: HTMLDivElement; field: HTMLTextAreaElement; mirror: HTMLDivElement } {
  const wrap = doc.createElement('div');
  wrap.className = `${className} mirrored-field`;
  const mirror = doc.createElement('div');
  mirror.className = 'field-mirror';
  mirror.setAttribute('aria-hidden', 'true');
  const field = doc.createElement('textarea');
  field.className = 'field-input';
  field.rows = 1;
  field.spellcheck = false;
  field.setAttribute('autocomplete', 'off');
  field.setAttribute('autocapitalize', 'off');
  wrap.append(mirror, field);
  const sync = (): void => {
    renderMirror(mirror, field.value);
    mirror.scrollTop = field.scrollTop;
    mirror.scrollLeft = field.scrollLeft;
  };
  field.addEventListener('input', sync);
  field.addEventListener('scroll', () => {
    mirror.scrollTop = field.scrollTop;
    mirror.scrollLeft = field.scrollLeft;
  });
  return { wrap, field, mirror };
}
