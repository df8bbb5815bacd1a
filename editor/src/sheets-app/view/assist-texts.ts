// The formula-assist table: argument texts of the common functions and their descriptions in
// the three interface languages, plus the texts of the autocomplete list, the hint, the moving of
// selections and the status bar.
import { registerTexts, t } from '../../ui/texts';

// Argument texts as shown in the signature; the rest come from the core's function list.
const ARGS: Readonly<Record<string, string>> = {
  SUM: 'number1, [number2], …',
  AVERAGE: 'number1, [number2], …',
  IF: 'logical_test, value_if_true, [value_if_false]',
  IFERROR: 'value, value_if_error',
  COUNT: 'value1, [value2], …',
  COUNTA: 'value1, [value2], …',
  COUNTIF: 'range, criteria',
  SUMIF: 'range, criteria, [sum_range]',
  ROUND: 'number, num_digits',
  VLOOKUP: 'lookup_value, table_array, col_index_num, [range_lookup]',
  XLOOKUP: 'lookup_value, lookup_array, return_array, [if_not_found], [match_mode], [search_mode]',
  FILTER: 'array, include, [if_empty]',
  TEXT: 'value, format_text',
  TODAY: '',
};

const en: Record<string, string> = {
  'assist.fn.SUM': 'Adds all the numbers in the arguments.',
  'assist.fn.AVERAGE': 'Returns the arithmetic mean of the numbers.',
  'assist.fn.IF': 'Returns one value if a condition is true and another if it is false.',
  'assist.fn.IFERROR': 'Returns a fallback value when the first argument is an error.',
  'assist.fn.COUNT': 'Counts the cells that contain numbers.',
  'assist.fn.COUNTA': 'Counts the cells that are not empty.',
  'assist.fn.COUNTIF': 'Counts the cells in a range that meet a condition.',
  'assist.fn.SUMIF': 'Adds the cells that meet a condition.',
  'assist.fn.ROUND': 'Rounds a number to a given number of digits.',
  'assist.fn.VLOOKUP': 'Looks up a value in the first column of a table and returns a value from the same row.',
  'assist.fn.XLOOKUP': 'Searches a range and returns the matching item from another range.',
  'assist.fn.FILTER': 'Returns the rows of an array that meet a condition.',
  'assist.fn.TEXT': 'Formats a number as text with a format code.',
  'assist.functions': 'Functions',
  'assist.workbookName': 'Workbook name',
  'assist.sheetName': 'Sheet name',
  'assist.argument': ' · Argument ',
  'assist.list': 'Suggestions',
  'move.limit': 'Moving is limited to 100,000 cells per operation.',
  'status.count': 'Count: ',
  'status.sum': 'Sum: ',
  'status.average': 'Average: ',
  'status.ready': 'Ready',
  'status.protected': 'Protected',
};

const hr: Record<string, string> = {
  'assist.fn.SUM': 'Zbraja sve brojeve u argumentima.',
  'assist.fn.AVERAGE': 'Vraća aritmetičku sredinu brojeva.',
  'assist.fn.IF': 'Vraća jednu vrijednost ako je uvjet istinit, a drugu ako nije.',
  'assist.fn.IFERROR': 'Vraća zamjensku vrijednost kad je prvi argument pogreška.',
  'assist.fn.COUNT': 'Broji ćelije koje sadrže brojeve.',
  'assist.fn.COUNTA': 'Broji ćelije koje nisu prazne.',
  'assist.fn.COUNTIF': 'Broji ćelije raspona koje zadovoljavaju uvjet.',
  'assist.fn.SUMIF': 'Zbraja ćelije koje zadovoljavaju uvjet.',
  'assist.fn.ROUND': 'Zaokružuje broj na zadani broj znamenki.',
  'assist.fn.VLOOKUP': 'Traži vrijednost u prvom stupcu tablice i vraća vrijednost iz istog retka.',
  'assist.fn.XLOOKUP': 'Pretražuje raspon i vraća odgovarajuću stavku iz drugog raspona.',
  'assist.fn.FILTER': 'Vraća retke polja koji zadovoljavaju uvjet.',
  'assist.fn.TEXT': 'Oblikuje broj kao tekst prema kodu oblika.',
  'assist.functions': 'Funkcije',
  'assist.workbookName': 'Naziv radne knjige',
  'assist.sheetName': 'Naziv lista',
  'assist.argument': ' · Argument ',
  'assist.list': 'Prijedlozi',
  'move.limit': 'Premještanje je ograničeno na 100.000 ćelija po operaciji.',
  'status.count': 'Broj: ',
  'status.sum': 'Zbroj: ',
  'status.average': 'Prosjek: ',
  'status.ready': 'Spremno',
  'status.protected': 'Zaštićeno',
};

const sl: Record<string, string> = {
  'assist.fn.SUM': 'Sešteje vsa števila v argumentih.',
  'assist.fn.AVERAGE': 'Vrne aritmetično sredino števil.',
  'assist.fn.IF': 'Vrne eno vrednost, če je pogoj resničen, in drugo, če ni.',
  'assist.fn.IFERROR': 'Vrne nadomestno vrednost, ko je prvi argument napaka.',
  'assist.fn.COUNT': 'Prešteje celice, ki vsebujejo števila.',
  'assist.fn.COUNTA': 'Prešteje celice, ki niso prazne.',
  'assist.fn.COUNTIF': 'Prešteje celice obsega, ki ustrezajo pogoju.',
  'assist.fn.SUMIF': 'Sešteje celice, ki ustrezajo pogoju.',
  'assist.fn.ROUND': 'Zaokroži število na dano število mest.',
  'assist.fn.VLOOKUP': 'Poišče vrednost v prvem stolpcu tabele in vrne vrednost iz iste vrstice.',
  'assist.fn.XLOOKUP': 'Preišče obseg in vrne ujemajoči se element iz drugega obsega.',
  'assist.fn.FILTER': 'Vrne vrstice polja, ki ustrezajo pogoju.',
  'assist.fn.TEXT': 'Oblikuje število kot besedilo s kodo oblike.',
  'assist.functions': 'Funkcije',
  'assist.workbookName': 'Ime delovnega zvezka',
  'assist.sheetName': 'Ime lista',
  'assist.argument': ' · Argument ',
  'assist.list': 'Predlogi',
  'move.limit': 'Premikanje je omejeno na 100.000 celic na operacijo.',
  'status.count': 'Število: ',
  'status.sum': 'Vsota: ',
  'status.average': 'Povprečje: ',
  'status.ready': 'Pripravljen',
  'status.protected': 'Zaščiteno',
};

registerTexts({ en, hr, sl });

export function assistArgs(name: string): string | null {
  return Object.hasOwn(ARGS, name) ? (ARGS[name] ?? null) : null;
}

export function assistDescription(name: string): string | null {
  const key = `assist.fn.${name}`;
  return Object.hasOwn(en, key) ? t(key, en[key] ?? '') : null;
}
