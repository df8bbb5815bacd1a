// Zoom out, a slider (50 to 200 % in steps of 5), zoom in and the percentage (pressing it resets
// to 100 %), at the end of the status bar.
import { t } from '../../ui/texts';
import { MAX_ZOOM, MIN_ZOOM } from './layout';

export interface ZoomActions {
  zoom(): number;
  setZoom(factor: number): void;
  done(): void;
}

// Returns the function that shows the current zoom, or null when the page has no status bar.
export function createZoomControls(doc: Document, actions: ZoomActions): (() => void) | null {
  const bar = doc.querySelector('.status-bar');
  if (!bar) return null;
  const group = doc.createElement('div');
  group.className = 'zoom-controls';
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', t('zoom.group', 'Zoom'));
  group.dataset['textKey'] = 'zoom.group';
  group.dataset['textAttr'] = 'aria-label';
  group.dataset['textFallback'] = 'Zoom';
  const button = (text: string, key: string, fallback: string, run: () => void): HTMLButtonElement => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.textContent = text;
    const label = t(key, fallback);
    b.setAttribute('aria-label', label);
    b.title = label;
    // Follows a change of language with the page's other texts.
    b.dataset['textKey'] = key;
    b.dataset['textAttr'] = 'aria-label title';
    b.dataset['textFallback'] = fallback;
    b.addEventListener('click', () => {
      run();
      actions.done();
    });
    return b;
  };
  const label = doc.createElement('output');
  label.className = 'zoom-label';
  const out = button('−', 'zoom.out', 'Zoom out', () => actions.setZoom(actions.zoom() - 0.1));
  const reset = button('', 'zoom.reset', 'Reset zoom', () => actions.setZoom(1));
  reset.append(label);
  const into = button('+', 'zoom.in', 'Zoom in', () => actions.setZoom(actions.zoom() + 0.1));
  const slider = doc.createElement('input');
  slider.type = 'range';
  slider.className = 'zoom-slider';
  slider.min = String(Math.round(MIN_ZOOM * 100));
  slider.max = String(Math.round(MAX_ZOOM * 100));
  slider.step = '5';
  slider.setAttribute('aria-label', t('zoom.group', 'Zoom'));
  Object.assign(slider.dataset, { textKey: 'zoom.group', textAttr: 'aria-label', textFallback: 'Zoom' });
  slider.addEventListener('input', () => actions.setZoom(Number(slider.value) / 100));
  slider.addEventListener('change', () => actions.done());
  group.append(out, slider, into, reset);
  bar.append(group);
  let shown = -1;
  return () => {
    const zoom = actions.zoom();
    if (zoom === shown) return;
    shown = zoom;
    label.textContent = `${Math.round(zoom * 100)}%`;
    slider.value = String(Math.round(zoom * 100));
    out.disabled = zoom <= MIN_ZOOM;
    into.disabled = zoom >= MAX_ZOOM;
  };
}
