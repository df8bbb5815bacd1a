// The help content: course definitions (the same in every language) and the texts of the
// three interface languages, published as TavroSheetsHelpContent.
import { COURSES, type Course } from '../courses';
import { EN } from './en';
import { HR } from './hr';
import { SL } from './sl';
import { WRITTEN_GROUPS, type HelpLocale } from './locale';

const LOCALES: Readonly<Record<string, HelpLocale>> = { en: EN, hr: HR, sl: SL };

// Any other language reads the English texts.
export function helpLocale(language: string): HelpLocale {
  return LOCALES[language] ?? EN;
}

export interface HelpContent {
  readonly courses: readonly Course[];
  readonly writtenGroups: typeof WRITTEN_GROUPS;
  locale(language: string): HelpLocale;
}

export const HELP_CONTENT: HelpContent = { courses: COURSES, writtenGroups: WRITTEN_GROUPS, locale: helpLocale };
