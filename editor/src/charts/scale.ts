// Value axes: rounded steps, bounds that include zero where a chart needs it, major and minor
// ticks (both capped) and tick label texts.

// More ticks than this on one axis say nothing more and cost painting time.
export const MAX_TICKS = 40;

export interface Bounds {
  min: number;
  max: number;
  // The automatic major unit, or null when a manual end made it meaningless.
  step: number | null;
}

export interface AxisLimits {
  min: number | null;
  max: number | null;
  major: number | null;
  minor: number | null;
}

export const NO_LIMITS: AxisLimits = Object.freeze({ min: null, max: null, major: null, minor: null });

export function niceAxisStep(raw: number, integer = false): number {
  if (!Number.isFinite(raw) || raw <= 0) return 1;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const f = raw / magnitude;
  let step: number;
  if (integer) {
    step = (f <= 1.5 ? 1 : f <= 3 ? 2 : f <= 7 ? 5 : 10) * magnitude;
    return Math.max(1, step);
  }
  step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10) * magnitude;
  return step;
}

function roundTo(value: number, digits = 12): number {
  return value === 0 ? 0 : Number(value.toPrecision(digits));
}

// Bounds over the finite values; `zero` includes 0 (value axes of category charts).
export function numericBounds(values: Iterable<number | null | undefined>, zero: boolean): Bounds {
  let min = Infinity;
  let max = -Infinity;
  let integer = true;
  for (const v of values) {
    if (typeof v !== 'number' || !Number.isFinite(v)) continue;
    if (v < min) min = v;
    if (v > max) max = v;
    if (integer && !Number.isInteger(v)) integer = false;
  }
  if (min === Infinity) return { min: 0, max: 1, step: 0.2 };
  if (min === max) {
    if (zero && min >= 0) {
      const top = Math.max(1, max);
      return { min: 0, max: top, step: niceAxisStep(top / 5, integer) };
    }
    if (zero && max <= 0) {
      const bottom = Math.min(-1, min);
      return { min: bottom, max: 0, step: niceAxisStep(-bottom / 5, integer) };
    }
    const d = min === 0 ? 1 : Math.abs(min) * 0.1;
    return { min: min - d, max: max + d, step: niceAxisStep((2 * d) / 5) };
  }
  if (zero && min >= 0) {
    const step = niceAxisStep(Math.max(max, 1) / 5, integer);
    return { min: 0, max: Math.max(step, roundTo(Math.ceil(max / step - 1e-9) * step)), step };
  }
  if (zero && max <= 0) {
    const step = niceAxisStep(Math.max(-min, 1) / 5, integer);
    return { min: Math.min(-step, roundTo(Math.floor(min / step + 1e-9) * step)), max: 0, step };
  }
  let lo = zero ? Math.min(0, min) : min;
  let hi = zero ? Math.max(0, max) : max;
  const pad = (hi - lo) * 0.04;
  lo -= pad;
  hi += pad;
  const step = niceAxisStep((hi - lo) / 5, integer && !zero ? false : integer);
  if (zero) {
    lo = roundTo(Math.floor(lo / step + 1e-9) * step);
    hi = roundTo(Math.ceil(hi / step - 1e-9) * step);
  }
  return { min: lo, max: hi, step };
}

// The chart's manual ends over automatic bounds.
export function axisBounds(auto: Bounds, limits: AxisLimits): Bounds {
  const manualMin = limits.min !== null && Number.isFinite(limits.min);
  const manualMax = limits.max !== null && Number.isFinite(limits.max);
  let min = manualMin ? (limits.min as number) : auto.min;
  let max = manualMax ? (limits.max as number) : auto.max;
  if (!(max > min)) {
    if (manualMax && !manualMin) min = max - (max === 0 ? 1 : Math.abs(max) * 0.1);
    else max = min + (min === 0 ? 1 : Math.abs(min) * 0.1);
  }
  return { min, max, step: manualMin || manualMax ? null : auto.step };
}

export interface Ticks {
  major: number[];
  minor: number[];
}

function run(min: number, max: number, unit: number, limit: number): number[] {
  const out: number[] = [];
  const first = Math.ceil(min / unit - 1e-9);
  for (let k = first; out.length < limit; k++) {
    const v = k * unit;
    if (v > max + unit * 1e-9) break;
    out.push(roundTo(v));
  }
  return out;
}

// A unit that would give more ticks than allowed is widened to the next rounded step that fits,
// so a tiny manual unit never floods the axis (minor ticks alike).
function fittedUnit(span: number, unit: number, limit: number): number {
  if (span / unit <= limit - 1) return unit;
  return niceAxisStep(span / (limit - 1));
}

export function tickValues(bounds: Bounds, major: number | null, minor: number | null): Ticks {
  const span = bounds.max - bounds.min;
  if (!(span > 0)) return { major: [bounds.min], minor: [] };
  const chosen = major && major > 0 ? major : bounds.step && bounds.step > 0 ? bounds.step : niceAxisStep(span / 5);
  const unit = fittedUnit(span, chosen, MAX_TICKS);
  const majors = run(bounds.min, bounds.max, unit, MAX_TICKS);
  let minors: number[] = [];
  if (minor && minor > 0 && minor < unit) {
    const minorUnit = fittedUnit(span, minor, MAX_TICKS * 5);
    const onMajor = (v: number): boolean => Math.abs(v / unit - Math.round(v / unit)) < 1e-6;
    minors = run(bounds.min, bounds.max, minorUnit, MAX_TICKS * 5).filter((v) => !onMajor(v));
  }
  return { major: majors, minor: minors };
}

export type TickPosition = 'outside' | 'inside' | 'cross' | 'none';

export function tickLength(position: TickPosition, minor = false): number {
  const length = position === 'outside' ? 4 : position === 'cross' ? 3 : position === 'inside' ? -4 : 0;
  return minor ? length / 2 : length;
}

const FORMATTERS = new Map<string, Intl.NumberFormat>();

function formatter(locale: string): Intl.NumberFormat {
  let f = FORMATTERS.get(locale);
  if (!f) {
    f = new Intl.NumberFormat(locale, { maximumFractionDigits: 6, useGrouping: true });
    FORMATTERS.set(locale, f);
  }
  return f;
}

export function formatNumber(value: number, locale = 'en-US'): string {
  if (!Number.isFinite(value)) return '';
  const abs = Math.abs(value);
  const short = (scaled: number, suffix: string): string => `${formatter(locale).format(Number(scaled.toPrecision(4)))}${suffix}`;
  if (abs >= 1e9) return short(value / 1e9, 'B');
  if (abs >= 1e6) return short(value / 1e6, 'M');
  if (abs !== 0 && abs < 1e-4) return value.toExponential(2);
  return formatter(locale).format(Number(value.toPrecision(8)));
}

// Maps a value of the bounds onto a pixel span (a vertical axis passes top > bottom).
export function valueMapper(bounds: Bounds, from: number, to: number): (value: number) => number {
  const span = bounds.max - bounds.min || 1;
  return (value) => from + ((value - bounds.min) / span) * (to - from);
}
