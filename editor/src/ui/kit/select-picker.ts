// A styled list box in place of the platform's drop-down for a select element.
import { el, icon, requireDocument, uniqueId } from './dom';
import { closeFloating, openPopover } from './floating';
import { bindOptionList } from './option-list';

export interface SelectPickerOptions {
  minWidth?: number;
  maxHeight?: number;
  placement?: string;
  className?: string;
  onSelect?: ((value: string, option: HTMLOptionElement) => void) | null;
}

export interface ListBoxItem {
  value: string;
  label: string;
  selected?: boolean;
  disabled?: boolean;
  style?: Readonly<Record<string, string>>;
  mark?: string;
}

// Builds a list box of options; the chosen one carries a check drawing.
export function buildListBox(doc: Document, items: readonly ListBoxItem[], label: string, className = ''): HTMLElement {
  const list = el(doc, 'div', { className: ['tavro-ui-listbox', className].filter(Boolean).join(' '), attrs: { role: 'listbox', 'aria-label': label, id: uniqueId('tavro-ui-listbox') } });
  for (const item of items) list.append(buildOption(doc, item));
  return list;
}

export function buildOption(doc: Document, item: ListBoxItem): HTMLElement {
  const option = el(doc, 'div', {
    className: 'tavro-ui-option',
    attrs: { role: 'option', 'aria-selected': String(item.selected === true), 'aria-disabled': item.disabled ? 'true' : null, id: uniqueId('tavro-ui-option') },
  });
  option.dataset['value'] = item.value;
  option.dataset['label'] = item.label;
  const check = el(doc, 'span', { className: 'tavro-ui-option-check', attrs: { 'aria-hidden': 'true' } });
  const drawing = item.selected ? icon('check') : null;
  if (drawing) check.append(drawing);
  else if (item.selected) check.textContent = '✓';
  const text = el(doc, 'span', { className: 'tavro-ui-option-label', text: item.label });
  if (item.style) Object.assign(text.style, item.style);
  option.append(check, text);
  if (item.mark) option.append(el(doc, 'span', { className: 'tavro-ui-option-mark', text: item.mark }));
  return option;
}

export function listBoxSize(win: Window, controlWidth: number, minWidth: number, maxHeight: number): { width: number; maxHeight: number } {
  const viewportWidth = win.document.documentElement.clientWidth || win.innerWidth;
  const viewportHeight = win.document.documentElement.clientHeight || win.innerHeight;
  return { width: Math.min(Math.max(controlWidth, minWidth), viewportWidth - 12), maxHeight: Math.min(maxHeight, viewportHeight - 24) };
}

export function openSelectPicker(select: HTMLSelectElement, options: SelectPickerOptions = {}): HTMLElement {
  const doc = requireDocument('openSelectPicker', select.ownerDocument);
  const win = doc.defaultView ?? window;
  const label = select.getAttribute('aria-label') ?? select.labels?.[0]?.textContent ?? select.name ?? '';
  const items: ListBoxItem[] = [...select.options].map((o) => ({ value: o.value, label: o.text, selected: o.value === select.value, disabled: o.disabled }));
  const list = buildListBox(doc, items, label.trim(), options.className ?? 'tavro-ui-select-picker');
  const size = listBoxSize(win, select.getBoundingClientRect().width, options.minWidth ?? 150, options.maxHeight ?? 320);
  list.style.minWidth = `${size.width}px`;
  list.style.maxWidth = `${Math.max(size.width, (doc.documentElement.clientWidth || win.innerWidth) - 12)}px`;
  list.style.maxHeight = `${size.maxHeight}px`;
  list.addEventListener('mousedown', (event) => event.preventDefault());
  const choose = (option: HTMLElement): void => {
    const value = option.dataset['value'] ?? '';
    const chosen = [...select.options].find((o) => o.value === value);
    closeFloating(list, 'select');
    list.remove();
    if (!chosen) return;
    if (options.onSelect) options.onSelect(value, chosen);
    else if (select.value !== value) {
      select.value = value;
      select.dispatchEvent(new Event('input', { bubbles: true }));
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }
    select.focus();
  };
  const navigation = bindOptionList(list, { onActivate: (option) => choose(option), onEscape: () => closeFloating(list, 'escape') });
  openPopover(list, { anchor: select, placement: options.placement ?? 'bottom-start', removeOnClose: true });
  const selected = navigation.options().findIndex((o) => o.getAttribute('aria-selected') === 'true');
  navigation.focus(Math.max(0, selected));
  return list;
}
