// Draws one sparkline in a cell rectangle: line, column or win/loss, with the group's markers,
// axis and colours. Pure drawing from values; the caller clips to the cell's pane.
import type { JsonRecord } from '../../../engine/workbook-model';
import type { Rect } from '../../grid/layout';

const COLOR = /^#[0-9a-f]{6}$/i;

function color(v: unknown, fallback: string): string {
  return typeof v === 'string' && COLOR.test(v) ? v : fallback;
}

export interface SparkScale {
  min: number;
  max: number;
}

// Values with the group's rule for empty cells: "zero" draws 0, "gap" leaves a gap and
// "connect" joins the neighbours.
export function sparkValues(values: readonly (number | null)[], empty: unknown): (number | null)[] {
  if (empty === 'zero') return values.map((v) => v ?? 0);
  return [...values];
}

export function itemScale(values: readonly (number | null)[]): SparkScale | null {
  let min = Infinity;
  let max = -Infinity;
  for (const v of values) {
    if (v === null) continue;
    if (v < min) min = v;
    if (v > max) max = v;
  }
  return min === Infinity ? null : { min, max };
}

export function paintSparkline(ctx: CanvasRenderingContext2D, rect: Rect, group: JsonRecord, raw: readonly (number | null)[], scale: SparkScale | null): void {
  const values = sparkValues(raw, group['emptyCells']);
  const n = values.length;
  if (n === 0 || !scale) return;
  const type = group['type'] === 'column' || group['type'] === 'winLoss' ? group['type'] : 'line';
  const pad = Math.max(2, Math.min(4, rect.h * 0.15));
  const x0 = rect.x + pad;
  const w = Math.max(1, rect.w - 2 * pad);
  const y0 = rect.y + pad;
  const h = Math.max(1, rect.h - 2 * pad);
  const series = color(group['seriesColor'], '#13875a');
  const negative = color(group['negativeColor'], '#d64b45');
  const showNegative = group['showNegative'] !== false;
  let { min, max } = scale;
  if (type === 'winLoss') {
    min = -1;
    max = 1;
  } else if (type === 'column') {
    min = Math.min(0, min);
    max = Math.max(0, max);
  }
  if (max === min) {
    max += 1;
    min -= 1;
  }
  const yAt = (v: number): number => y0 + h - ((Math.min(max, Math.max(min, v)) - min) / (max - min)) * h;
  ctx.save();
  if (group['showAxis'] === true && min < 0 && max > 0) {
    ctx.strokeStyle = '#8a948f';
    ctx.lineWidth = 1;
    ctx.beginPath();
    const y = Math.round(yAt(0)) + 0.5;
    ctx.moveTo(x0, y);
    ctx.lineTo(x0 + w, y);
    ctx.stroke();
  }
  if (type === 'line') {
    const xAt = (i: number): number => (n === 1 ? x0 + w / 2 : x0 + (i / (n - 1)) * w);
    ctx.strokeStyle = series;
    ctx.lineWidth = Math.max(0.5, Math.min(6, Number(group['lineWeight']) || 1.5));
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.beginPath();
    let open = false;
    values.forEach((v, i) => {
      if (v === null) {
        // "connect" joins across the blank; "gap" breaks the line.
        if (group['emptyCells'] !== 'connect') open = false;
        return;
      }
      if (!open) ctx.moveTo(xAt(i), yAt(v));
      else ctx.lineTo(xAt(i), yAt(v));
      open = true;
    });
    ctx.stroke();
    const finite = values.map((v, i) => ({ v, i })).filter((p): p is { v: number; i: number } => p.v !== null);
    const high = Math.max(...finite.map((p) => p.v));
    const low = Math.min(...finite.map((p) => p.v));
    const dot = (i: number, v: number, fill: string): void => {
      ctx.fillStyle = fill;
      ctx.beginPath();
      ctx.arc(xAt(i), yAt(v), Math.max(1.5, Math.min(2.5, h / 8)), 0, Math.PI * 2);
      ctx.fill();
    };
    for (const p of finite) {
      if (group['showMarkers'] === true) dot(p.i, p.v, color(group['markerColor'], '#33413b'));
      if (showNegative && group['showMarkers'] === true && p.v < 0) dot(p.i, p.v, negative);
    }
    const first = finite[0];
    const last = finite[finite.length - 1];
    if (group['showHigh'] === true) for (const p of finite) if (p.v === high) dot(p.i, p.v, color(group['highColor'], '#2d7d46'));
    if (group['showLow'] === true) for (const p of finite) if (p.v === low) dot(p.i, p.v, color(group['lowColor'], '#c56a18'));
    if (group['showFirst'] === true && first) dot(first.i, first.v, color(group['firstColor'], '#33413b'));
    if (group['showLast'] === true && last) dot(last.i, last.v, color(group['lastColor'], '#33413b'));
  } else {
    const slot = w / n;
    const bar = Math.max(1, slot * 0.7);
    const finite = values.filter((v): v is number => v !== null);
    const high = Math.max(...finite);
    const low = Math.min(...finite);
    const firstIndex = values.findIndex((v) => v !== null);
    let lastIndex = -1;
    values.forEach((v, i) => {
      if (v !== null) lastIndex = i;
    });
    values.forEach((v, i) => {
      if (v === null) return;
      const value = type === 'winLoss' ? Math.sign(v) : v;
      if (value === 0 && type === 'winLoss') return;
      const a = yAt(0);
      const b = yAt(value);
      let fill = value < 0 && showNegative ? negative : series;
      if (group['showHigh'] === true && v === high) fill = color(group['highColor'], '#2d7d46');
      if (group['showLow'] === true && v === low) fill = color(group['lowColor'], '#c56a18');
      if (group['showFirst'] === true && i === firstIndex) fill = color(group['firstColor'], '#33413b');
      if (group['showLast'] === true && i === lastIndex) fill = color(group['lastColor'], '#33413b');
      ctx.fillStyle = fill;
      ctx.fillRect(x0 + i * slot + (slot - bar) / 2, Math.min(a, b), bar, Math.max(1, Math.abs(b - a)));
    });
  }
  ctx.restore();
}
