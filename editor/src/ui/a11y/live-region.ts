// The page's one polite status region for announcements to screen readers.

export const LIVE_REGION_ID = 'tavro-a11y-live-region';

export function hideVisually(element: HTMLElement): void {
  Object.assign(element.style, {
    position: 'absolute',
    width: '1px',
    height: '1px',
    margin: '-1px',
    padding: '0',
    overflow: 'hidden',
    clipPath: 'inset(50%)',
    whiteSpace: 'nowrap',
    border: '0',
  });
}

export function ensureLiveRegion(doc: Document = document): HTMLElement {
  const existing = doc.getElementById(LIVE_REGION_ID);
  if (existing) return existing;
  const region = doc.createElement('div');
  region.id = LIVE_REGION_ID;
  region.className = 'tavro-a11y-live-region';
  region.setAttribute('role', 'status');
  region.setAttribute('aria-live', 'polite');
  region.setAttribute('aria-atomic', 'true');
  hideVisually(region);
  doc.body.append(region);
  return region;
}

// Emptying first and writing on the next frame makes readers speak a repeated text again.
export function announce(text: string, doc: Document = document): void {
  const region = ensureLiveRegion(doc);
  region.textContent = '';
  const win = doc.defaultView;
  const write = (): void => {
    region.textContent = String(text);
  };
  if (win && typeof win.requestAnimationFrame === 'function') win.requestAnimationFrame(write);
  else write();
}
