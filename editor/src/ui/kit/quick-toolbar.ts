// A small toolbar floating at a drawing object.
import { bindToolbarNavigation } from '../a11y/roving';
import { button, el, icon, requireDocument } from './dom';

export interface QuickAction {
  id: string;
  icon?: string;
  title: string;
  badge?: string;
  disabled?: boolean;
  hidden?: boolean;
}

export interface QuickToolbarOptions {
  actions: readonly QuickAction[];
  position: { x: number; y: number };
  scale?: number;
  above?: boolean;
  label?: string;
  onAction?: ((id: string) => void) | null;
}

export function renderObjectQuickToolbar(container: HTMLElement, options: QuickToolbarOptions): HTMLElement {
  const doc = requireDocument('renderObjectQuickToolbar', container?.ownerDocument);
  container.querySelector(':scope > .tavro-ui-quick-toolbar')?.remove();
  const bar = el(doc, 'div', { className: 'tavro-ui-quick-toolbar' });
  for (const action of options.actions) {
    if (action.hidden) continue;
    const item = button(doc, '', 'tavro-ui-icon-button tavro-ui-quick-action', { title: action.title });
    item.dataset['action'] = action.id;
    item.disabled = action.disabled === true;
    const drawing = action.icon ? icon(action.icon) : null;
    // A drawn action is named by its title; a written one by its own text.
    if (drawing) {
      item.append(drawing);
      item.setAttribute('aria-label', action.title);
    } else item.append(doc.createTextNode(action.title));
    if (action.badge) item.append(el(doc, 'span', { className: 'tavro-ui-badge', text: action.badge, attrs: { 'aria-hidden': 'true' } }));
    item.addEventListener('click', () => options.onAction?.(action.id));
    bar.append(item);
  }
  const scale = options.scale && options.scale > 0 ? options.scale : 1;
  bar.style.left = `${options.position.x * scale}px`;
  bar.style.top = `${options.position.y * scale}px`;
  bar.classList.toggle('tavro-ui-quick-toolbar-above', options.above === true);
  container.append(bar);
  bindToolbarNavigation(bar, { label: options.label ?? 'Object actions' });
  return bar;
}
