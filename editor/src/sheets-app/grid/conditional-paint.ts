// What conditional formats add to a painted cell: the look the core computed (fill, text colour,
// bold/italic, data bar, icon) drawn on the canvas. Icons are canvas drawings, not glyphs, so they
// look the same in every font.
import { EFFECT_BAR, EFFECT_COLOR_SET, EFFECT_FONT, type CellStyleRecord, type ConditionalLook } from '../../engine/viewport';
import type { Rect } from './layout';

const colorTexts = new Map<number, string>();

// "#rrggbb" of a packed colour; '' for none.
export function colorText(rgb: number): string {
  if (!(rgb & EFFECT_COLOR_SET)) return '';
  let text = colorTexts.get(rgb);
  if (text === undefined) {
    text = `#${(rgb & 0xffffff).toString(16).padStart(6, '0')}`;
    if (colorTexts.size > 4096) colorTexts.clear();
    colorTexts.set(rgb, text);
  }
  return text;
}

const BLANK_STYLE: CellStyleRecord = {
  id: 0,
  fontFamily: '',
  fontSize: 11,
  bold: false,
  italic: false,
  underline: false,
  strike: false,
  subscript: false,
  superscript: false,
  textColor: '',
  fillColor: '',
  align: '',
  valign: '',
  wrap: false,
  indent: 0,
  rotation: 0,
  numFormat: '',
  decimals: 2,
  currencySymbol: '',
  currencyBefore: false,
  link: '',
  borderTop: null,
  borderRight: null,
  borderBottom: null,
  borderLeft: null,
};

// Styles with a conditional text colour and font laid over them, kept per style record (ids
// name other styles in another workbook; records are replaced with it) so a frame allocates none.
const merged = new WeakMap<CellStyleRecord, Map<number, CellStyleRecord>>();

export function styleWithLook(style: CellStyleRecord | null, look: ConditionalLook | null): CellStyleRecord | null {
  if (!look || (!look.text && !look.font)) return style;
  const base = style ?? BLANK_STYLE;
  let looks = merged.get(base);
  if (!looks) {
    looks = new Map();
    merged.set(base, looks);
  }
  // The colour's 25 bits and the two font bits.
  const key = look.text * 4 + (look.font & 3);
  let out = looks.get(key);
  if (!out) {
    out = {
      ...base,
      textColor: colorText(look.text) || base.textColor,
      bold: base.bold || (look.font & EFFECT_FONT.BOLD) !== 0,
      italic: base.italic || (look.font & EFFECT_FONT.ITALIC) !== 0,
    };
    if (looks.size > 1024) looks.clear();
    looks.set(key, out);
  }
  return out;
}

export function hidesText(look: ConditionalLook | null): boolean {
  return look !== null && (look.bar & EFFECT_BAR.HIDE_TEXT) !== 0;
}

// The extra indent of text beside an icon.
export function iconIndent(look: ConditionalLook | null, zoom: number): number {
  return look && look.iconSet ? Math.max(16, 18 * zoom) : 0;
}

