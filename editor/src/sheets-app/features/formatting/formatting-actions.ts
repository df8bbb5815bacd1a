// The Home tab's formatting commands: font, alignment and number groups. Toggles show the
// selection's state (on, off or mixed) and press against it: a mixed Bold makes all bold.
import type { CaseMode, ToggleState } from '../../../engine/commands/cell-formats';
import type { JsonRecord } from '../../../engine/workbook-model';
import { DEFAULT_FONT, FONT_CATALOG } from '../../../ui/fonts/fonts';
import { createColorPickerController, type ColorPickerController } from '../../../ui/kit/color-picker';
import { openFontPicker } from '../../../ui/kit/font-picker';
import { t, textLanguage } from '../../../ui/texts';
import type { RibbonAction, RibbonMenuItem, SheetsApp } from '../feature';
import { activeStyle, applyPatch, formatStateOf, selectedRanges } from './format-state';
import { wrappedRowHeights } from './wrap-heights';

type ToggleKey = 'bold' | 'italic' | 'underline' | 'strike';

const DEFAULT_SIZE = 11;
const RECENT_COLORS_KEY = 'tavroSheetsLastColors';

// A Home-tab control of the family's own: the ribbon places it, nothing runs on a click.
function control(id: string, group: string, textKey: string, fallback: string, parts: Pick<RibbonAction, 'render' | 'sync' | 'groupTextKey' | 'groupFallback'>): RibbonAction {
  return { id, tab: 'home', group, textKey, fallback, run: () => undefined, ...parts };
}

// A Home-tab command drawn as its icon alone.
function iconCommand(id: string, group: string, textKey: string, fallback: string, icon: string, parts: Pick<RibbonAction, 'run' | 'pressed'>): RibbonAction {
  return { id, tab: 'home', group, textKey, fallback, icon, iconOnly: true, ...parts };
}

function pressedOf(state: ToggleState | undefined): boolean | 'mixed' {
  return state === 'mixed' ? 'mixed' : state === 'on';
}

function toggle(key: ToggleKey, textKey: string, fallback: string, icon: string, shortcut: string): RibbonAction {
  return {
    id: key === 'strike' ? 'strikethrough' : key,
    tab: 'home',
    group: 'font',
    groupTextKey: 'font',
    groupFallback: 'Font',
    textKey,
    fallback,
    icon,
    iconOnly: true,
    shortcut,
    pressed: (app) => pressedOf(formatStateOf(app)?.[key]),
    run(app) {
      // Mixed and off both turn the format on.
      const on = formatStateOf(app)?.[key] === 'on';
      applyPatch(app, { [key]: !on }, t(textKey, fallback));
    },
  };
}

function choice(id: string, group: 'alignment' | 'number', key: 'align' | 'valign', value: string, textKey: string, fallback: string, icon: string): RibbonAction {
  return {
    id,
    tab: 'home',
    group,
    groupTextKey: 'alignment',
    groupFallback: 'Alignment',
    textKey,
    fallback,
    icon,
    iconOnly: true,
    pressed: (app) => {
      const shown = formatStateOf(app)?.[key] ?? '';
      return shown === 'mixed' ? 'mixed' : shown === value;
    },
    run(app) {
      // Pressing the alignment already shown goes back to the default.
      const same = formatStateOf(app)?.[key] === value;
      applyPatch(app, { [key]: same ? null : value }, t(textKey, fallback));
    },
  };
}

function sizeOf(style: JsonRecord): number {
  const size = Number(style['fontSize']);
  return Number.isFinite(size) && size > 0 ? size : DEFAULT_SIZE;
}

function clampSize(size: number): number {
  return Math.min(240, Math.max(1, Math.round(size * 2) / 2));
}

function fontFamilyControl(): RibbonAction {
  return control('font-family', 'font', 'fontFamilyControl', 'Font', {
    render(app) {
      const button = app.doc.createElement('button');
      button.type = 'button';
      button.className = 'ribbon-field ribbon-font-family';
      button.setAttribute('aria-haspopup', 'listbox');
      button.addEventListener('click', () => {
        openFontPicker({
          anchor: button,
          catalog: FONT_CATALOG,
          selected: String(activeStyle(app)['fontFamily'] ?? DEFAULT_FONT),
          labels: { fonts: t('fontFamilyControl', 'Font'), usedFonts: t('usedFonts', 'Used fonts') },
          onSelect: (family) => applyPatch(app, { fontFamily: family === DEFAULT_FONT ? null : family }, t('fontFamilyControl', 'Font')),
        });
      });
      return button;
    },
    sync(app, element) {
      const family = String(activeStyle(app)['fontFamily'] || DEFAULT_FONT);
      element.textContent = family;
      element.title = t('fontFamilyControl', 'Font');
      element.setAttribute('aria-label', `${t('fontFamilyControl', 'Font')}: ${family}`);
    },
  });
}

