// One sentence naming what an imported file held that the workbook could not take, from the
// host's counts by kind ("3 charts and 1 pivot table were not imported."). Unknown kinds and
// counts that are not positive whole numbers are left out; texts are shown as text.
type Language = 'en' | 'hr' | 'sl';

// Singular, then plural forms: en [one, other]; hr [one, few, other]; sl [one, two, few, other].
const NOUNS: Readonly<Record<string, Readonly<Record<Language, readonly string[]>>>> = {
  charts: { en: ['chart', 'charts'], hr: ['grafikon', 'grafikona', 'grafikona'], sl: ['grafikon', 'grafikona', 'grafikoni', 'grafikonov'] },
  pictures: { en: ['picture', 'pictures'], hr: ['slika', 'slike', 'slika'], sl: ['slika', 'sliki', 'slike', 'slik'] },
  pivotTables: {
    en: ['pivot table', 'pivot tables'],
    hr: ['zaokretna tablica', 'zaokretne tablice', 'zaokretnih tablica'],
    sl: ['vrtilna tabela', 'vrtilni tabeli', 'vrtilne tabele', 'vrtilnih tabel'],
  },
  tables: { en: ['table', 'tables'], hr: ['tablica', 'tablice', 'tablica'], sl: ['tabela', 'tabeli', 'tabele', 'tabel'] },
  comments: { en: ['comment', 'comments'], hr: ['komentar', 'komentara', 'komentara'], sl: ['komentar', 'komentarja', 'komentarji', 'komentarjev'] },
  conditionalFormats: {
    en: ['conditional format', 'conditional formats'],
    hr: ['uvjetno oblikovanje', 'uvjetna oblikovanja', 'uvjetnih oblikovanja'],
    sl: ['pogojno oblikovanje', 'pogojni oblikovanji', 'pogojna oblikovanja', 'pogojnih oblikovanj'],
  },
  dataValidations: {
    en: ['data validation rule', 'data validation rules'],
    hr: ['pravilo provjere podataka', 'pravila provjere podataka', 'pravila provjere podataka'],
    sl: ['pravilo preverjanja podatkov', 'pravili preverjanja podatkov', 'pravila preverjanja podatkov', 'pravil preverjanja podatkov'],
  },
  hyperlinks: { en: ['hyperlink', 'hyperlinks'], hr: ['poveznica', 'poveznice', 'poveznica'], sl: ['povezava', 'povezavi', 'povezave', 'povezav'] },
};

const AND: Readonly<Record<Language, string>> = { en: 'and', hr: 'i', sl: 'in' };
const TAIL: Readonly<Record<Language, readonly [string, string]>> = {
  // [one item, more than one]
  en: ['was not imported.', 'were not imported.'],
  hr: ['nije uvezeno.', 'nisu uvezeni.'],
  sl: ['ni bilo uvoženo.', 'niso bili uvoženi.'],
};

function form(language: Language, n: number): number {
  if (language === 'en') return n === 1 ? 0 : 1;
  if (language === 'hr') {
    if (n % 10 === 1 && n % 100 !== 11) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return 1;
    return 2;
  }
  const h = n % 100;
  return h === 1 ? 0 : h === 2 ? 1 : h === 3 || h === 4 ? 2 : 3;
}

export function notImportedSentence(counts: unknown, languageName: string): string | null {
  if (counts === null || typeof counts !== 'object') return null;
  const language: Language = languageName === 'hr' || languageName === 'sl' ? languageName : 'en';
  const parts: string[] = [];
  let total = 0;
  for (const [kind, nouns] of Object.entries(NOUNS)) {
    const n = (counts as Record<string, unknown>)[kind];
    if (typeof n !== 'number' || !Number.isSafeInteger(n) || n <= 0) continue;
    const forms = nouns[language];
    parts.push(`${n} ${forms[Math.min(form(language, n), forms.length - 1)]}`);
    total += n;
  }
  if (parts.length === 0) return null;
  const list = parts.length === 1 ? parts[0] : `${parts.slice(0, -1).join(', ')} ${AND[language]} ${parts[parts.length - 1]}`;
  const text = `${list} ${TAIL[language][total === 1 ? 0 : 1]}`;
  return text.charAt(0).toUpperCase() + text.slice(1);
}