// The bar in the cell's inner box, from the zero position to the value's.
export function drawDataBar(ctx: CanvasRenderingContext2D, look: ConditionalLook, cell: Rect): void {
  if (!(look.bar & EFFECT_BAR.SHOWN)) return;
  const box = { x: cell.x + 2, y: cell.y + 3, w: cell.w - 4, h: cell.h - 6 };
  if (box.w <= 0 || box.h <= 0) return;
  const x0 = box.x + box.w * Math.min(look.barFrom, look.barTo);
  const x1 = box.x + box.w * Math.max(look.barFrom, look.barTo);
  const color = colorText(look.barColor) || '#63c796';
  ctx.save();
  if (look.bar & EFFECT_BAR.GRADIENT) {
    const negative = (look.bar & EFFECT_BAR.NEGATIVE) !== 0;
    const gradient = ctx.createLinearGradient(negative ? x1 : x0, 0, negative ? x0 : x1, 0);
    gradient.addColorStop(0, color);
    gradient.addColorStop(1, '#ffffff');
    ctx.globalAlpha = 0.58;
    ctx.fillStyle = gradient;
  } else {
    ctx.globalAlpha = 0.72;
    ctx.fillStyle = color;
  }
  if (x1 > x0) ctx.fillRect(x0, box.y, x1 - x0, box.h);
  if (look.bar & EFFECT_BAR.BORDER && x1 > x0) {
    ctx.globalAlpha = 0.9;
    ctx.strokeStyle = colorText(look.barBorder) || color;
    ctx.lineWidth = 1;
    ctx.strokeRect(Math.round(x0) + 0.5, Math.round(box.y) + 0.5, Math.max(0, Math.round(x1 - x0) - 1), Math.max(0, Math.round(box.h) - 1));
  }
  if (look.barAxis > 0 && look.barAxis < 1) {
    ctx.globalAlpha = 1;
    ctx.strokeStyle = colorText(look.axisColor) || '#000000';
    ctx.setLineDash([2, 1]);
    const ax = Math.round(box.x + box.w * look.barAxis) + 0.5;
    ctx.beginPath();
    ctx.moveTo(ax, box.y);
    ctx.lineTo(ax, box.y + box.h);
    ctx.stroke();
  }
  ctx.restore();
}

// Band colours by number of bands, lowest band first.
const BAND_COLORS: Record<number, readonly string[]> = {
  3: ['#c84b52', '#d49b17', '#2f9b62'],
  4: ['#c84b52', '#d48731', '#c4a32a', '#2f9b62'],
  5: ['#c84b52', '#d48731', '#c9a828', '#74a950', '#2f9b62'],
};

// Presets in the core's order: key and number of bands.
export const ICON_PRESETS: readonly { key: string; bands: number }[] = [
  { key: 'arrows', bands: 3 },
  { key: 'circles', bands: 3 },
  { key: 'flags', bands: 3 },
  { key: 'symbols', bands: 3 },
  { key: 'arrows4', bands: 4 },
  { key: 'circles4', bands: 4 },
  { key: 'arrows5', bands: 5 },
  { key: 'ratings5', bands: 5 },
];

export function bandColor(bands: number, band: number): string {
  const colors = BAND_COLORS[bands] ?? BAND_COLORS[3] ?? [];
  return colors[Math.max(0, Math.min(colors.length - 1, band))] ?? '#2f9b62';
}

// An arrow pointing at `angle` (radians, 0 = up, clockwise) inside a square of side s.
function arrow(ctx: CanvasRenderingContext2D, cx: number, cy: number, s: number, angle: number): void {
  ctx.save();
  ctx.translate(cx, cy);
  ctx.rotate(angle);
  ctx.beginPath();
  ctx.moveTo(0, -s / 2);
  ctx.lineTo(s / 2.4, -s / 12);
  ctx.lineTo(s / 7, -s / 12);
  ctx.lineTo(s / 7, s / 2);
  ctx.lineTo(-s / 7, s / 2);
  ctx.lineTo(-s / 7, -s / 12);
  ctx.lineTo(-s / 2.4, -s / 12);
  ctx.closePath();
  ctx.fill();
  ctx.restore();
}

function triangle(ctx: CanvasRenderingContext2D, cx: number, cy: number, s: number, angle: number): void {
  ctx.save();
  ctx.translate(cx, cy);
  ctx.rotate(angle);
  ctx.beginPath();
  ctx.moveTo(0, -s / 2.2);
  ctx.lineTo(s / 2.2, s / 2.6);
  ctx.lineTo(-s / 2.2, s / 2.6);
  ctx.closePath();
  ctx.fill();
  ctx.restore();
}