function fontSizeControl(): RibbonAction {
  return control('font-size', 'font', 'fontSizeControl', 'Font size', {
    render(app) {
      const input = app.doc.createElement('input');
      input.className = 'ribbon-field ribbon-font-size';
      input.dataset['ribbonFontSize'] = '';
      input.setAttribute('min', '1');
      input.setAttribute('max', '240');
      input.setAttribute('step', '0.5');
      // Applied on commit (Enter, leaving the field or a choice from the list), not per key.
      input.addEventListener('change', () => {
        const size = Number(input.value.replace(',', '.'));
        if (!Number.isFinite(size) || size <= 0) return;
        const next = clampSize(size);
        if (next !== sizeOf(activeStyle(app))) applyPatch(app, { fontSize: next === DEFAULT_SIZE ? null : next }, t('fontSizeControl', 'Font size'));
      });
      input.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') input.dispatchEvent(new Event('change', { bubbles: true }));
      });
      return input;
    },
    sync(app, element) {
      const input = element as HTMLInputElement;
      if (app.doc.activeElement !== input) input.value = String(sizeOf(activeStyle(app)));
      input.title = t('fontSizeControl', 'Font size');
      input.setAttribute('aria-label', t('fontSizeControl', 'Font size'));
    },
  });
}

function growShrink(id: string, step: 1 | -1, textKey: string, fallback: string, icon: string): RibbonAction {
  return iconCommand(id, 'font', textKey, fallback, icon, {
    run(app) {
      const next = Math.min(240, Math.max(1, Math.round(sizeOf(activeStyle(app))) + step));
      applyPatch(app, { fontSize: next === DEFAULT_SIZE ? null : next }, t(textKey, fallback));
    },
  });
}

// One colour menu per kind and language, so its texts follow a change of language.
const colorMenus = new Map<string, ColorPickerController>();
function colorController(app: SheetsApp, key: 'textColor' | 'fillColor'): ColorPickerController {
  const id = `${key}:${textLanguage()}`;
  let controller = colorMenus.get(id);
  if (!controller) {
    controller = createColorPickerController({
      storage: app.storage,
      recentKey: RECENT_COLORS_KEY,
      allowNone: true,
      labels: {
        none: key === 'textColor' ? t('automatic', 'Automatic') : t('noFill', 'No Fill'),
        standardColors: t('standardColors', 'Standard Colors'),
        themeColors: t('themeColors', 'Theme Colors'),
        lastUsedColors: t('lastUsedColors', 'Last Used Colors'),
        moreColors: t('moreColors', 'More Colors…'),
      },
    });
    colorMenus.set(id, controller);
  }
  return controller;
}

// A colour command: the face applies the colour last chosen, the arrow opens the colour menu.
function colorControl(id: 'text-color' | 'fill-color', key: 'textColor' | 'fillColor', textKey: string, fallback: string, icon: string, initial: string): RibbonAction {
  return control(id, 'font', textKey, fallback, {
    render(app) {
      const doc = app.doc;
      const wrap = doc.createElement('span');
      wrap.className = 'ribbon-split ribbon-color';
      const face = doc.createElement('button');
      face.type = 'button';
      face.className = 'ribbon-button ribbon-small ribbon-icon-only';
      face.dataset['command'] = id;
      face.dataset['lucide'] = icon;
      const swatch = doc.createElement('span');
      swatch.className = 'ribbon-swatch';
      face.append(swatch);
      const arrow = doc.createElement('button');
      arrow.type = 'button';
      arrow.className = 'ribbon-split-arrow';
      arrow.setAttribute('aria-haspopup', 'menu');
      const input = doc.createElement('input');
      input.type = 'color';
      input.hidden = true;
      input.className = 'tavro-ui-color-hidden';
      input.value = initial;
      let current: string | null = initial;
      const paint = (): void => {
        swatch.style.background = current ?? 'transparent';
      };
      const apply = (color: string | null): void => {
        current = color;
        paint();
        const label = color === null && key === 'textColor' ? t('automaticFontColor', 'Automatic font color') : t(textKey, fallback);
        applyPatch(app, { [key]: color }, label);
      };
      face.addEventListener('click', () => apply(current));
      input.addEventListener('change', () => apply(input.value));
      input.addEventListener('tavro:color-none', () => apply(null));
      arrow.addEventListener('click', () => colorController(app, key).open(input, arrow));
      wrap.append(face, arrow, input);
      paint();
      return wrap;
    },
    sync(_app, element) {
      const face = element.querySelector<HTMLElement>('.ribbon-icon-only');
      const arrow = element.querySelector<HTMLElement>('.ribbon-split-arrow');
      face?.setAttribute('aria-label', t(textKey, fallback));
      if (face) face.title = t(textKey, fallback);
      arrow?.setAttribute('aria-label', `${t(textKey, fallback)}: ${t('moreColors', 'More Colors…')}`);
      if (arrow) arrow.title = t(textKey, fallback);
    },
  });
}

