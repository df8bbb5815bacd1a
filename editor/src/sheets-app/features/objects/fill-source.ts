// Gradient and picture fills of shapes and text frames, made only from checked values: stops
// pass the gradient model's normalising (hex colours, clamped numbers), and a picture fill must
// be a Base64 raster data URL, so nothing from a file can reach markup or load from elsewhere.
import type { JsonRecord } from '../../../engine/workbook-model';
import { gradientCss, normalizeGradientStyle } from '../../../ui/kit/gradient';

const RASTER_URL = /^data:image\/(png|jpeg|gif|webp|bmp);base64,[A-Za-z0-9+/]+={0,2}$/;
export const MAX_FILL_PICTURE = 8 * 1024 * 1024;

export function fillPicture(object: JsonRecord): string | null {
  const url = object['fillImageDataUrl'];
  return object['fillType'] === 'image' && typeof url === 'string' && url.length <= MAX_FILL_PICTURE && RASTER_URL.test(url) ? url : null;
}

export function fillFit(object: JsonRecord): 'cover' | 'contain' {
  return object['fillImageFit'] === 'contain' ? 'contain' : 'cover';
}

// A CSS url() of a checked data URL, quoted and escaped all the same.
export function cssUrl(url: string): string {
  return `url("${url.replace(/["\\\n\r]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}")`;
}

// A text frame's background: gradient or picture over its own fill colour.
export function fillBackground(element: HTMLElement, object: JsonRecord): void {
  const style = element.style;
  const picture = fillPicture(object);
  if (object['fillType'] === 'gradient') {
    style.backgroundImage = gradientCss(object);
    style.backgroundSize = '';
  } else if (picture) {
    style.backgroundImage = cssUrl(picture);
    style.backgroundSize = fillFit(object);
    style.backgroundPosition = 'center';
    style.backgroundRepeat = 'no-repeat';
  } else style.backgroundImage = '';
  if (object['fillType'] === 'none' || object['fillColor'] === 'transparent') style.backgroundColor = 'transparent';
}

const tenth = (v: number): number => Math.round(v * 10) / 10;

// The SVG paint of a shape's fill: a gradient or picture pattern in `defs`, or null for none.
export function svgFill(object: JsonRecord, w: number, h: number): { defs: string; paint: string } | null {
  const picture = fillPicture(object);
  if (picture) {
    const fit = fillFit(object) === 'contain' ? 'meet' : 'slice';
    return {
      defs: `<pattern id="f" patternUnits="userSpaceOnUse" width="${w}" height="${h}"><image href="${picture}" width="${w}" height="${h}" preserveAspectRatio="xMidYMid ${fit}"/></pattern>`,
      paint: 'url(#f)',
    };
  }
  if (object['fillType'] !== 'gradient') return null;
  const g = normalizeGradientStyle(object);
  const stops = g.gradientStops.map((s) => `<stop offset="${tenth(s.offset)}%" stop-color="${s.color === 'transparent' ? '#000' : s.color}"${s.color === 'transparent' ? ' stop-opacity="0"' : ''}/>`).join('');
  if (g.gradientType === 'linear') {
    // CSS angles: 0° points up, 90° to the right.
    const r = (g.gradientAngle * Math.PI) / 180;
    const dx = Math.sin(r) / 2;
    const dy = -Math.cos(r) / 2;
    const p = (v: number): string => `${tenth((0.5 + v) * 100)}%`;
    return { defs: `<linearGradient id="f" x1="${p(-dx)}" y1="${p(-dy)}" x2="${p(dx)}" y2="${p(dy)}">${stops}</linearGradient>`, paint: 'url(#f)' };
  }
  // Radial and diamond both spread from the centre.
  return {
    defs: `<radialGradient id="f" cx="${g.gradientCenterX}%" cy="${g.gradientCenterY}%" r="${tenth(g.gradientRadiusX)}%">${stops}</radialGradient>`,
    paint: 'url(#f)',
  };
}
