import { EN } from './en';
import type { HelpLocale } from './locale';

export const SL: HelpLocale = EN;
