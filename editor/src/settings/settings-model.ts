// The editor's preferences: normalising what is stored (it may come from an older build, another
// suite application or a hand-edited file), resolving it for the running page, and the groups
// the dialog writes back.
import type { FontEntry } from '../ui/fonts/fonts';

export type Rec = Record<string, unknown>;
export type LanguageChoice = 'system' | 'en' | 'hr' | 'sl';
export type AppearanceChoice = 'system' | 'light' | 'dark';

export const SCALES = [100, 125, 150, 175, 200] as const;
export const PROFILE_LIMITS = { name: 120, initials: 12, organization: 120, email: 254 } as const;
const MAX_DISABLED_FONTS = 1000;
const MAX_FONT_NAME = 100;

export const DEFAULTS = Object.freeze({
  ui: { language: 'system', appearance: 'system', scale: 100, defaultSheetZoom: 100, measurementUnit: 'in', activityTabEnabled: false, currency: { symbol: '€', position: 'after' } },
  user: { name: '', initials: '', organization: '', email: '' },
  fonts: { disabled: [] as string[] },
  files: { autosaveRecovery: true, autosaveIntervalSeconds: 30, defaultWorkbookFormat: 'tcalc' },
  recent: { limit: 30 },
});

const rec = (value: unknown): Rec => (typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Rec) : {});
const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');

// Cuts by code points so that a surrogate pair is never split.
function cap(value: string, limit: number): string {
  const points = [...value];
  return points.length <= limit ? value : points.slice(0, limit).join('');
}

export function clampInt(value: unknown, min: number, max: number, fallback: number): number {
  if (value === '' || value === null || value === undefined || typeof value === 'boolean') return fallback;
  const n = Number(value);
  if (!Number.isFinite(n)) return fallback;
  return Math.min(max, Math.max(min, Math.round(n)));
}

export const normalizeLanguage = (value: unknown): LanguageChoice =>
  value === 'en' || value === 'hr' || value === 'sl' ? value : 'system';
export const normalizeAppearance = (value: unknown): AppearanceChoice =>
  value === 'light' || value === 'dark' ? value : 'system';
export const normalizeScale = (value: unknown): number => {
  const n = Number(value);
  return (SCALES as readonly number[]).includes(n) ? n : 100;
};
export const normalizeZoom = (value: unknown): number => {
  const n = Number(value);
  return Number.isInteger(n) && n >= 50 && n <= 200 && n % 5 === 0 ? n : 100;
};

export function initialsOf(name: string): string {
  return name
    .split(/\s+/u)
    .filter((w) => w !== '')
    .slice(0, 3)
    .map((w) => [...w][0]!.toLocaleUpperCase())
    .join('');
}

export interface Profile {
  name: string;
  initials: string;
  organization: string;
  email: string;
}

export function normalizeProfile(value: unknown): Profile {
  const v = rec(value);
  const clean = (key: keyof typeof PROFILE_LIMITS) => cap(text(v[key]).replace(/[\u0000-\u001f\u007f]/gu, ' ').trim(), PROFILE_LIMITS[key]).trim();
  const name = clean('name');
  const initials = clean('initials') || cap(initialsOf(name), PROFILE_LIMITS.initials);
  return { name, initials, organization: clean('organization'), email: clean('email') };
}

export function normalizeFontPrefs(value: unknown): { disabled: string[] } {
  const list = Array.isArray(rec(value)['disabled']) ? (rec(value)['disabled'] as unknown[]) : [];
  const seen = new Set<string>();
  const disabled: string[] = [];
  for (const item of list) {
    const family = cap(text(item).trim(), MAX_FONT_NAME);
    const key = family.toLowerCase();
    if (!family || seen.has(key)) continue;
    seen.add(key);
    disabled.push(family);
    if (disabled.length >= MAX_DISABLED_FONTS) break;
  }
  return { disabled };
}

export function fontIsActive(family: string, prefs: { disabled: readonly string[] }): boolean {
  const key = family.toLowerCase();
  return !prefs.disabled.some((d) => d.toLowerCase() === key);
}

// New font choices leave out disabled families, but fonts the document already uses stay.
export function filterFontCatalog(catalog: readonly FontEntry[], prefs: { disabled: readonly string[] }, documentFonts: readonly string[] = []): FontEntry[] {
  const used = new Set(documentFonts.map((f) => f.toLowerCase()));
  return catalog.filter((entry) => fontIsActive(entry.family, prefs) || used.has(entry.family.toLowerCase()));
}

export interface EditorSettings {
  ui: { language: LanguageChoice; appearance: AppearanceChoice; scale: number; defaultSheetZoom: number; measurementUnit: 'in' | 'cm'; activityTabEnabled: boolean; currency: { symbol: string; position: 'before' | 'after' } };
  user: Profile;
  fonts: { disabled: string[] };
  files: { autosaveRecovery: boolean; autosaveIntervalSeconds: number; defaultWorkbookFormat: 'tcalc' | 'ods' };
  recent: { limit: number };
}

