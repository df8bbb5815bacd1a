// The Help tab's own captions, taken from the help content so the menus and the panel always
// name a guide the same way.
import { EN } from '../../../help/content/en';
import { HR } from '../../../help/content/hr';
import type { HelpLocale } from '../../../help/content/locale';
import { SL } from '../../../help/content/sl';
import { registerTexts } from '../../../ui/texts';

const TAB: Readonly<Record<'en' | 'hr' | 'sl', readonly [tab: string, written: string, writtenGroup: string, guides: string]>> = {
  en: ['Help', 'Help', 'Written help', 'Interactive guides'],
  hr: ['Pomoć', 'Pomoć', 'Pisana pomoć', 'Interaktivni vodiči'],
  sl: ['Pomoč', 'Pomoč', 'Pisna pomoč', 'Interaktivni vodiči'],
};

function table(language: 'en' | 'hr' | 'sl', locale: HelpLocale): Record<string, string> {
  const [tab, written, writtenGroup, guides] = TAB[language];
  const out: Record<string, string> = { 'help.tab': tab, 'help.written': written, 'help.writtenGroup': writtenGroup, guidedHelp: guides };
  for (const [key, label] of Object.entries(locale.categories)) out[`help.category.${key}`] = label;
  for (const [key, label] of Object.entries(locale.guideLabels)) out[`help.guide.${key}`] = label;
  return out;
}

export const HELP_TEXTS = { en: table('en', EN), hr: table('hr', HR), sl: table('sl', SL) };

registerTexts(HELP_TEXTS);
