// Trendlines through (x, y) pairs: least squares fits, polynomials by Gauss–Jordan elimination
// and moving averages, sampled for drawing.
import type { TrendType } from './types';

export interface TrendPoint {
  x: number;
  y: number;
}

const SAMPLES = 60;
const TINY = 1e-12;

function pairsOf(xs: readonly (number | null)[], ys: readonly (number | null)[]): TrendPoint[] {
  const out: TrendPoint[] = [];
  const n = Math.min(xs.length, ys.length);
  for (let i = 0; i < n; i++) {
    const x = xs[i];
    const y = ys[i];
    if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y)) out.push({ x, y });
  }
  return out;
}

// Ordinary least squares of v on u: [intercept, slope], or null when the points are degenerate.
function leastSquares(points: readonly { u: number; v: number }[]): [number, number] | null {
  const n = points.length;
  if (n < 2) return null;
  let su = 0, sv = 0, suu = 0, suv = 0;
  for (const { u, v } of points) {
    su += u;
    sv += v;
    suu += u * u;
    suv += u * v;
  }
  const d = n * suu - su * su;
  if (Math.abs(d) < TINY) return null;
  const slope = (n * suv - su * sv) / d;
  return [(sv - slope * su) / n, slope];
}

function polynomial(points: readonly TrendPoint[], order: number): number[] | null {
  const m = order + 1;
  if (points.length < m) return null;
  // Normal equations [m × (m + 1)].
  const a: number[][] = Array.from({ length: m }, () => new Array<number>(m + 1).fill(0));
  for (const { x, y } of points) {
    const powers: number[] = [1];
    for (let k = 1; k < 2 * m; k++) powers.push((powers[k - 1] as number) * x);
    for (let r = 0; r < m; r++) {
      const row = a[r] as number[];
      for (let c = 0; c < m; c++) row[c] = (row[c] as number) + (powers[r + c] as number);
      row[m] = (row[m] as number) + y * (powers[r] as number);
    }
  }
  for (let col = 0; col < m; col++) {
    let pivot = col;
    for (let r = col + 1; r < m; r++) if (Math.abs((a[r] as number[])[col] as number) > Math.abs((a[pivot] as number[])[col] as number)) pivot = r;
    if (Math.abs((a[pivot] as number[])[col] as number) < TINY) return null;
    [a[col], a[pivot]] = [a[pivot] as number[], a[col] as number[]];
    const prow = a[col] as number[];
    const p = prow[col] as number;
    for (let c = col; c <= m; c++) prow[c] = (prow[c] as number) / p;
    for (let r = 0; r < m; r++) {
      if (r === col) continue;
      const row = a[r] as number[];
      const f = row[col] as number;
      if (f === 0) continue;
      for (let c = col; c <= m; c++) row[c] = (row[c] as number) - f * (prow[c] as number);
    }
  }
  return a.map((row) => row[m] as number);
}

function sample(points: readonly TrendPoint[], f: (x: number) => number, positiveX = false): TrendPoint[] {
  let lo = Infinity;
  let hi = -Infinity;
  for (const p of points) {
    if (p.x < lo) lo = p.x;
    if (p.x > hi) hi = p.x;
  }
  const out: TrendPoint[] = [];
  for (let i = 0; i < SAMPLES; i++) {
    const x = lo + ((hi - lo) * i) / (SAMPLES - 1);
    if (positiveX && x <= 0) continue;
    const y = f(x);
    if (Number.isFinite(y)) out.push({ x, y });
  }
  return out;
}

export function trendlinePoints(
  xs: readonly (number | null)[],
  ys: readonly (number | null)[],
  type: TrendType,
  order = 2,
  period = 2,
): TrendPoint[] {
  if (type === 'none') return [];
  const points = pairsOf(xs, ys);
  if (points.length < 2) return [];
  switch (type) {
    case 'movingAverage': {
      const p = Math.max(2, Math.min(100, Math.round(period)));
      const out: TrendPoint[] = [];
      let sum = 0;
      for (let i = 0; i < points.length; i++) {
        sum += (points[i] as TrendPoint).y;
        if (i >= p) sum -= (points[i - p] as TrendPoint).y;
        if (i >= p - 1) out.push({ x: (points[i] as TrendPoint).x, y: sum / p });
      }
      return out;
    }
    case 'linear': {
      const fit = leastSquares(points.map(({ x, y }) => ({ u: x, v: y })));
      return fit ? sample(points, (x) => fit[0] + fit[1] * x) : [];
    }
    case 'exponential': {
      const fit = leastSquares(points.filter((p) => p.y > 0).map(({ x, y }) => ({ u: x, v: Math.log(y) })));
      return fit ? sample(points, (x) => Math.exp(fit[0] + fit[1] * x)) : [];
    }
    case 'logarithmic': {
      const fit = leastSquares(points.filter((p) => p.x > 0).map(({ x, y }) => ({ u: Math.log(x), v: y })));
      return fit ? sample(points, (x) => fit[0] + fit[1] * Math.log(x), true) : [];
    }
    case 'polynomial': {
      const coefficients = polynomial(points, Math.max(2, Math.min(6, Math.round(order))));
      if (!coefficients) return [];
      return sample(points, (x) => coefficients.reduceRight((acc, c) => acc * x + c, 0));
    }
    default:
      return [];
  }
}