export function normalizeSettings(value: unknown): EditorSettings {
  const v = rec(value);
  const ui = rec(v['ui']);
  const files = rec(v['files']);
  const currency = rec(ui['currency']);
  const symbol = cap(text(currency['symbol']).trim(), 12);
  return {
    ui: {
      language: normalizeLanguage(ui['language']),
      appearance: normalizeAppearance(ui['appearance']),
      scale: normalizeScale(ui['scale']),
      defaultSheetZoom: normalizeZoom(ui['defaultSheetZoom']),
      measurementUnit: ui['measurementUnit'] === 'cm' ? 'cm' : 'in',
      activityTabEnabled: ui['activityTabEnabled'] === true,
      currency: { symbol: symbol || '€', position: currency['position'] === 'before' ? 'before' : 'after' },
    },
    user: normalizeProfile(v['user']),
    fonts: normalizeFontPrefs(v['fonts']),
    files: {
      autosaveRecovery: files['autosaveRecovery'] !== false,
      autosaveIntervalSeconds: clampInt(files['autosaveIntervalSeconds'], 15, 300, 30),
      defaultWorkbookFormat: files['defaultWorkbookFormat'] === 'ods' ? 'ods' : 'tcalc',
    },
    recent: { limit: clampInt(rec(v['recent'])['limit'], 1, 100, 30) },
  };
}

export function resolveLanguage(choice: unknown, browserLanguages: readonly string[]): 'en' | 'hr' | 'sl' {
  const wanted = normalizeLanguage(choice);
  if (wanted !== 'system') return wanted;
  for (const tag of browserLanguages) {
    const two = tag.slice(0, 2).toLowerCase();
    if (two === 'en' || two === 'hr' || two === 'sl') return two;
  }
  return 'en';
}

export function resolveAppearance(choice: unknown, prefersDark: boolean): 'light' | 'dark' {
  const wanted = normalizeAppearance(choice);
  return wanted === 'system' ? (prefersDark ? 'dark' : 'light') : wanted;
}

// What the dialog's controls hold, as raw values.
export interface DialogValues {
  language: string;
  appearance: string;
  scale: string | number;
  defaultSheetZoom?: string | number;
  measurementUnit?: string;
  defaultWorkbookFormat?: string;
  currency?: { symbol: string; position: string };
  user: Rec;
  disabledFonts: string[];
  recentLimit: string | number;
  autosaveRecovery: boolean;
  autosaveIntervalSeconds: string | number;
}

export function dialogGroups(values: DialogValues, catalog: readonly FontEntry[]): Rec {
  // Disabled families keep the catalogue's spelling.
  const spelled = values.disabledFonts.map((name) => catalog.find((e) => e.family.toLowerCase() === name.toLowerCase())?.family ?? name);
  const ui: Rec = { language: normalizeLanguage(values.language), appearance: normalizeAppearance(values.appearance), scale: normalizeScale(values.scale) };
  const files: Rec = {
    autosaveRecovery: values.autosaveRecovery === true,
    autosaveIntervalSeconds: clampInt(values.autosaveIntervalSeconds, 15, 300, 30),
  };
  if (values.measurementUnit !== undefined) ui['measurementUnit'] = values.measurementUnit === 'cm' ? 'cm' : 'in';
  if (values.defaultSheetZoom !== undefined) ui['defaultSheetZoom'] = normalizeZoom(values.defaultSheetZoom);
  if (values.currency !== undefined) {
    ui['currency'] = { symbol: cap(values.currency.symbol.trim(), 12) || '€', position: values.currency.position === 'before' ? 'before' : 'after' };
  }
  if (values.defaultWorkbookFormat !== undefined) files['defaultWorkbookFormat'] = values.defaultWorkbookFormat === 'ods' ? 'ods' : 'tcalc';
  return {
    ui,
    user: normalizeProfile(values.user),
    fonts: normalizeFontPrefs({ disabled: spelled }),
    recent: { limit: clampInt(values.recentLimit, 1, 100, 30) },
    files,
  };
}

// Author metadata for saved files. In study mode the profile stays on this computer: what a
// participant typed into their profile never travels inside a study workbook.
export function metadataFromProfile(profile: unknown, fallbackCreator = '', options: { study?: boolean } = {}) {
  const p = options.study ? normalizeProfile({}) : normalizeProfile(profile);
  const creator = p.name || fallbackCreator || 'Tavro Study';
  return { creator, lastModifiedBy: creator, initialCreator: creator, initials: p.initials, organization: p.organization, email: p.email };
}
