// Colour menus for colour inputs: standard, theme, user and recent colours, an advanced area
// (saturation-value square, hue, hexadecimal entry, screen sampling) and the caller's extra
// actions. Colours are written into the input with input and change events.
import { createStore, hexToRgb, hsvToRgb, normalizeHex, rgbToHex, rgbToHsv, STANDARD, themeColumns, type KeyValueStorage } from '../colors/colors';
import { button, dispatchInputAndChange, el, icon, requireDocument, uniqueId } from './dom';
import { closeFloating, positionFloating, trackFloating } from './floating';
import { bindOptionList } from './option-list';

export interface ColorPickerLabels {
  transparent?: string;
  none?: string;
  standardColors?: string;
  themeColors?: string;
  userColors?: string;
  lastUsedColors?: string;
  moreColors?: string;
  colorSpectrum?: string;
  hue?: string;
  colorValue?: string;
  enterHexColor?: string;
  pickColorFromScreen?: string;
  preview?: string;
  menu?: string;
}

export interface ExtraAction {
  kind: string;
  label: string;
  command?: string;
  arrow?: boolean;
}

export interface ColorPickerOptions {
  labels?: ColorPickerLabels;
  storage?: KeyValueStorage | null;
  recentKey?: string;
  userKey?: string;
  accent?: string;
  allowNone?: boolean;
  rememberCustom?: boolean;
  hexMaxLength?: number;
  extraActions?: ((input: HTMLInputElement) => readonly ExtraAction[]) | null;
  eyedropper?: (() => Promise<string | null>) | null;
}

export interface ColorPickerController {
  open(input: HTMLInputElement, anchor?: HTMLElement | null): HTMLElement;
  close(): void;
  readonly menu: HTMLElement | null;
  recent(): string[];
  user(): string[];
}

const MAX_RECENT = 10;
const MAX_USER = 30;

function defaultStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function createColorPickerController(options: ColorPickerOptions = {}): ColorPickerController {
  const labels = options.labels ?? {};
  const store = createStore({
    storage: options.storage === undefined ? defaultStorage() : options.storage,
    recentKey: options.recentKey ?? 'tavro.office.recent-colors.v1',
    userKey: options.userKey ?? 'tavro.office.user-colors.v1',
    maxRecent: MAX_RECENT,
    maxUser: MAX_USER,
  });
  let menu: HTMLElement | null = null;
  let cleanup: (() => void) | null = null;

  const close = (): void => {
    if (menu) closeFloating(menu, 'close');
  };

  const open = (input: HTMLInputElement, anchorArg?: HTMLElement | null): HTMLElement => {
    const doc = requireDocument('createColorPickerController', input?.ownerDocument);
    const win = doc.defaultView ?? window;
    close();
    const anchor = anchorArg ?? input;
    const current = normalizeHex(input.value) ?? '#000000';
    const node = el(doc, 'div', { className: 'tavro-ui-popover tavro-ui-color-menu', attrs: { role: 'dialog', 'aria-label': labels.menu ?? 'Colors' } });
    let hsv = rgbToHsv(hexToRgb(current) ?? { r: 0, g: 0, b: 0 });

    const apply = (color: string, final: boolean): void => {
      delete input.dataset['tavroColor'];
      input.value = color;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      if (final) input.dispatchEvent(new Event('change', { bubbles: true }));
    };
    const choose = (color: string): void => {
      apply(color, true);
      store.addRecent(color);
      close();
    };
    const finishCustom = (color: string, closeAfter: boolean): void => {
      apply(color, true);
      store.addRecent(color);
      if (options.rememberCustom) store.addUser(color);
      if (closeAfter) close();
    };
    const separator = (): HTMLElement => el(doc, 'div', { className: 'tavro-ui-menu-separator', attrs: { role: 'separator' } });
    const action = (text: string, className: string, run: () => void, arrow = false): HTMLButtonElement => {
      const item = button(doc, text, `tavro-ui-menu-action ${className}`);
      if (arrow) {
        const drawing = icon('chevron-right', 'tavro-ui-menu-arrow');
        if (drawing) item.append(drawing);
      }
      item.addEventListener('click', run);
      return item;
    };
    const palette = (title: string, colors: readonly string[], columns: number, className: string): HTMLElement => {
      const titleId = uniqueId('tavro-ui-color-section');
      const list = el(doc, 'div', { className: `tavro-ui-swatches ${className}`, attrs: { role: 'listbox', 'aria-labelledby': titleId } });
      list.style.gridTemplateColumns = `repeat(${columns}, 1fr)`;
      for (const color of colors) {
        const swatch = el(doc, 'div', { className: 'tavro-ui-swatch', attrs: { role: 'option', 'aria-label': color, title: color, 'aria-selected': String(color === current) } });
        swatch.style.backgroundColor = color;
        swatch.dataset['color'] = color;
        list.append(swatch);
      }
      bindOptionList(list, { columns, onActivate: (swatch) => choose(swatch.dataset['color'] ?? current), onEscape: () => close() });
      return el(doc, 'div', { className: 'tavro-ui-color-section' }, [el(doc, 'div', { className: 'tavro-ui-color-section-title', text: title, attrs: { id: titleId } }), list]);
    };

    if (input.dataset['allowTransparent'] === 'true') {
      node.append(
        action(labels.transparent ?? 'Transparent', 'tavro-ui-color-transparent', () => {
          input.dataset['tavroColor'] = 'transparent';
          dispatchInputAndChange(input);
          close();
        }),
        separator(),
      );
    }
    if (options.allowNone || input.dataset['allowNone'] === 'true') {
      node.append(
        action(labels.none ?? 'None', 'tavro-ui-color-none', () => {
          input.dispatchEvent(new CustomEvent('tavro:color-none', { bubbles: true, detail: { kind: 'none', command: input.dataset['tavroCommand'] ?? '' } }));
          close();
        }),
        separator(),
      );
    }
    node.append(palette(labels.standardColors ?? 'Standard colours', STANDARD, 10, 'tavro-ui-standard-colors'));
    // Theme columns are shown as columns of shades: row r holds shade r of every column.
    const columns = themeColumns(options.accent ?? null);
    const byRow = Array.from({ length: 6 }, (_, r) => columns.map((column) => column[r] ?? '#000000')).flat();
    node.append(palette(labels.themeColors ?? 'Theme colours', byRow, 10, 'tavro-ui-theme-colors'));
    if (store.user().length > 0) node.append(palette(labels.userColors ?? 'User-defined colours', store.user(), 10, 'tavro-ui-user-colors'));
    if (store.recent().length > 0) node.append(palette(labels.lastUsedColors ?? 'Last used colours', store.recent(), 10, 'tavro-ui-recent-colors'));
    node.append(separator());

    // The advanced area.
    const advanced = el(doc, 'div', { className: 'tavro-ui-color-advanced', attrs: { hidden: true } });
    const square = el(doc, 'div', { className: 'tavro-ui-sv-square', attrs: { 'aria-hidden': 'true' } });
    const thumb = el(doc, 'div', { className: 'tavro-ui-sv-thumb' });
    square.append(thumb);
    const hue = el(doc, 'input', { className: 'tavro-ui-hue', attrs: { type: 'range', min: 0, max: 359, step: 1, 'aria-label': labels.hue ?? 'Hue' } });
    const preview = el(doc, 'div', { className: 'tavro-ui-color-preview', attrs: { role: 'img', 'aria-label': labels.preview ?? 'Preview' } });
    const hex = el(doc, 'input', {
      className: 'tavro-ui-input tavro-ui-hex',
      attrs: { type: 'text', maxlength: options.hexMaxLength ?? 7, spellcheck: 'false', 'aria-label': labels.enterHexColor ?? 'Hexadecimal colour', placeholder: '#rrggbb' },
    });
    const paint = (): void => {
      const color = rgbToHex(hsvToRgb(hsv));
      square.style.backgroundColor = rgbToHex(hsvToRgb({ h: hsv.h, s: 1, v: 1 }));
      thumb.style.left = `${hsv.s * 100}%`;
      thumb.style.top = `${(1 - hsv.v) * 100}%`;
      preview.style.backgroundColor = color;
      hue.value = String(Math.round(hsv.h) % 360);
      if (doc.activeElement !== hex) hex.value = color;
      hex.removeAttribute('aria-invalid');
    };
    const fromPointer = (event: PointerEvent): void => {
      const r = square.getBoundingClientRect();
      hsv = { h: hsv.h, s: Math.min(1, Math.max(0, (event.clientX - r.left) / r.width)), v: 1 - Math.min(1, Math.max(0, (event.clientY - r.top) / r.height)) };
      paint();
      apply(rgbToHex(hsvToRgb(hsv)), false);
    };
    square.addEventListener('pointerdown', (event) => {
      square.setPointerCapture?.(event.pointerId);
      fromPointer(event);
      const move = (e: PointerEvent): void => fromPointer(e);
      const up = (): void => {
        square.removeEventListener('pointermove', move);
        square.removeEventListener('pointerup', up);
        finishCustom(rgbToHex(hsvToRgb(hsv)), false);
      };
      square.addEventListener('pointermove', move);
      square.addEventListener('pointerup', up);
    });
    hue.addEventListener('input', () => {
      hsv = { ...hsv, h: Number(hue.value) };
      paint();
      apply(rgbToHex(hsvToRgb(hsv)), false);
    });
    hue.addEventListener('change', () => finishCustom(rgbToHex(hsvToRgb(hsv)), false));
    hex.addEventListener('input', () => {
      const color = normalizeHex(hex.value);
      if (!color) {
        hex.setAttribute('aria-invalid', 'true');
        return;
      }
      hsv = rgbToHsv(hexToRgb(color) ?? { r: 0, g: 0, b: 0 });
      paint();
      apply(color, false);
    });
    const commitHex = (): void => {
      const color = normalizeHex(hex.value);
      if (!color) {
        hex.setAttribute('aria-invalid', 'true');
        return;
      }
      finishCustom(color, true);
    };
    hex.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        commitHex();
      }
    });
    hex.addEventListener('change', commitHex);
    const controls = el(doc, 'div', { className: 'tavro-ui-color-controls' }, [hue, el(doc, 'div', { className: 'tavro-ui-color-row' }, [preview, hex])]);
    const sampler = options.eyedropper;
    if (sampler) {
      const pick = action(labels.pickColorFromScreen ?? 'Pick color from screen', 'tavro-ui-eyedropper', () => {
        void sampler().then((color) => {
          const hexColor = color ? normalizeHex(color) : null;
          if (hexColor) finishCustom(hexColor, true);
        });
      });
      const drawing = icon('pipette');
      if (drawing) pick.prepend(drawing);
      controls.append(pick);
    }
    advanced.append(square, controls);
    const more = action(labels.moreColors ?? 'More colors...', 'tavro-ui-more-colors', () => {
      advanced.hidden = !advanced.hidden;
      more.setAttribute('aria-expanded', String(!advanced.hidden));
      paint();
      if (menu) positionFloating(menu, anchor);
      if (!advanced.hidden) hue.focus();
    });
    more.setAttribute('aria-expanded', 'false');
    node.append(more, advanced);
    for (const extra of options.extraActions?.(input) ?? []) {
      node.append(
        action(extra.label, `tavro-ui-color-extra tavro-ui-color-${extra.kind}`, () => {
          input.dispatchEvent(new CustomEvent('tavro:color-extra', { bubbles: true, detail: { kind: extra.kind, command: extra.command ?? input.dataset['tavroCommand'] ?? '' } }));
          close();
        }, extra.arrow === true),
      );
    }

    doc.body.append(node);
    node.classList.add('tavro-ui-floating');
    menu = node;
    const previous = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
    const reposition = (): void => {
      if (menu === node) positionFloating(node, anchor);
    };
    win.addEventListener('resize', reposition);
    cleanup = () => win.removeEventListener('resize', reposition);
    // Tracked like other floating nodes: Escape and presses outside (but not on the swatch) close it.
    trackFloating(node, anchor, previous, () => {
      cleanup?.();
      cleanup = null;
      if (menu === node) menu = null;
    });
    positionFloating(node, anchor);
    anchor.setAttribute('aria-expanded', 'true');
    (node.querySelector<HTMLElement>('[role="option"][tabindex="0"]') ?? node.querySelector<HTMLElement>('button'))?.focus();
    return node;
  };
  return {
    open,
    close,
    get menu() {
      return menu;
    },
    recent: () => store.recent(),
    user: () => store.user(),
  };
}

export interface OfficeColorPickerOptions extends ColorPickerOptions {
  gradientLabel?: string;
  pictureLabel?: string;
  removePictureLabel?: string;
}

// The office flavour: a longer hexadecimal field and the fill extras named by the input.
export function createOfficeColorPickerController(options: OfficeColorPickerOptions = {}): ColorPickerController {
  return createColorPickerController({
    hexMaxLength: 11,
    ...options,
    extraActions: (input) => {
      const extras: ExtraAction[] = [...(options.extraActions?.(input) ?? [])];
      const gradient = input.dataset['gradientCommand'];
      const picture = input.dataset['pictureCommand'];
      const removePicture = input.dataset['removePictureCommand'];
      if (gradient) extras.push({ kind: 'gradient', label: options.gradientLabel ?? 'Gradient', command: gradient, arrow: true });
      if (picture) extras.push({ kind: 'picture', label: options.pictureLabel ?? 'Picture…', command: picture });
      if (removePicture) extras.push({ kind: 'remove-picture', label: options.removePictureLabel ?? 'Remove picture', command: removePicture });
      return extras;
    },
  });
}
