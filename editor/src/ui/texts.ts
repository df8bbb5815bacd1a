// Interface texts. `t` looks a key up in the current language's table and falls back to the
// caller's English text; the Croatian and Slovenian tables join the English one later with the
// same keys, so callers never change. Keys the editor's table lacks fall through to the shared
// widget texts. `tf` fills {placeholders}; the result is text for text nodes, never markup.
import { CATALOG, format, type PlaceholderValues } from './i18n/i18n';

export type Language = 'en' | 'hr' | 'sl';

const ENGLISH: Readonly<Record<string, string>> = {
  'app.name': 'Tavro Calculate',
  'app.engineFailed': 'Tavro Calculate engine/shared charts failed to load.',
  'file.new': 'New',
  'file.open': 'Open',
  'file.save': 'Save',
  'file.saveAs': 'Save As',
  'file.properties': 'Properties',
  'file.saved': 'Saved',
  'file.discardChanges': 'Discard unsaved changes?',
  'file.openFailed': 'Could not open workbook.',
  'file.loadFailed': 'Could not load workbook.',
  'file.invalidData': 'Workbook data is invalid.',
  'file.saveFailed': 'Unable to save workbook.',
  'file.unavailable': 'Not available in this window.',
  'history.undo': 'Undo',
  'history.redo': 'Redo',
  'history.title': 'History',
  'history.current': 'Current state',
  'history.workbookEdit': 'Workbook edit',
  'protect.sheet': 'Protected sheet: ',
  'protect.structure': 'Workbook structure is protected.',
  'limits.outside': 'The range lies outside the sheet.',
  'limits.lastSheet': 'A workbook must keep at least one visible sheet.',
  'command.failed': 'The change could not be made.',
  'properties.heading': 'Workbook properties',
  'properties.title': 'Title',
  'properties.author': 'Author',
  'properties.description': 'Description',
  'properties.created': 'Created',
  'properties.modified': 'Modified',
  'properties.apply': 'Apply',
  'dialog.cancel': 'Cancel',
  'dialog.close': 'Close',
  'sheet.placeholder': 'The grid appears here.',
  'title.saving': 'Saving…',
  'title.recovered': 'Recovered',
  'title.readOnly': 'Read-only',
};

const tables: Record<Language, Readonly<Record<string, string>>> = { en: ENGLISH, hr: {}, sl: {} };
let current: Language = 'en';

// A tool family adds its own texts in the three languages from a file of its own; a key it
// leaves out of Croatian or Slovenian falls back to English.
export interface TextTables {
  en: Readonly<Record<string, string>>;
  hr?: Readonly<Record<string, string>>;
  sl?: Readonly<Record<string, string>>;
}

const registered: TextTables[] = [];

export function registerTexts(family: TextTables): void {
  registered.push(family);
  for (const language of ['en', 'hr', 'sl'] as const) {
    const add = family[language];
    if (add) tables[language] = { ...tables[language], ...add };
  }
}

export function registeredTexts(): readonly TextTables[] {
  return registered;
}

export function setTextLanguage(language: string): Language {
  current = language === 'hr' || language === 'sl' ? language : 'en';
  return current;
}

export function textLanguage(): Language {
  return current;
}

export function t(key: string, fallback?: string): string {
  return tables[current][key] ?? tables.en[key] ?? CATALOG[current][key] ?? CATALOG.en[key] ?? fallback ?? key;
}

export function tf(key: string, values: PlaceholderValues, fallback?: string): string {
  return format(t(key, fallback), values);
}
