// Line, corner, shadow and effects controls for drawing objects. The markup is built from
// element nodes; every control is named by its kind and reports through the owner's callbacks.
import { button, el, requireDocument, uniqueId } from './dom';
import { closeFloating, isFloatingOpen, openPopover } from './floating';

interface NumberControl {
  kind: string;
  label: string;
  min: number;
  max: number;
  step?: number;
  value: number;
  key: string;
}

const LINE: NumberControl[] = [
  { kind: 'line-width', label: 'Line width', min: 0, max: 40, step: 0.5, value: 1, key: 'lineWidth' },
  { kind: 'corner-radius', label: 'Corner radius', min: 0, max: 1000, value: 0, key: 'cornerRadius' },
];
const SHADOW: NumberControl[] = [
  { kind: 'shadow-angle', label: 'Angle', min: 0, max: 359, value: 90, key: 'shadowAngle' },
  { kind: 'shadow-distance', label: 'Distance', min: 0, max: 100, value: 6, key: 'shadowDistance' },
  { kind: 'shadow-blur', label: 'Blur', min: 0, max: 100, value: 12, key: 'shadowBlur' },
  { kind: 'shadow-opacity', label: 'Opacity', min: 0, max: 100, value: 25, key: 'shadowOpacity' },
];
const EFFECTS: NumberControl[] = [
  { kind: 'glow-radius', label: 'Glow radius', min: 0, max: 100, value: 8, key: 'glowRadius' },
  { kind: 'glow-opacity', label: 'Glow opacity', min: 0, max: 100, value: 38, key: 'glowOpacity' },
  { kind: 'soft-edges', label: 'Soft edges', min: 0, max: 50, value: 0, key: 'softEdges' },
  { kind: 'reflection-distance', label: 'Reflection distance', min: 0, max: 100, value: 4, key: 'reflectionDistance' },
  { kind: 'reflection-opacity', label: 'Reflection opacity', min: 0, max: 100, value: 24, key: 'reflectionOpacity' },
  { kind: 'reflection-blur', label: 'Reflection blur', min: 0, max: 40, value: 1, key: 'reflectionBlur' },
  { kind: 'reflection-size', label: 'Reflection size', min: 5, max: 100, value: 58, key: 'reflectionSize' },
];
const COLORS: { kind: string; label: string; value: string; keys: string[] }[] = [
  { kind: 'line-color', label: 'Line colour', value: '#667085', keys: ['lineColor', 'borderColor'] },
  { kind: 'shadow-color', label: 'Shadow colour', value: '#101828', keys: ['shadowColor'] },
  { kind: 'glow-color', label: 'Glow colour', value: '#5b8def', keys: ['glowColor'] },
];

export interface ObjectFormattingLabels {
  [kind: string]: string | undefined;
}

function labelled(doc: Document, text: string, control: HTMLElement): HTMLElement {
  const id = uniqueId('tavro-ui-object-field');
  control.id = id;
  return el(doc, 'div', { className: 'tavro-ui-field' }, [el(doc, 'label', { className: 'tavro-ui-field-label', text, attrs: { for: id } }), control]);
}

function numberField(doc: Document, spec: NumberControl, labels: ObjectFormattingLabels): HTMLElement {
  const input = el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'number', min: spec.min, max: spec.max, step: spec.step ?? 1, value: spec.value } });
  input.dataset['objectControl'] = spec.kind;
  return labelled(doc, labels[spec.kind] ?? spec.label, input);
}

function colorField(doc: Document, kind: string, labels: ObjectFormattingLabels): HTMLElement {
  const spec = COLORS.find((c) => c.kind === kind);
  const input = el(doc, 'input', { className: 'tavro-ui-color-input', attrs: { type: 'color', value: spec?.value ?? '#000000' } });
  input.dataset['objectControl'] = kind;
  return labelled(doc, labels[kind] ?? spec?.label ?? kind, input);
}

function presets(doc: Document, family: string, values: readonly string[], labels: ObjectFormattingLabels): HTMLElement {
  const group = el(doc, 'div', { className: 'tavro-ui-object-presets', attrs: { role: 'group', 'aria-label': labels[family] ?? family } });
  for (const value of values) {
    const b = button(doc, labels[`${family}-${value}`] ?? value[0]?.toUpperCase() + value.slice(1), 'tavro-ui-button tavro-ui-object-preset');
    b.dataset['presetFamily'] = family;
    b.dataset['preset'] = value;
    group.append(b);
  }
  return group;
}

