// The gradient editor: preview (drag to set the angle), type, a ramp with one handle per stop,
// the selected stop's colour and offset, remove/reverse/save, geometry fields and saved
// gradients. Every change goes through the owner's applyStyle with its kind.
import type { KeyValueStorage } from '../colors/colors';
import { button, el, requireDocument, uniqueId } from './dom';
import {
  addStop,
  angleFromPointer,
  createPresetStore,
  gradientCss,
  MAX_STOPS,
  moveStop,
  normalizeGradientStyle,
  PRESET_KEY,
  removeStop,
  reverseStops,
  type GradientStyle,
  type GradientType,
} from './gradient';

export interface GradientEditorLabels {
  type?: string;
  linear?: string;
  radial?: string;
  diamond?: string;
  stops?: string;
  stop?: string;
  color?: string;
  offset?: string;
  removeStop?: string;
  reverse?: string;
  save?: string;
  angle?: string;
  shape?: string;
  circle?: string;
  ellipse?: string;
  centerX?: string;
  centerY?: string;
  radiusX?: string;
  radiusY?: string;
  saved?: string;
  deletePreset?: string;
  preview?: string;
}

export interface GradientEditorOptions {
  getStyle: () => unknown;
  applyStyle: (style: GradientStyle, kind: string) => void;
  types?: readonly GradientType[];
  labels?: GradientEditorLabels;
  maxStops?: number;
  presetKey?: string;
  storage?: KeyValueStorage | null;
}

export interface GradientEditor {
  element: HTMLElement;
  refresh(): void;
  readonly selected: number;
  destroy(): void;
}

