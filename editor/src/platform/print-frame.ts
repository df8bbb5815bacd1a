// Printing of given HTML through an invisible frame: the frame prints, then is removed and its
// address released when printing ends or after 120 seconds, whichever comes first.
const GIVE_UP_MS = 120_000;

export function printHtml(doc: Document, html: string): { canceled: false; printDialog: true } {
  const win = doc.defaultView;
  const url = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
  const frame = doc.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-same-origin allow-modals');
  frame.setAttribute('aria-hidden', 'true');
  Object.assign(frame.style, {
    position: 'fixed',
    width: '1px',
    height: '1px',
    border: '0',
    background: 'transparent',
    pointerEvents: 'none',
    right: '0',
    bottom: '0',
  });
  let cleaned = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const clean = (): void => {
    if (cleaned) return;
    cleaned = true;
    if (timer !== undefined) clearTimeout(timer);
    frame.remove();
    URL.revokeObjectURL(url);
  };
  frame.addEventListener('load', () => {
    const view = frame.contentWindow;
    if (!view) return clean();
    view.addEventListener('afterprint', clean);
    view.focus();
    view.print();
  });
  timer = (win ?? globalThis).setTimeout(clean, GIVE_UP_MS);
  frame.src = url;
  doc.body.append(frame);
  return { canceled: false, printDialog: true };
}
