// The published localisation component.
import { CATALOG, I18N_VERSION, format, has, normalizeLocale, t, tf } from './i18n';
import { createLoader } from './loader';

export function createI18nService() {
  return { VERSION: I18N_VERSION, CATALOG, normalizeLocale, has, t, tf, format, createLoader };
}

export type I18nService = ReturnType<typeof createI18nService>;
