// The progress indicator of an export: a small status card with a bar that moves through the
// export's stages, shown while the worker writes the file.
import type { Progress } from './export-client';

const FRACTION: Readonly<Record<string, number>> = { engine: 0.1, read: 0.3, write: 0.6, pack: 0.9 };

export function exportProgress(doc: Document, label: string): Progress {
  let box: HTMLElement | null = null;
  let bar: HTMLProgressElement | null = null;
  return (stage) => {
    if (stage === 'done') {
      box?.remove();
      box = null;
      return;
    }
    if (!box) {
      box = doc.createElement('div');
      box.className = 'tavro-export-progress';
      box.setAttribute('role', 'status');
      box.setAttribute('aria-live', 'polite');
      const text = doc.createElement('span');
      text.textContent = label;
      bar = doc.createElement('progress');
      bar.max = 1;
      box.append(text, bar);
      doc.body.append(box);
    }
    if (bar) bar.value = FRACTION[stage] ?? 0;
    box.dataset['stage'] = stage;
  };
}
