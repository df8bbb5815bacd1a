// What a key pressed on the grid means. Pure: the grid controller carries the action out.
import type { KeyLike } from './shortcuts';

export type GridKeyAction =
  | { type: 'move'; rows: number; cols: number; extend: boolean; jump: boolean }
  | { type: 'page'; direction: 1 | -1; extend: boolean }
  | { type: 'home'; sheet: boolean; extend: boolean }
  | { type: 'end' }
  | { type: 'commitMove'; rows: number; cols: number }
  | { type: 'edit' }
  | { type: 'type'; text: string }
  | { type: 'clear' }
  | { type: 'selectAll' };

const ARROWS: Record<string, [number, number]> = {
  ArrowUp: [-1, 0],
  ArrowDown: [1, 0],
  ArrowLeft: [0, -1],
  ArrowRight: [0, 1],
};

export function gridKeyAction(event: KeyLike): GridKeyAction | null {
  if (event.defaultPrevented || event.isComposing) return null;
  const ctrl = event.ctrlKey || event.metaKey;
  const arrow = ARROWS[event.key];
  if (arrow) {
    if (event.altKey) return null;
    return { type: 'move', rows: arrow[0], cols: arrow[1], extend: event.shiftKey, jump: ctrl };
  }
  switch (event.key) {
    case 'Enter':
      if (ctrl || event.altKey) return null;
      return { type: 'commitMove', rows: event.shiftKey ? -1 : 1, cols: 0 };
    case 'Tab':
      if (ctrl || event.altKey) return null;
      return { type: 'commitMove', rows: 0, cols: event.shiftKey ? -1 : 1 };
    case 'PageDown':
    case 'PageUp':
      if (ctrl || event.altKey) return null;
      return { type: 'page', direction: event.key === 'PageDown' ? 1 : -1, extend: event.shiftKey };
    case 'Home':
      return event.altKey ? null : { type: 'home', sheet: ctrl, extend: event.shiftKey };
    case 'End':
      return ctrl && !event.altKey ? { type: 'end' } : null;
    case 'F2':
      return ctrl || event.altKey ? null : { type: 'edit' };
    case 'Delete':
    case 'Backspace':
      return ctrl || event.altKey ? null : { type: 'clear' };
  }
  if (ctrl && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'a') return { type: 'selectAll' };
  // One printable character (a surrogate pair counts as one) starts an edit with it.
  if (!ctrl && !event.altKey && [...event.key].length === 1 && event.key >= ' ') return { type: 'type', text: event.key };
  return null;
}
