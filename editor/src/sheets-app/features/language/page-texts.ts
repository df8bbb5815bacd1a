// Applying the interface language to the page: every element naming a text key gets its text
// (or, with data-text-attr, the named attributes), elements with the shared catalogue's
// data-i18n keys too, and the page's language. Texts always go in as text.
import { localizeDocument } from '../../../ui/i18n/localize-document';
import { setTextLanguage, t, tf, type Language } from '../../../ui/texts';

export const LANGUAGE_KEY = 'ui.language';
export const LOCALE_EVENT = 'tavro:locale-changed';
export const LANGUAGES: readonly Language[] = ['en', 'hr', 'sl'];

function englishOf(element: HTMLElement, read: () => string): string {
  // The page's own English text is the fallback for keys no table has.
  element.dataset['textFallback'] ??= read();
  return element.dataset['textFallback'];
}

export function applyPageTexts(doc: Document): void {
  for (const element of doc.querySelectorAll<HTMLElement>('[data-text-key]')) {
    const key = element.dataset['textKey'] ?? '';
    const attributes = (element.dataset['textAttr'] ?? '').split(/\s+/).filter(Boolean);
    if (attributes.length > 0) {
      const first = attributes[0] ?? '';
      const fallback = englishOf(element, () => element.getAttribute(first) ?? '');
      for (const attribute of attributes) element.setAttribute(attribute, t(key, fallback));
      continue;
    }
    const label = element.querySelector<HTMLElement>(':scope > .label');
    const target = label ?? element;
    const fallback = englishOf(element, () => target.textContent ?? '');
    target.textContent = t(key, fallback);
    // Tabs carry their full caption as tooltip; the shell's own buttons keep their title for
    // saying why they are unavailable.
    if (element.matches('[data-ribbon-tab]')) element.title = t(key, fallback);
  }
}

export function applyLanguage(win: Window, language: string, storage: Storage | null): Language {
  const locale = setTextLanguage(language);
  const doc = win.document;
  applyPageTexts(doc);
  for (const status of doc.querySelectorAll<HTMLElement>('[data-engine-version]')) {
    status.textContent = tf('engine.ready', { version: status.dataset['engineVersion'] ?? '' }, 'Engine {version} ready');
  }
  localizeDocument(doc, locale, (key) => t(key));
  for (const button of doc.querySelectorAll<HTMLElement>('[data-tavro-language]')) {
    button.setAttribute('aria-pressed', String(button.dataset['tavroLanguage'] === locale));
  }
  try {
    storage?.setItem(LANGUAGE_KEY, locale);
  } catch {
    // Without storage the choice lasts for this page.
  }
  win.dispatchEvent(new CustomEvent(LOCALE_EVENT, { detail: { locale } }));
  return locale;
}

export function storedLanguage(storage: Storage | null): string {
  try {
    return storage?.getItem(LANGUAGE_KEY) ?? 'en';
  } catch {
    return 'en';
  }
}