const NUMBER_FORMATS: readonly (readonly [string, string, string])[] = [
  ['', 'general', 'General'],
  ['number', 'number', 'Number'],
  ['currency', 'currency', 'Currency'],
  ['percent', 'percent', 'Percent'],
  ['text', 'textFormat', 'Text'],
  ['shortDate', 'shortDate', 'Short Date'],
  ['longDate', 'longDate', 'Long Date'],
  ['time', 'timeValue', 'Time'],
  ['dateTime', 'dateAndTimeFormat', 'Date & Time'],
  ['accounting', 'accountingFormat', 'Accounting'],
  ['boolean', 'booleanFormat', 'Boolean'],
  ['scientific', 'scientificFormat', 'Scientific'],
];

function numberFormatControl(): RibbonAction {
  return control('number-format', 'number', 'numberFormatControl', 'Number format', {
    groupTextKey: 'number',
    groupFallback: 'Number',
    render(app) {
      const select = app.doc.createElement('select');
      select.className = 'ribbon-field ribbon-number-format';
      for (const [value] of NUMBER_FORMATS) {
        const option = app.doc.createElement('option');
        option.value = value;
        select.append(option);
      }
      const mixed = app.doc.createElement('option');
      mixed.value = 'mixed';
      mixed.hidden = true;
      select.append(mixed);
      select.addEventListener('change', () => {
        if (select.value === 'mixed') return;
        applyPatch(app, { numFormat: select.value || null }, t('numberFormatControl', 'Number format'));
      });
      return select;
    },
    sync(app, element) {
      const select = element as HTMLSelectElement;
      NUMBER_FORMATS.forEach(([, key, fallback], i) => {
        const option = select.options[i];
        if (option) option.textContent = t(key, fallback);
      });
      const last = select.options[NUMBER_FORMATS.length];
      if (last) last.textContent = '';
      const shown = formatStateOf(app)?.numFormat ?? '';
      select.value = NUMBER_FORMATS.some(([value]) => value === shown) ? shown : shown === 'mixed' ? 'mixed' : '';
      select.title = t('numberFormatControl', 'Number format');
      select.setAttribute('aria-label', t('numberFormatControl', 'Number format'));
    },
  });
}

function decimalsOf(style: JsonRecord): number {
  const d = Number(style['decimals']);
  return Number.isInteger(d) && d >= 0 && d <= 10 ? d : 2;
}

function decimalsAction(id: string, step: 1 | -1, textKey: string, fallback: string, icon: string): RibbonAction {
  return iconCommand(id, 'number', textKey, fallback, icon, {
    run(app) {
      const style = activeStyle(app);
      const next = Math.min(10, Math.max(0, decimalsOf(style) + step));
      const patch: JsonRecord = { decimals: next };
      // Decimals show only in a number format; a general cell becomes a number.
      if (!style['numFormat'] || style['numFormat'] === 'general') patch['numFormat'] = 'number';
      applyPatch(app, patch, t(textKey, fallback));
    },
  });
}

function formatButton(id: string, value: string, textKey: string, fallback: string, icon: string): RibbonAction {
  return iconCommand(id, 'number', textKey, fallback, icon, {
    pressed: (app) => formatStateOf(app)?.numFormat === value,
    run: (app) => applyPatch(app, { numFormat: value }, t(textKey, fallback)),
  });
}

const CLEARED_FORMAT: JsonRecord = {
  bold: null,
  italic: null,
  underline: null,
  strike: null,
  fontFamily: null,
  fontSize: null,
  textColor: null,
  fillColor: null,
  align: null,
  valign: null,
  wrap: null,
  numFormat: null,
  decimals: null,
};