// Builds the controls into the scope and returns it.
export function objectFormattingMarkup(scope: HTMLElement, labels: ObjectFormattingLabels = {}): HTMLElement {
  const doc = requireDocument('objectFormattingMarkup', scope?.ownerDocument);
  const style = el(doc, 'select', { className: 'tavro-ui-input' }, ['solid', 'dashed', 'dotted'].map((v) => el(doc, 'option', { text: labels[`line-style-${v}`] ?? v, attrs: { value: v } })));
  style.dataset['objectControl'] = 'line-style';
  const shadowMenu = el(doc, 'div', { className: 'tavro-ui-popover tavro-ui-shadow-menu', attrs: { role: 'dialog', 'aria-label': labels['shadow'] ?? 'Shadow', hidden: true } }, [
    presets(doc, 'shadow', ['none', 'soft', 'medium', 'strong'], labels),
    colorField(doc, 'shadow-color', labels),
    ...SHADOW.map((s) => numberField(doc, s, labels)),
  ]);
  const effectsMenu = el(doc, 'div', { className: 'tavro-ui-popover tavro-ui-effects-menu', attrs: { role: 'dialog', 'aria-label': labels['effects'] ?? 'Effects', hidden: true } }, [
    presets(doc, 'glow', ['none', 'soft', 'medium', 'strong'], labels),
    colorField(doc, 'glow-color', labels),
    ...EFFECTS.slice(0, 3).map((s) => numberField(doc, s, labels)),
    presets(doc, 'reflection', ['none', 'tight', 'half', 'full'], labels),
    ...EFFECTS.slice(3).map((s) => numberField(doc, s, labels)),
  ]);
  const shadowTrigger = button(doc, labels['shadow'] ?? 'Shadow', 'tavro-ui-button tavro-ui-shadow-trigger', { 'aria-haspopup': 'dialog', 'aria-expanded': 'false' });
  const effectsTrigger = button(doc, labels['effects'] ?? 'Effects', 'tavro-ui-button tavro-ui-effects-trigger', { 'aria-haspopup': 'dialog', 'aria-expanded': 'false' });
  shadowTrigger.dataset['objectMenu'] = 'shadow';
  effectsTrigger.dataset['objectMenu'] = 'effects';
  scope.append(
    colorField(doc, 'line-color', labels),
    numberField(doc, LINE[0] as NumberControl, labels),
    labelled(doc, labels['line-style'] ?? 'Line style', style),
    numberField(doc, LINE[1] as NumberControl, labels),
    shadowTrigger,
    effectsTrigger,
    shadowMenu,
    effectsMenu,
  );
  return scope;
}

export interface ObjectFormattingOptions {
  onChange?: ((kind: string, value: string | number) => void) | null;
  onPreset?: ((value: string) => void) | null;
  onEffectPreset?: ((family: 'glow' | 'reflection', value: string) => void) | null;
  openColorPicker?: ((input: HTMLInputElement, anchor: HTMLElement) => void) | null;
}

export interface ObjectFormattingMenu {
  sync(object: Readonly<Record<string, unknown>>): void;
}

export function bindObjectFormattingMenu(scope: HTMLElement, options: ObjectFormattingOptions = {}): ObjectFormattingMenu {
  const control = (kind: string): HTMLInputElement | HTMLSelectElement | null => scope.querySelector(`[data-object-control="${kind}"]`);
  const report = (event: Event): void => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement || target instanceof HTMLSelectElement)) return;
    const kind = target.dataset['objectControl'];
    if (!kind) return;
    const value = target instanceof HTMLInputElement && target.type === 'number' ? Number(target.value) : target.value;
    if (typeof value === 'number' && !Number.isFinite(value)) return;
    options.onChange?.(kind, value);
  };
  scope.addEventListener('input', report);
  scope.addEventListener('change', report);
  scope.addEventListener('click', (event) => {
    const target = event.target instanceof HTMLElement ? event.target : null;
    const preset = target?.closest<HTMLElement>('[data-preset]');
    if (preset) {
      const family = preset.dataset['presetFamily'];
      const value = preset.dataset['preset'] ?? '';
      if (family === 'shadow') options.onPreset?.(value);
      else if (family === 'glow' || family === 'reflection') options.onEffectPreset?.(family, value);
      return;
    }
    const trigger = target?.closest<HTMLElement>('[data-object-menu]');
    if (trigger) {
      const kind = trigger.dataset['objectMenu'];
      const menu = scope.querySelector<HTMLElement>(kind === 'shadow' ? '.tavro-ui-shadow-menu' : '.tavro-ui-effects-menu');
      if (!menu) return;
      if (isFloatingOpen(menu)) closeFloating(menu, 'toggle');
      else {
        menu.style.minWidth = kind === 'shadow' ? '286px' : '316px';
        openPopover(menu, { anchor: trigger, placement: 'bottom-start', gap: 4, focusFirst: true });
      }
      return;
    }
    const colorInput = target?.closest<HTMLInputElement>('input[type="color"][data-object-control]');
    if (colorInput && options.openColorPicker) {
      event.preventDefault();
      options.openColorPicker(colorInput, colorInput);
    }
  });
  const set = (kind: string, value: unknown): void => {
    const input = control(kind);
    if (!input || value === undefined || value === null) return;
    input.value = String(value);
  };
  return {
    sync(object) {
      for (const c of COLORS) set(c.kind, c.keys.map((k) => object[k]).find((v) => typeof v === 'string'));
      set('line-width', object['lineWidth']);
      set('line-style', object['lineStyle']);
      set('corner-radius', object['cornerRadius'] ?? object['radius']);
      for (const s of [...SHADOW, ...EFFECTS]) set(s.kind, object[s.key]);
      const disable = (selector: string, off: boolean): void => {
        for (const element of scope.querySelectorAll<HTMLInputElement | HTMLButtonElement | HTMLSelectElement>(selector)) element.disabled = off;
      };
      disable('.tavro-ui-shadow-trigger, .tavro-ui-shadow-menu input, .tavro-ui-shadow-menu button', object['canShadow'] === false);
      disable('.tavro-ui-effects-trigger, .tavro-ui-effects-menu input, .tavro-ui-effects-menu button', object['canEffects'] === false);
      disable('[data-object-control="corner-radius"]', object['canCornerRadius'] === false);
    },
  };
}
