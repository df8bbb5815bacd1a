// Small form controls shared by the chart dialogs and panels; texts are set as text.

export type Choice = [value: string, text: string];

export function selectOf(doc: Document, options: readonly Choice[], value: string): HTMLSelectElement {
  const s = doc.createElement('select');
  for (const [v, text] of options) {
    const o = doc.createElement('option');
    o.value = v;
    o.textContent = text;
    s.append(o);
  }
  s.value = value;
  return s;
}

// A series line width field (1 to 6 in half steps), named for its series.
export function lineWidthInput(doc: Document, value: number, label: string): HTMLInputElement {
  const width = doc.createElement('input');
  width.type = 'number';
  width.min = '1';
  width.max = '6';
  width.step = '0.5';
  width.value = String(value);
  width.style.width = '56px';
  width.setAttribute('aria-label', label);
  return width;
}
