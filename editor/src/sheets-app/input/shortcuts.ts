// Keyboard shortcuts of the shell: the file shortcuts (desktop only, in the capture phase so that
// they work in every panel) and undo/redo.

export type FileAction = 'new' | 'open' | 'save' | 'saveAs' | 'print';
export type HistoryAction = 'undo' | 'redo';

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  repeat: boolean;
  isComposing: boolean;
  defaultPrevented: boolean;
}

// What a key press means for the file shortcuts: null when it is not one (the event goes on),
// 'consume' when it is one that must do nothing now, else the action.
export function fileShortcut(event: KeyLike, modalOpen: boolean): FileAction | 'consume' | null {
  if (event.defaultPrevented || event.isComposing || event.altKey) return null;
  if (!(event.ctrlKey || event.metaKey)) return null;
  const key = event.key.toLowerCase();
  let action: FileAction | null = null;
  if (event.shiftKey) {
    if (key !== 's') return ['n', 'o', 'p'].includes(key) ? 'consume' : null;
    action = 'saveAs';
  } else {
    action = ({ n: 'new', o: 'open', s: 'save', p: 'print' } as const)[key as 'n' | 'o' | 's' | 'p'] ?? null;
  }
  if (!action) return null;
  return event.repeat || modalOpen ? 'consume' : action;
}

export function historyShortcut(event: KeyLike): HistoryAction | null {
  if (event.defaultPrevented || event.isComposing || event.altKey) return null;
  if (!(event.ctrlKey || event.metaKey)) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return null;
}

export function modalIsOpen(doc: Document): boolean {
  return doc.querySelector('dialog[open], [aria-modal="true"]:not([hidden])') !== null;
}

// Text fields keep their own undo.
function editsText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

export function installShortcuts(
  win: Window,
  desktop: boolean,
  run: { file(action: FileAction): void; history(action: HistoryAction): void },
): void {
  if (desktop) {
    win.addEventListener(
      'keydown',
      (event) => {
        const action = fileShortcut(event, modalIsOpen(win.document));
        if (!action) return;
        event.preventDefault();
        event.stopPropagation();
        if (action !== 'consume') run.file(action);
      },
      { capture: true },
    );
  }
  win.addEventListener('keydown', (event) => {
    if (editsText(event.target) || modalIsOpen(win.document)) return;
    const action = historyShortcut(event);
    if (!action) return;
    event.preventDefault();
    run.history(action);
  });
}
