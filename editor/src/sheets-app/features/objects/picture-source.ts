// Which picture sources may be shown: only raster images and SVG carried as data URLs, always
// through an image element (an SVG shown so never runs script or reaches the network).
const ALLOWED = /^data:image\/(png|jpeg|gif|webp|bmp|svg\+xml)(;charset=[\w-]+)?(;base64)?,/i;

// Pictures past this are refused; the workbook carries each picture's bytes.
export const MAX_PICTURE_URL = 8 * 1024 * 1024;

export function safePictureSource(src: unknown): string | null {
  return typeof src === 'string' && src.length <= MAX_PICTURE_URL && ALLOWED.test(src) ? src : null;
}
