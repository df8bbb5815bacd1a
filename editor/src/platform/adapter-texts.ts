// The adapter's own texts (questions and notes of the save flow), chosen by the document's
// language; any other language falls back to English.
export type AdapterTextKey =
  | 'open'
  | 'save'
  | 'format'
  | 'cancel'
  | 'next'
  | 'copy'
  | 'signature'
  | 'xlsx'
  | 'ods'
  | 'pdf'
  | 'ok'
  | 'exporting'
  | 'saving'
  | 'notCached';

const EN: Readonly<Record<AdapterTextKey, string>> = {
  open: 'This preview shows the workbook as imported from ODS or XLSX. Save a copy to keep the original workbook unchanged.',
  save: 'Save workbook',
  format: 'File format',
  cancel: 'Cancel',
  next: 'Continue',
  copy: 'The original ODS or XLSX is preserved in this preview. Choose a path for the edited copy.',
  signature: 'The Tavro evidence of authorship is kept in the original .tcalc file. Save a copy without that evidence?',
  xlsx: 'The XLSX copy may omit formatting, graphs and other advanced features. Save the supported content?',
  ods: 'Some features may change in the ODS copy. Save the supported content?',
  pdf: 'Print dialog opened. Use Print to PDF if your system offers it.',
  ok: 'OK',
  exporting: 'Exporting…',
  saving: 'Saving…',
  notCached: 'This workbook is no longer kept in this browser. Open it with Open.',
};

const HR: Readonly<Record<AdapterTextKey, string>> = {
  open: 'Ovaj pregled prikazuje radnu knjigu uvezenu iz ODS ili XLSX datoteke. Spremite kopiju kako bi izvorna radna knjiga ostala nepromijenjena.',
  save: 'Spremi radnu knjigu',
  format: 'Format datoteke',
  cancel: 'Odustani',
  next: 'Nastavi',
  copy: 'Izvorna ODS ili XLSX datoteka ostaje sačuvana. Odaberite putanju za uređenu kopiju.',
  signature: 'Tavro dokaz autorstva ostaje u izvornoj .tcalc datoteci. Spremiti kopiju bez tog dokaza?',
  xlsx: 'XLSX kopija može izostaviti oblikovanje, grafikone i druge napredne značajke. Spremiti podržani sadržaj?',
  ods: 'Neke se značajke u ODS kopiji mogu promijeniti. Spremiti podržani sadržaj?',
  pdf: 'Otvoren je dijalog za ispis. Upotrijebite Ispis u PDF ako ga sustav nudi.',
  ok: 'U redu',
  exporting: 'Izvoz…',
  saving: 'Spremanje…',
  notCached: 'Ova radna knjiga više nije spremljena u ovom pregledniku. Otvorite je naredbom Otvori.',
};

const SL: Readonly<Record<AdapterTextKey, string>> = {
  open: 'Ta predogled prikazuje delovni zvezek, uvožen iz datoteke ODS ali XLSX. Shranite kopijo, da izvirni delovni zvezek ostane nespremenjen.',
  save: 'Shrani delovni zvezek',
  format: 'Oblika datoteke',
  cancel: 'Prekliči',
  next: 'Nadaljuj',
  copy: 'Izvirna datoteka ODS ali XLSX ostane ohranjena. Izberite pot za urejeno kopijo.',
  signature: 'Dokaz avtorstva Tavro ostane v izvirni datoteki .tcalc. Želite shraniti kopijo brez tega dokaza?',
  xlsx: 'Kopija XLSX lahko izpusti oblikovanje, grafikone in druge napredne funkcije. Shranim podprto vsebino?',
  ods: 'Nekatere funkcije se lahko v kopiji ODS spremenijo. Shranim podprto vsebino?',
  pdf: 'Odprto je pogovorno okno za tiskanje. Uporabite Natisni v PDF, če ga sistem ponuja.',
  ok: 'V redu',
  exporting: 'Izvažanje…',
  saving: 'Shranjevanje…',
  notCached: 'Ta delovni zvezek ni več shranjen v tem brskalniku. Odprite ga z ukazom Odpri.',
};

export function adapterText(key: AdapterTextKey, language: string): string {
  const table = language === 'hr' ? HR : language === 'sl' ? SL : EN;
  return table[key];
}

// Labels of the save-format dialog, in the order shown.
export const FORMAT_LABELS: ReadonlyArray<readonly [WorkbookFormat, string]> = [
  ['ods', 'OpenDocument Spreadsheet (.ods)'],
  ['xlsx', 'Excel Workbook (.xlsx)'],
  ['tcalc', 'Tavro Calculate (.tcalc)'],
];

export type WorkbookFormat = 'tcalc' | 'ods' | 'xlsx';

export function isWorkbookFormat(value: unknown): value is WorkbookFormat {
  return value === 'tcalc' || value === 'ods' || value === 'xlsx';
}
