// The colour model: standard and theme colours, normalising, mixing, HSV, and the store of
// recent and user colours.

export const COLORS_VERSION = '1.8.0';

export const STANDARD: readonly string[] = [
  '#000000', '#ffffff', '#d9d9d9', '#bfbfbf', '#a6a6a6', '#808080', '#595959', '#404040', '#262626', '#0d0d0d',
  '#ff0000', '#c00000', '#7030a0', '#ff6600', '#ffff00', '#92d050', '#00b050', '#00b0f0', '#0070c0', '#002060',
];

export const DEFAULT_THEME: readonly string[] = [
  '#ffffff', '#000000', '#7f7f7f', '#d9e2f3', '#f59e0b', '#4472c4', '#70ad47', '#ffc000', '#ed7d31', '#5b9bd5',
];

const FIRST_COLUMN = ['#ffffff', '#f2f2f2', '#d9d9d9', '#bfbfbf', '#a6a6a6', '#7f7f7f'];
const SECOND_COLUMN = ['#000000', '#262626', '#404040', '#595959', '#7f7f7f', '#a6a6a6'];

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

// "#abc" → "#aabbcc"; anything that is not # and three or six hexadecimal digits is null.
export function normalizeHex(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim().toLowerCase();
  const short = /^#?([0-9a-f])([0-9a-f])([0-9a-f])$/.exec(text);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`;
  const long = /^#?([0-9a-f]{6})$/.exec(text);
  return long ? `#${long[1]}` : null;
}

export function hexToRgb(value: string): Rgb | null {
  const hex = normalizeHex(value);
  if (!hex) return null;
  return { r: parseInt(hex.slice(1, 3), 16), g: parseInt(hex.slice(3, 5), 16), b: parseInt(hex.slice(5, 7), 16) };
}

function byte(value: number): string {
  return Math.min(255, Math.max(0, Math.round(value))).toString(16).padStart(2, '0');
}

export function rgbToHex(rgb: Rgb): string {
  return `#${byte(rgb.r)}${byte(rgb.g)}${byte(rgb.b)}`;
}

export function mix(a: string, b: string, amount: number): string {
  const x = hexToRgb(a);
  const y = hexToRgb(b);
  if (!x || !y) return normalizeHex(a) ?? '#000000';
  const t = Math.min(1, Math.max(0, amount));
  return rgbToHex({ r: x.r + (y.r - x.r) * t, g: x.g + (y.g - x.g) * t, b: x.b + (y.b - x.b) * t });
}

// Ten columns of six shades. Given an accent instead of a base list, it replaces the fifth base.
export function themeColumns(basesOrAccent?: readonly string[] | string | null): string[][] {
  const bases = DEFAULT_THEME.slice();
  if (typeof basesOrAccent === 'string') {
    const accent = normalizeHex(basesOrAccent);
    if (accent) bases[4] = accent;
  } else if (Array.isArray(basesOrAccent)) {
    basesOrAccent.slice(0, 10).forEach((base, index) => {
      const hex = normalizeHex(base);
      if (hex) bases[index] = hex;
    });
  }
  return bases.map((base, index) => {
    if (index === 0) return FIRST_COLUMN.slice();
    if (index === 1) return SECOND_COLUMN.slice();
    return [mix(base, '#ffffff', 0.82), mix(base, '#ffffff', 0.62), mix(base, '#ffffff', 0.38), base, mix(base, '#000000', 0.22), mix(base, '#000000', 0.42)];
  });
}

export interface Hsv {
  h: number;
  s: number;
  v: number;
}

// Hexcone model: hue in degrees 0–360, saturation and value 0–1.
export function rgbToHsv(rgb: Rgb): Hsv {
  const r = rgb.r / 255;
  const g = rgb.g / 255;
  const b = rgb.b / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const d = max - min;
  let h = 0;
  if (d > 0) {
    if (max === r) h = 60 * (((g - b) / d) % 6);
    else if (max === g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  if (h < 0) h += 360;
  return { h, s: max === 0 ? 0 : d / max, v: max };
}

export function hsvToRgb(hsv: Hsv): Rgb {
  const h = ((hsv.h % 360) + 360) % 360;
  const s = Math.min(1, Math.max(0, hsv.s));
  const v = Math.min(1, Math.max(0, hsv.v));
  const c = v * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = v - c;
  const [r, g, b] = h < 60 ? [c, x, 0] : h < 120 ? [x, c, 0] : h < 180 ? [0, c, x] : h < 240 ? [0, x, c] : h < 300 ? [x, 0, c] : [c, 0, x];
  return { r: (r + m) * 255, g: (g + m) * 255, b: (b + m) * 255 };
}

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface ColorStoreOptions {
  storage?: KeyValueStorage | null;
  recentKey?: string;
  userKey?: string;
  maxRecent?: number;
  maxUser?: number;
}

export interface ColorStore {
  recent(): string[];
  user(): string[];
  addRecent(color: string): string[];
  addUser(color: string): string[];
}

function readList(storage: KeyValueStorage | null | undefined, key: string | undefined): string[] {
  if (!storage || !key) return [];
  try {
    const parsed: unknown = JSON.parse(storage.getItem(key) ?? '[]');
    return Array.isArray(parsed) ? parsed.map(normalizeHex).filter((c): c is string => c !== null) : [];
  } catch {
    return [];
  }
}

function writeList(storage: KeyValueStorage | null | undefined, key: string | undefined, list: readonly string[]): void {
  if (!storage || !key) return;
  try {
    storage.setItem(key, JSON.stringify(list));
  } catch {
    // A full or refused storage only loses the list for the next session.
  }
}

export function createStore(options: ColorStoreOptions = {}): ColorStore {
  const maxRecent = options.maxRecent ?? 20;
  const maxUser = options.maxUser ?? 40;
  let recent = readList(options.storage, options.recentKey).slice(0, maxRecent);
  let user = readList(options.storage, options.userKey).slice(-maxUser);
  return {
    recent: () => recent.slice(),
    user: () => user.slice(),
    addRecent(color) {
      const hex = normalizeHex(color);
      if (!hex) return recent.slice();
      recent = [hex, ...recent.filter((c) => c !== hex)].slice(0, maxRecent);
      writeList(options.storage, options.recentKey, recent);
      return recent.slice();
    },
    addUser(color) {
      const hex = normalizeHex(color);
      if (!hex || user.includes(hex)) return user.slice();
      user = [...user, hex].slice(-maxUser);
      writeList(options.storage, options.userKey, user);
      return user.slice();
    },
  };
}

export function createColorsService() {
  return {
    VERSION: COLORS_VERSION,
    STANDARD,
    DEFAULT_THEME,
    normalizeHex,
    hexToRgb,
    rgbToHex,
    mix,
    themeColumns,
    rgbToHsv,
    hsvToRgb,
    createStore,
  };
}
