// The editor-side owner of the preferences: loads them through the suite store, applies them to
// the page, offers the dialog, and re-applies when another window changes them.
import { FONT_CATALOG } from '../ui/fonts/fonts';
import type { SettingsStore } from '../suite/settings-store';
import { SETTINGS_CHANGED } from '../suite/settings-store';
import { applyRuntime, followSystemTheme, LANGUAGE_EVENT } from './settings-apply';
import { openSettingsDialog } from './settings-dialog';
import * as model from './settings-model';

export const VERSION = '1.2.0';
export const LOADED_EVENT = 'tavro:office-settings-loaded';
export const APPLIED_EVENT = 'tavro:office-settings-applied';
export const OPEN_ATTRIBUTE = 'data-tavro-office-settings-open';

export interface SettingsComponentOptions {
  store: SettingsStore;
  desktop: boolean;
  study: boolean;
  adapter?: { setUiLanguage?(language: string): void } | null;
  // Where the default sheet zoom goes when it changes.
  defaultZoom?: (percent: number) => void;
}

export function studyMode(win: Window): boolean {
  const params = new URLSearchParams(win.location.search);
  return win.document.documentElement.dataset['tavroStudy'] === 'on' || params.get('study') === '1';
}

export async function installSettings(win: Window, options: SettingsComponentOptions) {
  const doc = win.document;
  let current = model.normalizeSettings(model.DEFAULTS);
  let open: Promise<boolean> | null = null;
  const copy = () => JSON.parse(JSON.stringify(current)) as model.EditorSettings;

  const load = async (): Promise<model.EditorSettings> => {
    try {
      current = model.normalizeSettings(await options.store.all());
    } catch {
      // Unreadable settings start light rather than failing the page.
      current = model.normalizeSettings({ ui: { appearance: 'light' } });
    }
    return copy();
  };
  const apply = () => {
    const applied = applyRuntime(win, current, options.adapter ?? undefined);
    options.defaultZoom?.(current.ui.defaultSheetZoom);
    return applied;
  };

  const component = {
    VERSION,
    DEFAULTS: model.DEFAULTS,
    load,
    current: copy,
    measurementUnit: () => current.ui.measurementUnit,
    profile: () => ({ ...current.user }),
    fontPrefs: () => ({ disabled: [...current.fonts.disabled] }),
    metadataFromProfile: (profile: unknown, fallback?: string) => model.metadataFromProfile(profile ?? current.user, fallback, { study: options.study }),
    normalizeProfile: model.normalizeProfile,
    normalizeFontPrefs: model.normalizeFontPrefs,
    fontIsActive: model.fontIsActive,
    filterFontCatalog: model.filterFontCatalog,
    resolveLanguage: (choice: unknown) => model.resolveLanguage(choice, win.navigator.languages ?? []),
    resolveAppearance: (choice: unknown) => model.resolveAppearance(choice, win.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false),
    resolveInterfaceScale: model.normalizeScale,
    resolveSheetZoom: model.normalizeZoom,
    applyRuntime: apply,
    open: (): Promise<boolean> => {
      open ??= openSettingsDialog(doc, {
        settings: copy(),
        catalog: FONT_CATALOG,
        desktop: options.desktop,
        study: options.study,
        showZoom: typeof options.defaultZoom === 'function',
        save: async (groups) => {
          if (!(await options.store.update(groups))) return false;
          await load();
          apply();
          win.dispatchEvent(new CustomEvent(APPLIED_EVENT, { detail: copy() }));
          return true;
        },
      }).finally(() => {
        open = null;
      });
      return open;
    },
  };

  await load();
  apply();
  followSystemTheme(win, () => current);
  win.dispatchEvent(new CustomEvent(LOADED_EVENT, { detail: copy() }));
  doc.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target.closest(`[${OPEN_ATTRIBUTE}]`) : null;
    if (target) void component.open();
  });
  // A language chosen elsewhere on the page (the File tab) becomes the stored preference, so the
  // next start keeps it.
  win.addEventListener(LANGUAGE_EVENT, (event) => {
    const locale = (event as CustomEvent<{ locale?: string }>).detail?.locale;
    if (!locale || locale === model.resolveLanguage(current.ui.language, win.navigator.languages ?? [])) return;
    current.ui.language = model.normalizeLanguage(locale);
    void options.store.set('ui.language', current.ui.language);
  });
  // Another window saved its settings: follow them here too.
  let pending = false;
  win.addEventListener(SETTINGS_CHANGED, (event) => {
    if (!(event as CustomEvent<{ remote?: boolean }>).detail?.remote || pending) return;
    pending = true;
    queueMicrotask(async () => {
      pending = false;
      await load();
      apply();
    });
  });
  return component;
}

export type SettingsComponent = Awaited<ReturnType<typeof installSettings>>;