function storageOrNull(): KeyValueStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function createGradientEditor(host: HTMLElement, options: GradientEditorOptions): GradientEditor {
  const doc = requireDocument('createGradientEditor', host?.ownerDocument);
  const labels = options.labels ?? {};
  const types = options.types ?? ['linear', 'radial', 'diamond'];
  const maxStops = Math.min(MAX_STOPS, options.maxStops ?? MAX_STOPS);
  const presets = createPresetStore(options.storage === undefined ? storageOrNull() : options.storage, options.presetKey ?? PRESET_KEY);
  let selected = 0;
  const style = (): GradientStyle => normalizeGradientStyle(options.getStyle(), types);
  const apply = (next: Partial<GradientStyle>, kind: string): void => {
    options.applyStyle(normalizeGradientStyle({ ...style(), ...next }, types), kind);
    refresh();
  };

  const field = (labelText: string, control: HTMLElement): HTMLElement => {
    const id = uniqueId('tavro-ui-gradient-field');
    control.id = id;
    return el(doc, 'div', { className: 'tavro-ui-field' }, [el(doc, 'label', { className: 'tavro-ui-field-label', text: labelText, attrs: { for: id } }), control]);
  };
  const numberInput = (min: number, max: number, step = 1): HTMLInputElement => el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'number', min, max, step } });

  const preview = el(doc, 'div', { className: 'tavro-ui-gradient-preview', attrs: { role: 'img', 'aria-label': labels.preview ?? 'Gradient preview' } });
  const typeSelect = el(doc, 'select', { className: 'tavro-ui-input' });
  for (const type of types) typeSelect.append(el(doc, 'option', { text: labels[type] ?? type[0]?.toUpperCase() + type.slice(1), attrs: { value: type } }));
  const ramp = el(doc, 'div', { className: 'tavro-ui-gradient-ramp', attrs: { role: 'group', 'aria-label': labels.stops ?? 'Gradient stops' } });
  const color = el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'color' } });
  const offset = numberInput(0, 100, 0.1);
  const remove = button(doc, labels.removeStop ?? 'Remove stop');
  const reverse = button(doc, labels.reverse ?? 'Reverse');
  const save = button(doc, labels.save ?? 'Save gradient');
  const angle = numberInput(-360, 360);
  const shape = el(doc, 'select', { className: 'tavro-ui-input' }, [
    el(doc, 'option', { text: labels.ellipse ?? 'Ellipse', attrs: { value: 'ellipse' } }),
    el(doc, 'option', { text: labels.circle ?? 'Circle', attrs: { value: 'circle' } }),
  ]);
  const centerX = numberInput(0, 100);
  const centerY = numberInput(0, 100);
  const radiusX = numberInput(2, 300);
  const radiusY = numberInput(2, 300);
  const angleField = field(labels.angle ?? 'Angle', angle);
  const shapeField = field(labels.shape ?? 'Shape', shape);
  const centerFields = [field(labels.centerX ?? 'Centre X (%)', centerX), field(labels.centerY ?? 'Centre Y (%)', centerY)];
  const radiusFields = [field(labels.radiusX ?? 'Radius X (%)', radiusX), field(labels.radiusY ?? 'Radius Y (%)', radiusY)];
  const savedTitleId = uniqueId('tavro-ui-gradient-saved');
  const saved = el(doc, 'div', { className: 'tavro-ui-gradient-presets', attrs: { role: 'list', 'aria-labelledby': savedTitleId } });
  const element = el(doc, 'div', { className: 'tavro-ui-gradient-editor' }, [
    preview,
    field(labels.type ?? 'Type', typeSelect),
    ramp,
    el(doc, 'div', { className: 'tavro-ui-gradient-stop-fields' }, [field(labels.color ?? 'Colour', color), field(labels.offset ?? 'Position (%)', offset)]),
    el(doc, 'div', { className: 'tavro-ui-field-actions' }, [remove, reverse, save]),
    angleField,
    shapeField,
    ...centerFields,
    ...radiusFields,
    el(doc, 'div', { className: 'tavro-ui-color-section-title', text: labels.saved ?? 'Saved gradients', attrs: { id: savedTitleId } }),
    saved,
  ]);
  host.append(element);

  const handleKey = (index: number) => (event: KeyboardEvent): void => {
    const stops = style().gradientStops;
    const stop = stops[index];
    if (!stop) return;
    const steps: Record<string, number> = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 5, PageDown: -5 };
    let target: number | null = null;
    if (steps[event.key] !== undefined) target = stop.offset + (steps[event.key] ?? 0);
    else if (event.key === 'Home') target = (stops[index - 1]?.offset ?? 0) + 1;
    else if (event.key === 'End') target = (stops[index + 1]?.offset ?? 100) - 1;
    else if (event.key === 'Delete' || event.key === 'Backspace') {
      event.preventDefault();
      const result = removeStop(stops, index);
      if (!result.refused) {
        selected = result.index;
        apply({ gradientStops: result.stops }, 'remove-stop-keyboard');
        ramp.querySelectorAll<HTMLElement>('.tavro-ui-gradient-handle')[selected]?.focus();
      }
      return;
    }
    if (target === null) return;
    event.preventDefault();
    const result = moveStop(stops, index, target);
    if (result.refused) return;
    apply({ gradientStops: result.stops }, 'offset-keyboard');
    ramp.querySelectorAll<HTMLElement>('.tavro-ui-gradient-handle')[index]?.focus();
  };

  const refresh = (): void => {
    const g = style();
    selected = Math.min(selected, g.gradientStops.length - 1);
    preview.style.backgroundImage = gradientCss(g);
    typeSelect.value = g.gradientType;
    ramp.style.backgroundImage = gradientCss({ ...g, gradientType: 'linear', gradientAngle: 90 });
    ramp.replaceChildren();
    g.gradientStops.forEach((stop, index) => {
      const handle = el(doc, 'div', {
        className: 'tavro-ui-gradient-handle',
        attrs: {
          role: 'slider',
          tabindex: index === selected ? 0 : -1,
          'aria-label': `${labels.stop ?? 'Stop'} ${index + 1}`,
          'aria-valuemin': 0,
          'aria-valuemax': 100,
          'aria-valuenow': stop.offset,
          'aria-valuetext': `${stop.offset}% ${stop.color}`,
          'aria-current': index === selected ? 'true' : null,
        },
      });
      handle.style.left = `${stop.offset}%`;
      handle.style.backgroundColor = stop.color === 'transparent' ? '' : stop.color;
      handle.addEventListener('focus', () => {
        if (selected !== index) {
          selected = index;
          syncStopFields();
        }
      });
      handle.addEventListener('keydown', handleKey(index));
      handle.addEventListener('dblclick', (event) => {
        event.stopPropagation();
        const result = removeStop(style().gradientStops, index);
        if (!result.refused) {
          selected = result.index;
          apply({ gradientStops: result.stops }, 'remove-stop');
        }
      });
      handle.addEventListener('pointerdown', (event) => {
        event.stopPropagation();
        selected = index;
        syncStopFields();
        if (index === 0 || index === g.gradientStops.length - 1) return;
        handle.setPointerCapture?.(event.pointerId);
        const move = (e: PointerEvent): void => {
          const r = ramp.getBoundingClientRect();
          const result = moveStop(style().gradientStops, index, ((e.clientX - r.left) / r.width) * 100);
          if (!result.refused) options.applyStyle(normalizeGradientStyle({ ...style(), gradientStops: result.stops }, types), 'drag-stop');
          handle.style.left = `${style().gradientStops[index]?.offset ?? 0}%`;
        };
        const up = (): void => {
          handle.removeEventListener('pointermove', move);
          handle.removeEventListener('pointerup', up);
          refresh();
        };
        handle.addEventListener('pointermove', move);
        handle.addEventListener('pointerup', up);
      });
      ramp.append(handle);
    });
    syncStopFields();
    angle.value = String(g.gradientAngle);
    shape.value = g.gradientShape;
    centerX.value = String(g.gradientCenterX);
    centerY.value = String(g.gradientCenterY);
    radiusX.value = String(g.gradientRadiusX);
    radiusY.value = String(g.gradientRadiusY);
    angleField.hidden = g.gradientType === 'radial';
    shapeField.hidden = g.gradientType !== 'radial';
    for (const f of centerFields) f.hidden = g.gradientType === 'linear';
    for (const f of radiusFields) f.hidden = g.gradientType !== 'radial';
    radiusFields[1]!.hidden = g.gradientType !== 'radial' || g.gradientShape === 'circle';
    renderPresets();
  };
  const syncStopFields = (): void => {
    const g = style();
    const stop = g.gradientStops[selected];
    if (!stop) return;
    color.value = stop.color === 'transparent' ? '#ffffff' : stop.color;
    offset.value = String(stop.offset);
    const inner = selected > 0 && selected < g.gradientStops.length - 1;
    offset.disabled = !inner;
    remove.disabled = !inner;
  };
  const renderPresets = (): void => {
    saved.replaceChildren();
    for (const preset of presets.list()) {
      const apply = button(doc, '', 'tavro-ui-gradient-preset', { 'aria-label': gradientCss(preset.data), title: gradientCss(preset.data) });
      apply.style.backgroundImage = gradientCss(preset.data);
      apply.addEventListener('click', () => {
        options.applyStyle(normalizeGradientStyle({ ...style(), ...preset.data }, types), 'preset');
        refresh();
      });
      const drop = button(doc, '×', 'tavro-ui-icon-button tavro-ui-gradient-preset-delete', { 'aria-label': labels.deletePreset ?? 'Delete saved gradient' });
      drop.addEventListener('click', () => {
        presets.remove(preset.id);
        renderPresets();
      });
      saved.append(el(doc, 'div', { className: 'tavro-ui-gradient-preset-item', attrs: { role: 'listitem' } }, [apply, drop]));
    }
  };

  ramp.addEventListener('pointerdown', (event) => {
    if (event.target !== ramp) return;
    const r = ramp.getBoundingClientRect();
    const stops = style().gradientStops;
    if (stops.length >= maxStops) return;
    const result = addStop(stops, ((event.clientX - r.left) / r.width) * 100);
    if (result.refused) return;
    selected = result.index;
    apply({ gradientStops: result.stops }, 'add-stop');
  });
  const dragAngle = (event: PointerEvent): void => {
    const g = style();
    if (g.gradientType === 'radial') return;
    const r = preview.getBoundingClientRect();
    const cx = g.gradientType === 'diamond' ? r.left + (r.width * g.gradientCenterX) / 100 : r.left + r.width / 2;
    const cy = g.gradientType === 'diamond' ? r.top + (r.height * g.gradientCenterY) / 100 : r.top + r.height / 2;
    options.applyStyle(normalizeGradientStyle({ ...g, gradientAngle: angleFromPointer(cx, cy, event.clientX, event.clientY) }, types), 'drag-angle');
    preview.style.backgroundImage = gradientCss(style());
    angle.value = String(style().gradientAngle);
  };
  preview.addEventListener('pointerdown', (event) => {
    preview.setPointerCapture?.(event.pointerId);
    dragAngle(event);
    const up = (): void => {
      preview.removeEventListener('pointermove', dragAngle);
      preview.removeEventListener('pointerup', up);
    };
    preview.addEventListener('pointermove', dragAngle);
    preview.addEventListener('pointerup', up);
  });
  typeSelect.addEventListener('change', () => {
    const type = typeSelect.value as GradientType;
    apply({ gradientType: type, gradientAngle: type === 'linear' ? 90 : 0 }, 'type');
  });
  color.addEventListener('input', () => {
    const stops = style().gradientStops.map((s, i) => (i === selected ? { ...s, color: color.value } : s));
    apply({ gradientStops: stops }, 'stop-color');
  });
  offset.addEventListener('change', () => {
    const result = moveStop(style().gradientStops, selected, Number(offset.value));
    if (!result.refused) apply({ gradientStops: result.stops }, 'stop-offset');
  });
  remove.addEventListener('click', () => {
    const result = removeStop(style().gradientStops, selected);
    if (!result.refused) {
      selected = result.index;
      apply({ gradientStops: result.stops }, 'remove-stop');
    }
  });
  reverse.addEventListener('click', () => apply({ gradientStops: reverseStops(style().gradientStops) }, 'reverse'));
  save.addEventListener('click', () => {
    presets.save(style());
    renderPresets();
  });
  const geometry = (input: HTMLInputElement | HTMLSelectElement, key: keyof GradientStyle, kind: string): void => {
    input.addEventListener('change', () => {
      const value = input instanceof HTMLSelectElement ? input.value : Number(input.value);
      if (typeof value === 'number' && !Number.isFinite(value)) return;
      apply({ [key]: key === 'gradientAngle' && typeof value === 'number' ? Math.min(360, Math.max(-360, value)) : value } as Partial<GradientStyle>, kind);
    });
  };
  geometry(angle, 'gradientAngle', 'angle');
  geometry(shape, 'gradientShape', 'shape');
  geometry(centerX, 'gradientCenterX', 'center');
  geometry(centerY, 'gradientCenterY', 'center');
  geometry(radiusX, 'gradientRadiusX', 'radius');
  geometry(radiusY, 'gradientRadiusY', 'radius');
  refresh();
  return {
    element,
    refresh,
    get selected() {
      return selected;
    },
    destroy: () => element.remove(),
  };
}
