// The grouped font list: families used in the document first, then the catalogue by category.
import { DEFAULT_FONT, FONT_CATALOG, type FontEntry } from '../fonts/fonts';
import { el, requireDocument, uniqueId } from './dom';
import { closeFloating, openPopover } from './floating';
import { bindOptionList } from './option-list';
import { buildOption, listBoxSize } from './select-picker';

export const CATEGORY_ORDER = ['sans-serif', 'serif', 'display', 'handwriting', 'monospace', 'other'];

export interface FontMenuEntry {
  family: string;
  category: string;
  missing: boolean;
}

export interface FontMenuSection {
  key: string;
  label: string;
  fonts: FontMenuEntry[];
}

export interface FontMenuLabels {
  usedFonts?: string;
  missing?: string;
  fonts?: string;
  categories?: Readonly<Record<string, string>>;
}

export interface FontMenuInput {
  catalog?: readonly FontEntry[];
  usedFonts?: readonly string[];
  selected?: string;
  labels?: FontMenuLabels;
  isAvailable?: ((family: string) => boolean) | null;
}

// The first family of a CSS family list, unquoted, with spaces collapsed.
export function familyName(value: unknown): string {
  const first = String(value ?? '').split(',')[0] ?? '';
  const name = first.trim().replace(/^["']|["']$/g, '').replace(/\s+/g, ' ').trim();
  return name || DEFAULT_FONT;
}

const byName = (a: { family: string }, b: { family: string }): number => a.family.localeCompare(b.family, undefined, { sensitivity: 'base' });

const CATEGORY_LABELS: Readonly<Record<string, string>> = {
  'sans-serif': 'Sans Serif',
  serif: 'Serif',
  display: 'Display',
  handwriting: 'Handwriting',
  monospace: 'Monospace',
  other: 'Other',
};

export function buildFontMenuSections(input: FontMenuInput = {}): FontMenuSection[] {
  const labels = input.labels ?? {};
  const available = input.isAvailable ?? (() => true);
  const catalog = [...(input.catalog ?? FONT_CATALOG)].sort(byName);
  const known = new Map(catalog.map((entry) => [entry.family.toLowerCase(), entry]));
  const selected = input.selected === undefined ? null : familyName(input.selected);
  if (selected && !known.has(selected.toLowerCase())) {
    const entry = { family: selected, category: 'other' };
    catalog.push(entry);
    known.set(selected.toLowerCase(), entry);
  }
  const entry = (family: string): FontMenuEntry => {
    const found = known.get(family.toLowerCase());
    return { family: found?.family ?? family, category: String(found?.category ?? 'other'), missing: !available(found?.family ?? family) };
  };
  const sections: FontMenuSection[] = [];
  // One entry per family whatever its spelling; the catalogue's spelling wins, else the first seen.
  const used = new Map<string, string>();
  for (const name of (input.usedFonts ?? []).map(familyName)) if (!used.has(name.toLowerCase())) used.set(name.toLowerCase(), name);
  if (used.size > 0) {
    sections.push({ key: 'used', label: labels.usedFonts ?? 'Used fonts', fonts: [...used.values()].map(entry).sort(byName) });
  }
  const groups = new Map<string, FontMenuEntry[]>();
  for (const font of catalog) {
    const category = String(font.category || 'other');
    groups.set(category, [...(groups.get(category) ?? []), entry(font.family)]);
  }
  const extra = [...groups.keys()].filter((c) => !CATEGORY_ORDER.includes(c)).sort();
  for (const category of [...CATEGORY_ORDER, ...extra]) {
    const fonts = groups.get(category);
    if (!fonts || fonts.length === 0) continue;
    sections.push({ key: category, label: labels.categories?.[category] ?? CATEGORY_LABELS[category] ?? category, fonts: fonts.sort(byName) });
  }
  return sections;
}

export interface FontPickerOptions extends FontMenuInput {
  anchor: HTMLElement;
  minWidth?: number;
  maxHeight?: number;
  onSelect?: ((family: string) => void) | null;
}

let openPicker: HTMLElement | null = null;

export function closeFontPicker(): void {
  if (openPicker) closeFloating(openPicker, 'close');
}

export function openFontPicker(options: FontPickerOptions): HTMLElement {
  const doc = requireDocument('openFontPicker', options.anchor?.ownerDocument);
  const win = doc.defaultView ?? window;
  closeFontPicker();
  const labels = options.labels ?? {};
  const selected = options.selected === undefined ? DEFAULT_FONT : familyName(options.selected);
  const list = el(doc, 'div', { className: 'tavro-ui-listbox tavro-ui-font-picker', attrs: { role: 'listbox', 'aria-label': labels.fonts ?? 'Fonts', id: uniqueId('tavro-ui-fonts') } });
  for (const section of buildFontMenuSections({ ...options, selected })) {
    const headingId = uniqueId('tavro-ui-font-group');
    const group = el(doc, 'div', { className: 'tavro-ui-option-group', attrs: { role: 'group', 'aria-labelledby': headingId } }, [
      el(doc, 'div', { className: 'tavro-ui-option-group-label', text: section.label, attrs: { id: headingId, role: 'presentation' } }),
    ]);
    for (const font of section.fonts) {
      group.append(
        buildOption(doc, {
          value: font.family,
          label: font.family,
          selected: font.family.toLowerCase() === selected.toLowerCase(),
          style: { fontFamily: `"${font.family.replace(/["\\]/g, '')}", "${DEFAULT_FONT}", sans-serif` },
          ...(font.missing ? { mark: labels.missing ?? 'Missing' } : {}),
        }),
      );
    }
    list.append(group);
  }
  const size = listBoxSize(win, options.anchor.getBoundingClientRect().width, options.minWidth ?? 230, options.maxHeight ?? 440);
  list.style.minWidth = `${size.width}px`;
  list.style.maxHeight = `${size.maxHeight}px`;
  list.addEventListener('mousedown', (event) => event.preventDefault());
  const close = (): void => {
    closeFloating(list, 'close');
  };
  const onBlur = (): void => close();
  win.addEventListener('blur', onBlur);
  win.addEventListener('resize', onBlur);
  const navigation = bindOptionList(list, {
    onActivate: (option) => {
      const family = option.dataset['value'] ?? '';
      close();
      options.onSelect?.(family);
    },
    onEscape: () => closeFloating(list, 'escape'),
  });
  openPicker = list;
  openPopover(list, {
    anchor: options.anchor,
    placement: 'bottom-start',
    removeOnClose: true,
    onClose: () => {
      win.removeEventListener('blur', onBlur);
      win.removeEventListener('resize', onBlur);
      if (openPicker === list) openPicker = null;
    },
  });
  const chosen = navigation.options().findIndex((o) => o.getAttribute('aria-selected') === 'true');
  navigation.focus(Math.max(0, chosen));
  return list;
}
