// Shapes and lines drawn as SVG pictures shown through an image element, so a stored record
// can never put markup into the page: every value is checked before it enters the drawing.
import type { JsonRecord } from '../../../engine/workbook-model';
import { svgFill } from './fill-source';

const HEX = /^#[0-9a-f]{6}$/i;

export const SHAPE_KINDS = ['rectangle', 'oval'] as const;
export const DEFAULT_FILL = '#e7f4ee';
export const DEFAULT_LINE = '#1f7a55';

function colour(value: unknown, fallback: string): string {
  if (value === 'transparent' || value === 'none') return 'none';
  return typeof value === 'string' && HEX.test(value) ? value.toLowerCase() : fallback;
}

function width(value: unknown, fallback: number, max: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, Math.min(max, value)) : fallback;
}

function size(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.min(4000, value) : fallback;
}

function percent(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, Math.min(100, value)) / 100 : fallback;
}

// A line's ends in its box: a connector's stored ends, else corner to corner.
function lineEnds(object: JsonRecord, w: number, h: number): [number, number, number, number] {
  const content = object['content'];
  if (content && typeof content === 'object' && !Array.isArray(content)) {
    const c = content as JsonRecord;
    return [percent(c['startX'], 0) * w, percent(c['startY'], 0) * h, percent(c['endX'], 1) * w, percent(c['endY'], 1) * h];
  }
  const down = object['direction'] !== 'up';
  return [0, down ? 0 : h, w, down ? h : 0];
}

export function shapeSvg(object: JsonRecord): string | null {
  const w = size(object['width'], 180);
  const h = size(object['height'], 100);
  const stroke = colour(object['lineColor'], DEFAULT_LINE);
  if (object['type'] === 'line') {
    const lw = Math.max(1, width(object['lineWidth'], 2, 8));
    const [x1, y1, x2, y2] = lineEnds(object, w, h);
    const arrow = object['lineKind'] === 'arrow';
    const head = arrow ? `<defs><marker id="a" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="5" markerHeight="5" orient="auto-start-reverse"><path d="M0 0L10 5L0 10z" fill="${stroke}"/></marker></defs>` : '';
    const paint = `stroke="${stroke}" stroke-width="${lw}" stroke-linecap="round"${arrow ? ' marker-end="url(#a)"' : ''}`;
    // An elbow connector runs across, down and across again, turning halfway.
    const content = object['content'] as JsonRecord | undefined;
    const mid = (x1 + x2) / 2;
    const body =
      content && typeof content === 'object' && content['routing'] === 'elbow'
        ? `<path d="M${x1} ${y1}H${mid}V${y2}H${x2}" fill="none" stroke-linejoin="round" ${paint}/>`
        : `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" ${paint}/>`;
    return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${head}${body}</svg>`;
  }
  if (object['type'] !== 'shape') return null;
  const special = object['fillType'] === 'none' ? null : svgFill(object, w, h);
  const fill = object['fillType'] === 'none' ? 'none' : (special?.paint ?? colour(object['fillColor'], DEFAULT_FILL));
  const lw = width(object['lineWidth'], 1, 8);
  const inset = lw / 2;
  const strokeAttr = lw > 0 ? ` stroke="${stroke}" stroke-width="${lw}"` : '';
  const body =
    object['shape'] === 'oval'
      ? `<ellipse cx="${w / 2}" cy="${h / 2}" rx="${Math.max(0, w / 2 - inset)}" ry="${Math.max(0, h / 2 - inset)}" fill="${fill}"${strokeAttr}/>`
      : `<rect x="${inset}" y="${inset}" width="${Math.max(0, w - lw)}" height="${Math.max(0, h - lw)}" fill="${fill}"${strokeAttr}/>`;
  const defs = special ? `<defs>${special.defs}</defs>` : '';
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${defs}${body}</svg>`;
}

export function shapeSource(object: JsonRecord): string | null {
  const svg = shapeSvg(object);
  return svg ? `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}` : null;
}
