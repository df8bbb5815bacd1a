// Applies the preferences to the running page: language (with the page's text keys relabelled),
// theme and interface scale. The grid keeps its own zoom; the scale enlarges the controls around it.
import { applyLanguage, LOCALE_EVENT } from '../sheets-app/features/language/page-texts';
import { textLanguage } from '../ui/texts';
import { resolveAppearance, resolveLanguage, type EditorSettings } from './settings-model';

export const LANGUAGE_EVENT = LOCALE_EVENT;

export interface AppliedRuntime {
  language: 'en' | 'hr' | 'sl';
  theme: 'light' | 'dark';
  scale: number;
}

export function applyRuntime(win: Window, settings: EditorSettings, tell?: { setUiLanguage?(language: string): void }): AppliedRuntime {
  const doc = win.document;
  const root = doc.documentElement;
  const languages = win.navigator.languages?.length ? win.navigator.languages : [win.navigator.language ?? 'en'];
  const language = resolveLanguage(settings.ui.language, languages);
  const prefersDark = win.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
  const theme = resolveAppearance(settings.ui.appearance, prefersDark);
  const changedLanguage = root.lang !== language || textLanguage() !== language;
  root.dataset['theme'] = theme;
  root.dataset['interfaceScale'] = String(settings.ui.scale);
  root.style.setProperty('--tavro-interface-scale', String(settings.ui.scale / 100));
  if (changedLanguage) {
    // The page's own switching relabels every text key and tells the other parts.
    applyLanguage(win, language, null);
    root.lang = language;
    tell?.setUiLanguage?.(language);
  }
  return { language, theme, scale: settings.ui.scale };
}

// "System" appearance follows the system while the page is open.
export function followSystemTheme(win: Window, current: () => EditorSettings): void {
  const query = win.matchMedia?.('(prefers-color-scheme: dark)');
  query?.addEventListener?.('change', () => {
    const settings = current();
    if (settings.ui.appearance === 'system') win.document.documentElement.dataset['theme'] = query.matches ? 'dark' : 'light';
  });
}