function changeCaseTo(app: SheetsApp, mode: CaseMode): void {
  const selection = app.session.selection;
  app.dispatch({ type: 'changeCase', sheet: selection.sheetId, ranges: selectedRanges(selection), mode });
  app.grid?.focus();
}

const CASE_MENU: readonly RibbonMenuItem[] = [
  { id: 'case-lower', textKey: 'lowercase', fallback: 'lowercase', run: (app) => changeCaseTo(app, 'lower') },
  { id: 'case-upper', textKey: 'uppercase', fallback: 'UPPERCASE', run: (app) => changeCaseTo(app, 'upper') },
  { id: 'case-words', textKey: 'capitalizeEachWord', fallback: 'Capitalize Each Word', run: (app) => changeCaseTo(app, 'words') },
];

export const FORMATTING_ACTIONS: readonly RibbonAction[] = [
  fontFamilyControl(),
  fontSizeControl(),
  growShrink('font-size-increase', 1, 'increaseFontSize', 'Increase font size', 'a-arrow-up'),
  growShrink('font-size-decrease', -1, 'decreaseFontSize', 'Decrease font size', 'a-arrow-down'),
  { ...toggle('bold', 'bold', 'Bold', 'bold', 'Ctrl+B'), breakBefore: true },
  toggle('italic', 'italic', 'Italic', 'italic', 'Ctrl+I'),
  toggle('underline', 'underlineControl', 'Underline', 'underline', 'Ctrl+U'),
  toggle('strike', 'strikethrough', 'Strikethrough', 'strikethrough', 'Ctrl+5'),
  colorControl('text-color', 'textColor', 'textColorControl', 'Font color', 'baseline', '#c00000'),
  colorControl('fill-color', 'fillColor', 'fillColor', 'Fill color', 'paint-bucket', '#ffff00'),
  {
    id: 'change-case',
    tab: 'home',
    group: 'font',
    textKey: 'changeCase',
    fallback: 'Change Case',
    icon: 'case-sensitive',
    iconOnly: true,
    kind: 'menu',
    menu: () => CASE_MENU,
    run: () => undefined,
  },
  {
    id: 'clear-formatting',
    tab: 'home',
    group: 'font',
    textKey: 'clearFormattingControl',
    fallback: 'Clear formatting',
    icon: 'remove-formatting',
    iconOnly: true,
    run: (app) => applyPatch(app, CLEARED_FORMAT, t('clearFormats', 'Clear formats')),
  },
  choice('align-top', 'alignment', 'valign', 'top', 'top', 'Top', 'align-vertical-justify-start'),
  choice('align-middle', 'alignment', 'valign', 'middle', 'middle', 'Middle', 'align-vertical-justify-center'),
  choice('align-bottom', 'alignment', 'valign', 'bottom', 'bottom', 'Bottom', 'align-vertical-justify-end'),
  { ...choice('align-left', 'alignment', 'align', 'left', 'alignLeftControl', 'Align left', 'align-left'), breakBefore: true },
  choice('align-center', 'alignment', 'align', 'center', 'alignCenterControl', 'Center', 'align-center'),
  choice('align-right', 'alignment', 'align', 'right', 'alignRightControl', 'Align right', 'align-right'),
  {
    id: 'wrap-text',
    tab: 'home',
    group: 'alignment',
    textKey: 'wrapTextControl',
    fallback: 'Wrap text',
    icon: 'wrap-text',
    pressed: (app) => pressedOf(formatStateOf(app)?.wrap),
    run(app) {
      const on = formatStateOf(app)?.wrap === 'on';
      const patch = { wrap: on ? null : true };
      applyPatch(app, patch, t('wrapTextControl', 'Wrap text'), on ? undefined : (sheet, ranges) => wrappedRowHeights(app, sheet, ranges, patch));
    },
  },
  numberFormatControl(),
  { ...formatButton('format-percent', 'percent', 'percent', 'Percent', 'percent'), breakBefore: true },
  formatButton('format-currency', 'currency', 'currency', 'Currency', 'euro'),
  decimalsAction('decimals-decrease', -1, 'decreaseDecimalsControl', 'Decrease decimals', 'decimals-arrow-left'),
  decimalsAction('decimals-increase', 1, 'increaseDecimalsControl', 'Increase decimals', 'decimals-arrow-right'),
];
