// A text frame's content: its rich text rebuilt through the allow-list, or its plain text,
// with the frame's own look taken only from checked values.
import type { JsonRecord } from '../../../engine/workbook-model';
import { sanitizeRichText } from './rich-text';

const HEX = /^#[0-9a-f]{6}$/i;

function clampNumber(value: unknown, lo: number, hi: number, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(lo, Math.min(hi, value)) : fallback;
}

export function showTextFrame(doc: Document, element: HTMLElement, object: JsonRecord, shown: Map<string, string>, id: string): void {
  const html = typeof object['html'] === 'string' ? object['html'] : null;
  const text = typeof object['text'] === 'string' ? object['text'] : '';
  const key = html !== null ? `h${html}` : `t${text}`;
  if (shown.get(id) !== key) {
    if (html !== null) element.replaceChildren(sanitizeRichText(doc, html));
    else element.textContent = text;
    shown.set(id, key);
  }
  const style = element.style;
  style.padding = `${clampNumber(object['padding'], 0, 48, 7)}px`;
  style.fontSize = `${clampNumber(object['fontSize'], 6, 240, 14)}px`;
  style.color = typeof object['textColor'] === 'string' && HEX.test(object['textColor']) ? object['textColor'] : '';
  style.backgroundColor = typeof object['fillColor'] === 'string' && HEX.test(object['fillColor']) ? object['fillColor'] : '';
  style.textAlign = ['left', 'center', 'right'].includes(String(object['textAlign'])) ? String(object['textAlign']) : '';
}