// Directions of the arrows from the lowest band up (0 = up, clockwise).
const ARROW_ANGLES: Record<number, readonly number[]> = {
  4: [Math.PI, (3 * Math.PI) / 4, Math.PI / 4, 0],
  5: [Math.PI, (3 * Math.PI) / 4, Math.PI / 2, Math.PI / 4, 0],
};

// One icon centred at (cx, cy), of side `size`.
export function drawIconShape(ctx: CanvasRenderingContext2D, preset: number, band: number, cx: number, cy: number, size: number): void {
  const info = ICON_PRESETS[preset] ?? ICON_PRESETS[0];
  if (!info) return;
  const color = bandColor(info.bands, band);
  ctx.save();
  ctx.fillStyle = color;
  ctx.strokeStyle = color;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  const s = size;
  switch (info.key) {
    case 'arrows':
      // Down, right, up as solid triangles.
      triangle(ctx, cx, cy, s, band === 0 ? Math.PI : band === 1 ? Math.PI / 2 : 0);
      break;
    case 'circles':
    case 'circles4':
      ctx.beginPath();
      ctx.arc(cx, cy, s / 2.3, 0, 2 * Math.PI);
      ctx.fill();
      break;
    case 'flags':
      ctx.lineWidth = Math.max(1, s / 9);
      ctx.beginPath();
      ctx.moveTo(cx - s / 3, cy + s / 2);
      ctx.lineTo(cx - s / 3, cy - s / 2);
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(cx - s / 3, cy - s / 2);
      ctx.lineTo(cx + s / 2.2, cy - s / 4);
      ctx.lineTo(cx - s / 3, cy);
      ctx.closePath();
      ctx.fill();
      break;
    case 'symbols': {
      ctx.beginPath();
      ctx.arc(cx, cy, s / 2.2, 0, 2 * Math.PI);
      ctx.fill();
      ctx.strokeStyle = '#ffffff';
      ctx.fillStyle = '#ffffff';
      ctx.lineWidth = Math.max(1.2, s / 7);
      const d = s / 5;
      ctx.beginPath();
      if (band === 0) {
        ctx.moveTo(cx - d, cy - d);
        ctx.lineTo(cx + d, cy + d);
        ctx.moveTo(cx + d, cy - d);
        ctx.lineTo(cx - d, cy + d);
        ctx.stroke();
      } else if (band === 1) {
        ctx.moveTo(cx, cy - s / 4);
        ctx.lineTo(cx, cy + s / 14);
        ctx.stroke();
        ctx.fillRect(cx - ctx.lineWidth / 2, cy + s / 6, ctx.lineWidth, ctx.lineWidth);
      } else {
        ctx.moveTo(cx - d, cy);
        ctx.lineTo(cx - d / 4, cy + d * 0.8);
        ctx.lineTo(cx + d, cy - d * 0.7);
        ctx.stroke();
      }
      break;
    }
    case 'arrows4':
    case 'arrows5':
      arrow(ctx, cx, cy, s, ARROW_ANGLES[info.bands]?.[band] ?? 0);
      break;
    case 'ratings5': {
      // Five bars; those up to the band are filled.
      const w = s / 6;
      for (let i = 0; i < 5; i++) {
        const h = (s * (i + 1)) / 5;
        const x = cx - s / 2 + i * (w + w / 4);
        ctx.globalAlpha = i <= band ? 1 : 0.25;
        ctx.fillRect(x, cy + s / 2 - h, w, h);
      }
      break;
    }
    default:
      break;
  }
  ctx.restore();
}

// The cell's icon at x + 4, vertically centred.
export function drawCellIcon(ctx: CanvasRenderingContext2D, look: ConditionalLook, cell: Rect): void {
  if (!look.iconSet) return;
  const size = Math.max(10, Math.min(14, 0.55 * cell.h));
  drawIconShape(ctx, look.iconSet - 1, look.icon, cell.x + 4 + size / 2, cell.y + cell.h / 2, size);
}
