// Texts of the recent-files menu and the file shortcuts in the three languages.
import { registerTexts } from '../../../ui/texts';

const en = {
  'recent.label': 'Recent files',
  'recent.loading': 'Loading…',
  'recent.empty': 'No recently opened files.',
  'recent.failed': 'Recent files are unavailable.',
};

export function registerRecentTexts(): void {
  registerTexts({
    en,
    hr: {
      'recent.label': 'Nedavne datoteke',
      'recent.loading': 'Učitavanje…',
      'recent.empty': 'Nema nedavno otvorenih datoteka.',
      'recent.failed': 'Nedavne datoteke nisu dostupne.',
    },
    sl: {
      'recent.label': 'Nedavne datoteke',
      'recent.loading': 'Nalaganje…',
      'recent.empty': 'Ni nedavno odprtih datotek.',
      'recent.failed': 'Nedavne datoteke niso na voljo.',
    },
  });
}
