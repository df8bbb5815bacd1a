// A small pop-up menu of commands for tabs, headers and filter buttons: built from text nodes,
// kept inside the window, closed by Escape, a choice or a press outside it.
export interface MenuItem {
  label: string;
  run(): void;
  disabled?: boolean;
  separatorBefore?: boolean;
}

let open: { element: HTMLElement; close: () => void } | null = null;

export function closePopupMenu(): void {
  open?.close();
}

export function showPopupMenu(doc: Document, x: number, y: number, items: readonly MenuItem[], label = ''): HTMLElement {
  closePopupMenu();
  const win = doc.defaultView;
  const menu = doc.createElement('div');
  menu.className = 'tavro-popup-menu';
  menu.setAttribute('role', 'menu');
  if (label) menu.setAttribute('aria-label', label);
  const buttons: HTMLButtonElement[] = [];
  for (const item of items) {
    if (item.separatorBefore) {
      const line = doc.createElement('div');
      line.className = 'tavro-popup-separator';
      line.setAttribute('role', 'separator');
      menu.append(line);
    }
    const button = doc.createElement('button');
    button.type = 'button';
    button.setAttribute('role', 'menuitem');
    button.textContent = item.label;
    button.disabled = item.disabled === true;
    button.addEventListener('click', () => {
      close();
      item.run();
    });
    menu.append(button);
    buttons.push(button);
  }
  doc.body.append(menu);
  const width = menu.offsetWidth;
  const height = menu.offsetHeight;
  const maxX = (win?.innerWidth ?? 1024) - width - 8;
  const maxY = (win?.innerHeight ?? 768) - height - 8;
  menu.style.left = `${Math.max(8, Math.min(x, maxX))}px`;
  menu.style.top = `${Math.max(8, Math.min(y, maxY))}px`;
  const onDown = (event: Event): void => {
    if (!menu.contains(event.target as Node)) close();
  };
  const onKey = (event: KeyboardEvent): void => {
    const enabled = buttons.filter((b) => !b.disabled);
    const at = enabled.indexOf(doc.activeElement as HTMLButtonElement);
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      enabled[(at + step + enabled.length) % enabled.length]?.focus();
    }
  };
  function close(): void {
    if (open?.element !== menu) return;
    open = null;
    doc.removeEventListener('pointerdown', onDown, true);
    doc.removeEventListener('keydown', onKey, true);
    menu.remove();
  }
  doc.addEventListener('pointerdown', onDown, true);
  doc.addEventListener('keydown', onKey, true);
  open = { element: menu, close };
  buttons.find((b) => !b.disabled)?.focus();
  return menu;
}
