// One toast element: a new message replaces the old one, and it hides 2,600 ms after the last.
export const TOAST_MS = 2600;

export type ToastType = 'error' | 'info';

export function createToast(element: HTMLElement): (message: string, type?: ToastType) => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return (message, type) => {
    element.textContent = String(message);
    if (type) element.dataset['type'] = type;
    else delete element.dataset['type'];
    element.setAttribute('role', type === 'error' ? 'alert' : 'status');
    element.hidden = false;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      element.hidden = true;
      timer = null;
    }, TOAST_MS);
  };
}
