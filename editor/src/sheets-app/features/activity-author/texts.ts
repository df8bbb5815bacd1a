// Ribbon texts of the activity author in the three languages; the panel itself is Croatian.
import { registerTexts } from '../../../ui/texts';

export function registerActivityAuthorTexts(): void {
  registerTexts({
    en: {
      activityTab: 'Activity',
      'activityAuthor.group': 'Authoring',
      'activityAuthor.button': 'Activity Author',
      'activityAuthor.note': 'Guided Activity',
      'activityAuthor.noteText': 'Define tracked steps, validation rules and optional feedback.',
      'activityAuthor.open': 'Open Activity Author',
      'activityAuthor.close': 'Close Activity Author',
    },
    hr: {
      activityTab: 'Aktivnost',
      'activityAuthor.group': 'Izrada',
      'activityAuthor.button': 'Autor aktivnosti',
      'activityAuthor.note': 'Vođena aktivnost',
      'activityAuthor.noteText': 'Definirajte praćene korake, pravila provjere i neobaveznu povratnu informaciju.',
      'activityAuthor.open': 'Otvori autora aktivnosti',
      'activityAuthor.close': 'Zatvori autora aktivnosti',
    },
    sl: {
      activityTab: 'Dejavnost',
      'activityAuthor.group': 'Priprava',
      'activityAuthor.button': 'Avtor dejavnosti',
      'activityAuthor.note': 'Vodena dejavnost',
      'activityAuthor.noteText': 'Določite spremljane korake, pravila preverjanja in neobvezne povratne informacije.',
      'activityAuthor.open': 'Odpri avtorja dejavnosti',
      'activityAuthor.close': 'Zapri avtorja dejavnosti',
    },
  });
}
