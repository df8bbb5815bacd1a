// The interface language: English, Croatian or Slovenian, chosen on the File tab and switched
// while the page runs; every text on the page follows without a reload.
import type { Feature } from '../feature';
import { applyLanguage, storedLanguage } from './page-texts';

export const languageFeature: Feature = {
  id: 'language',
  install(app) {
    for (const button of app.doc.querySelectorAll<HTMLElement>('[data-tavro-language]')) {
      button.addEventListener('click', () => applyLanguage(app.win, button.dataset['tavroLanguage'] ?? 'en', app.storage));
    }
    applyLanguage(app.win, storedLanguage(app.storage), null);
  },
};
