// Interface texts. `t` looks a key up in the current language's table and falls back to the
// caller's English text; the Croatian and Slovenian tables join the English one later with the
// same keys, so callers never change. Keys the editor's table lacks fall through to the shared
// widget texts. `tf` fills {placeholders}; the result is text for text nodes, never markup.
import { CATALOG, format, type PlaceholderValues } from './i18n/i18n';
import { SHELL_HR } from './texts-hr';
import { SHELL_SL } from './texts-sl';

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
  'grid.activeCell': '. Active cell ',
  'grid.canceled': ' canceled',
  'grid.cell': 'Cell ',
  'grid.cellEditor': 'Cell editor',
  'grid.editableDescription': 'Worksheet is editable.',
  'grid.editing': 'Editing cell ',
  'grid.empty': 'empty',
  'grid.finished': 'Finished editing cell ',
  'grid.formula': '. Formula ',
  'grid.formulaBar': 'Formula bar',
  'grid.invalidName': 'Invalid cell, range, or name.',
  'grid.nameBox': 'Name box',
  'grid.protectedDescription': 'Protected worksheet. Cell editing is disabled.',
  'grid.rangesTotal': 'ranges total',
  'grid.result': '. Result ',
  'grid.roleDescription': 'worksheet',
  'grid.selectAll': 'Select All',
  'grid.selection': 'Selection ',
  'grid.value': '. Value ',
  'edit.spillPart': 'You cannot change part of a spill range. Edit the source formula.',
  'error.explain': 'Explain error',
  'export.csvDone': 'CSV exported.',
  'export.failed': 'The export failed.',
  'export.odsDone': 'ODS exported.',
  'link.refused': 'This link cannot be opened.',
  'zoom.group': 'Zoom',
  'zoom.in': 'Zoom in',
  'zoom.out': 'Zoom out',
  'zoom.reset': 'Reset zoom',
  'engine.ready': 'Engine {version} ready',
};

const tables: Record<Language, Readonly<Record<string, string>>> = { en: ENGLISH, hr: SHELL_HR, sl: SHELL_SL };

// The shell's own tables, for the check that every language has every key.
export const SHELL_TEXTS: Readonly<Record<Language, Readonly<Record<string, string>>>> = { en: ENGLISH, hr: SHELL_HR, sl: SHELL_SL };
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
