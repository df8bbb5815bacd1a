// A small menu under a ribbon button: a list of commands, moved through with the arrow keys,
// closed with Escape or a press elsewhere. Entry texts are set as text.
export interface MenuEntry {
  key: string;
  text: string;
  run(): void;
}

let open: { el: HTMLElement; away: (event: Event) => void } | null = null;

export function closeRibbonMenu(): void {
  if (!open) return;
  open.el.ownerDocument.removeEventListener('pointerdown', open.away, true);
  open.el.remove();
  open = null;
}

export function openRibbonMenu(doc: Document, anchor: HTMLElement | null, label: string, entries: MenuEntry[]): HTMLElement {
  closeRibbonMenu();
  const menu = doc.createElement('div');
  menu.className = 'chart-menu chart-ribbon-menu';
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', label);
  const items: HTMLButtonElement[] = [];
  for (const entry of entries) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'chart-menu-item';
    b.setAttribute('role', 'menuitem');
    b.dataset['menuKey'] = entry.key;
    b.textContent = entry.text;
    b.addEventListener('click', () => {
      closeRibbonMenu();
      entry.run();
    });
    items.push(b);
    menu.append(b);
  }
  menu.addEventListener('keydown', (event) => {
    const i = items.indexOf(doc.activeElement as HTMLButtonElement);
    const next = event.key === 'ArrowDown' ? (i + 1) % items.length : event.key === 'ArrowUp' ? (i - 1 + items.length) % items.length : event.key === 'Home' ? 0 : event.key === 'End' ? items.length - 1 : -1;
    if (next >= 0) {
      event.preventDefault();
      items[next]?.focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeRibbonMenu();
      anchor?.focus();
    }
  });
  const rect = anchor?.getBoundingClientRect();
  menu.style.left = `${Math.round(rect?.left ?? 20)}px`;
  menu.style.top = `${Math.round((rect?.bottom ?? 60) + 4)}px`;
  doc.body.append(menu);
  const away = (event: Event): void => {
    if (!menu.contains(event.target as Node) && !(anchor && anchor.contains(event.target as Node))) closeRibbonMenu();
  };
  doc.addEventListener('pointerdown', away, true);
  open = { el: menu, away };
  items[0]?.focus();
  return menu;
}
