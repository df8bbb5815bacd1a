// Host-only parts of the page are hidden in the markup and revealed only when the host is present.

export function applyHostMarks(root: Document, hasHost: boolean): void {
  root.documentElement.dataset['host'] = hasHost ? 'desktop' : 'browser';
  if (!hasHost) return;
  for (const element of root.querySelectorAll<HTMLElement>('[data-host-only]')) {
    element.hidden = false;
  }
}
