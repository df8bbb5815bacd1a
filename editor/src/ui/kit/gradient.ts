// The gradient model: normalising stops and styles, colours between stops, adding, moving,
// removing and reversing stops, CSS previews and the saved gradients.
import { hexToRgb, normalizeHex, type KeyValueStorage } from '../colors/colors';

export const MAX_STOPS = 10;
export const PRESET_KEY = 'tavro.office.gradient-presets.v1';
export const MAX_PRESETS = 24;

export type GradientType = 'linear' | 'radial' | 'diamond';

export interface GradientStop {
  color: string;
  offset: number;
}

export interface GradientStyle {
  fillType: 'gradient';
  gradientType: GradientType;
  gradientAngle: number;
  gradientShape: 'circle' | 'ellipse';
  gradientCenterX: number;
  gradientCenterY: number;
  gradientRadiusX: number;
  gradientRadiusY: number;
  gradientStops: GradientStop[];
  gradientColor1: string;
  gradientColor2: string;
  fillColor1: string;
  fillColor2: string;
}

function num(value: unknown): number | null {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : null;
}

function clampTo(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

const tenth = (value: number): number => Math.round(value * 10) / 10;

function stopColor(value: unknown, first: boolean): string {
  if (typeof value === 'string' && value.trim().toLowerCase() === 'transparent') return 'transparent';
  return normalizeHex(value) ?? (first ? '#ffffff' : '#000000');
}

export function normalizeStops(input: unknown): GradientStop[] {
  const raw = Array.isArray(input) ? input : [];
  const stops = raw
    .filter((s): s is Record<string, unknown> => typeof s === 'object' && s !== null)
    .map((s, index) => ({
      color: stopColor(s['color'], index === 0),
      offset: clampTo(num(s['offset']) ?? (index === 0 ? 0 : 100), 0, 100),
      index,
    }))
    .sort((a, b) => a.offset - b.offset || a.index - b.index)
    .slice(0, MAX_STOPS)
    .map(({ color, offset }) => ({ color, offset }));
  if (stops.length < 2) return [{ color: '#ffffff', offset: 0 }, { color: '#000000', offset: 100 }];
  const last = stops.length - 1;
  stops.forEach((stop, i) => {
    if (i === 0) stop.offset = 0;
    else if (i === last) stop.offset = 100;
    else stop.offset = Math.min(99.9, Math.max(stop.offset, tenth((stops[i - 1]?.offset ?? 0) + 0.1)));
  });
  return stops;
}

interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

function rgbaOf(color: string, other: string): Rgba {
  if (color === 'transparent') {
    const rgb = other === 'transparent' ? null : hexToRgb(other);
    return { r: rgb?.r ?? 0, g: rgb?.g ?? 0, b: rgb?.b ?? 0, a: 0 };
  }
  const rgb = hexToRgb(color) ?? { r: 0, g: 0, b: 0 };
  return { ...rgb, a: 1 };
}

function cssColor(c: Rgba): string {
  const r = Math.round(c.r);
  const g = Math.round(c.g);
  const b = Math.round(c.b);
  if (c.a >= 1) return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
  return `rgba(${r}, ${g}, ${b}, ${Number(c.a.toFixed(3))})`;
}

export function colorAt(input: readonly GradientStop[], offset: number): string {
  const stops = normalizeStops(input);
  const at = clampTo(offset, 0, 100);
  let right = stops.findIndex((s) => s.offset >= at);
  if (right <= 0) right = right < 0 ? stops.length - 1 : 1;
  const a = stops[right - 1] as GradientStop;
  const b = stops[right] as GradientStop;
  const span = b.offset - a.offset;
  const t = span > 0 ? clampTo((at - a.offset) / span, 0, 1) : 0;
  const x = rgbaOf(a.color, b.color);
  const y = rgbaOf(b.color, a.color);
  return cssColor({ r: x.r + (y.r - x.r) * t, g: x.g + (y.g - x.g) * t, b: x.b + (y.b - x.b) * t, a: x.a + (y.a - x.a) * t });
}

// A stop holds a plain colour; a translucent mix keeps its colour and drops the alpha.
function opaquePart(css: string): string {
  if (css.startsWith('#')) return css;
  const [r = 0, g = 0, b = 0] = (css.match(/[\d.]+/g) ?? []).map(Number);
  return cssColor({ r, g, b, a: 1 });
}

export interface StopChange {
  stops: GradientStop[];
  index: number;
  refused: boolean;
}

export function addStop(input: readonly GradientStop[], offset: number): StopChange {
  const stops = normalizeStops(input);
  const at = clampTo(Math.round(offset), 1, 99);
  if (stops.length >= MAX_STOPS) return { stops, index: -1, refused: true };
  const near = stops.findIndex((s) => Math.abs(s.offset - at) <= 0.5);
  if (near >= 0) return { stops, index: near, refused: false };
  const stop = { color: opaquePart(colorAt(stops, at)), offset: at };
  const next = [...stops, stop].sort((a, b) => a.offset - b.offset);
  return { stops: normalizeStops(next), index: next.indexOf(stop), refused: false };
}

const isInner = (stops: readonly GradientStop[], index: number): boolean => index > 0 && index < stops.length - 1;

export function removeStop(input: readonly GradientStop[], index: number): StopChange {
  const stops = normalizeStops(input);
  if (!isInner(stops, index)) return { stops, index, refused: true };
  return { stops: stops.filter((_, i) => i !== index), index: index - 1, refused: false };
}

export function moveStop(input: readonly GradientStop[], index: number, offset: number): StopChange {
  const stops = normalizeStops(input);
  if (!isInner(stops, index)) return { stops, index, refused: true };
  const low = (stops[index - 1]?.offset ?? 0) + 1;
  const high = (stops[index + 1]?.offset ?? 100) - 1;
  const stop = stops[index] as GradientStop;
  stop.offset = low > high ? stop.offset : tenth(clampTo(offset, low, high));
  return { stops, index, refused: false };
}

export function reverseStops(input: readonly GradientStop[]): GradientStop[] {
  return normalizeStops(
    normalizeStops(input)
      .map((s) => ({ color: s.color, offset: 100 - s.offset }))
      .reverse(),
  );
}

export function bestNewStopOffset(input: readonly GradientStop[]): number {
  const stops = normalizeStops(input);
  let best = 50;
  let widest = -1;
  for (let i = 1; i < stops.length; i += 1) {
    const gap = (stops[i]?.offset ?? 0) - (stops[i - 1]?.offset ?? 0);
    if (gap > widest) {
      widest = gap;
      best = (stops[i - 1]?.offset ?? 0) + gap / 2;
    }
  }
  return tenth(best);
}

export function normalizeAngle(degrees: number): number {
  return tenth(((degrees % 360) + 360) % 360);
}

export function normalizeGradientStyle(style: unknown, types: readonly GradientType[] = ['linear', 'radial', 'diamond']): GradientStyle {
  const s = typeof style === 'object' && style !== null ? (style as Record<string, unknown>) : {};
  const wanted = String(s['gradientType'] ?? '');
  const type: GradientType = (types as readonly string[]).includes(wanted) ? (wanted as GradientType) : (types[0] ?? 'linear');
  const fromPair = [
    { color: s['gradientColor1'] ?? s['fillColor1'], offset: 0 },
    { color: s['gradientColor2'] ?? s['fillColor2'], offset: 100 },
  ];
  const stops = normalizeStops(Array.isArray(s['gradientStops']) && s['gradientStops'].length > 0 ? s['gradientStops'] : fromPair);
  const radiusX = clampTo(num(s['gradientRadiusX']) ?? 70, 2, 300);
  const first = (stops[0] as GradientStop).color;
  const last = (stops[stops.length - 1] as GradientStop).color;
  return {
    fillType: 'gradient',
    gradientType: type,
    gradientAngle: num(s['gradientAngle']) ?? (type === 'linear' ? 90 : 0),
    gradientShape: s['gradientShape'] === 'circle' ? 'circle' : 'ellipse',
    gradientCenterX: clampTo(num(s['gradientCenterX']) ?? 50, 0, 100),
    gradientCenterY: clampTo(num(s['gradientCenterY']) ?? 50, 0, 100),
    gradientRadiusX: radiusX,
    gradientRadiusY: clampTo(num(s['gradientRadiusY']) ?? radiusX, 2, 300),
    gradientStops: stops,
    gradientColor1: first,
    gradientColor2: last,
    fillColor1: first,
    fillColor2: last,
  };
}

function stopList(stops: readonly GradientStop[]): string {
  return stops.map((s) => `${s.color} ${tenth(s.offset)}%`).join(', ');
}

export function gradientCss(style: unknown): string {
  const g = normalizeGradientStyle(style);
  const stops = stopList(g.gradientStops);
  const at = `at ${g.gradientCenterX}% ${g.gradientCenterY}%`;
  if (g.gradientType === 'radial') {
    const ry = g.gradientShape === 'circle' ? g.gradientRadiusX : g.gradientRadiusY;
    return `radial-gradient(${g.gradientRadiusX}% ${ry}% ${at}, ${stops})`;
  }
  if (g.gradientType === 'diamond') return `conic-gradient(from ${g.gradientAngle}deg ${at}, ${stops}, ${g.gradientColor1})`;
  return `linear-gradient(${g.gradientAngle}deg, ${stops})`;
}

// The angle of a point around a centre, clockwise from straight up, 0–360 with one decimal.
export function angleFromPointer(centerX: number, centerY: number, x: number, y: number): number {
  return normalizeAngle((Math.atan2(x - centerX, centerY - y) * 180) / Math.PI);
}

export interface GradientPreset {
  id: string;
  data: Omit<GradientStyle, 'fillType'>;
}

export interface PresetStore {
  list(): GradientPreset[];
  save(style: unknown): GradientPreset[];
  remove(id: string): GradientPreset[];
}

// The list lives in memory for the session and is mirrored to storage when storage works.
export function createPresetStore(storage: KeyValueStorage | null, key = PRESET_KEY, now: () => number = Date.now): PresetStore {
  const load = (): GradientPreset[] => {
    try {
      const parsed: unknown = JSON.parse(storage?.getItem(key) ?? '[]');
      if (!Array.isArray(parsed)) return [];
      return parsed
        .filter((p): p is { id: unknown; data: unknown } => typeof p === 'object' && p !== null)
        .map((p) => {
          const { fillType: _ignored, ...data } = normalizeGradientStyle(p.data);
          return { id: String(p.id), data };
        })
        .slice(0, MAX_PRESETS);
    } catch {
      return [];
    }
  };
  let presets = load();
  const write = (list: GradientPreset[]): GradientPreset[] => {
    presets = list;
    try {
      storage?.setItem(key, JSON.stringify(list));
    } catch {
      // The presets live on for this session only.
    }
    return list.slice();
  };
  return {
    list: () => presets.slice(),
    save(style) {
      const { fillType: _ignored, ...data } = normalizeGradientStyle(style);
      const same = JSON.stringify(data);
      const id = `gradient-${now()}-${Math.random().toString(36).slice(2, 8)}`;
      return write([{ id, data }, ...presets.filter((p) => JSON.stringify(p.data) !== same)].slice(0, MAX_PRESETS));
    },
    remove: (id) => write(presets.filter((p) => p.id !== id)),
  };
}
