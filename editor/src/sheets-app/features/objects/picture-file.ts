// What a picture file must be before it becomes an object: a raster type recognised by its own
// first bytes (the name and the browser's type are not trusted), within the size cap, and
// sized to fit 260 × 180 keeping its proportions.
import { MAX_PICTURE_URL } from './picture-source';

// Base64 grows data by 4/3; the file cap keeps the data URL within the source cap.
export const MAX_PICTURE_FILE = Math.floor(((MAX_PICTURE_URL - 64) * 3) / 4);

export type RasterType = 'image/png' | 'image/jpeg' | 'image/gif' | 'image/webp' | 'image/bmp';

export function sniffRaster(bytes: Uint8Array): RasterType | null {
  const at = (offset: number, ...values: number[]): boolean => values.every((v, i) => bytes[offset + i] === v);
  if (at(0, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)) return 'image/png';
  if (at(0, 0xff, 0xd8, 0xff)) return 'image/jpeg';
  if (at(0, 0x47, 0x49, 0x46, 0x38) && (at(4, 0x37, 0x61) || at(4, 0x39, 0x61))) return 'image/gif';
  if (at(0, 0x52, 0x49, 0x46, 0x46) && at(8, 0x57, 0x45, 0x42, 0x50)) return 'image/webp';
  if (at(0, 0x42, 0x4d) && bytes.length >= 26) return 'image/bmp';
  return null;
}

// The box a picture is inserted at; an unreadable picture counts as 260 × 180.
export function fitPicture(width: number, height: number, maxW = 260, maxH = 180): { width: number; height: number } {
  if (!(width > 0) || !(height > 0) || !Number.isFinite(width) || !Number.isFinite(height)) return { width: maxW, height: maxH };
  const scale = Math.min(maxW / width, maxH / height);
  const round = (v: number): number => Math.round(v * 100) / 100;
  return { width: round(width * scale), height: round(height * scale) };
}

export function dataUrlOf(type: RasterType, bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return `data:${type};base64,${btoa(binary)}`;
}
