// Context menus offered by the kit. Only elements that name one of the kit's menus lose the
// platform's menu; text fields inside them keep the platform's, for spelling and clipboard.
import { isTextEntry } from '../a11y/keys';
import { openContextMenu } from './floating';

export const CONTEXT_MENU_ATTRIBUTE = 'data-tavro-context-menu';

const bound = new WeakSet<Element>();

export function menuFor(target: EventTarget | null, doc: Document): HTMLElement | null {
  if (!(target instanceof Element)) return null;
  const owner = target.closest(`[${CONTEXT_MENU_ATTRIBUTE}]`);
  const id = owner?.getAttribute(CONTEXT_MENU_ATTRIBUTE);
  if (!id) return null;
  const menu = doc.getElementById(id);
  return menu instanceof HTMLElement ? menu : null;
}

export function bindContextMenus(scope: ParentNode): number {
  let count = 0;
  for (const owner of scope.querySelectorAll<HTMLElement>(`[${CONTEXT_MENU_ATTRIBUTE}]`)) {
    if (bound.has(owner)) continue;
    bound.add(owner);
    count += 1;
    const doc = owner.ownerDocument;
    owner.addEventListener('contextmenu', (event) => {
      if (event.defaultPrevented || isTextEntry(event.target)) return;
      const menu = menuFor(event.target, doc);
      if (!menu) return;
      event.preventDefault();
      // Shift+F10 and the menu key arrive with no pointer position: open at the element.
      const from = event.clientX === 0 && event.clientY === 0 && event.target instanceof Element ? event.target.getBoundingClientRect() : null;
      openContextMenu(menu, { x: from ? from.left : event.clientX, y: from ? from.bottom : event.clientY, focusFirst: true });
    });
  }
  return count;
}
