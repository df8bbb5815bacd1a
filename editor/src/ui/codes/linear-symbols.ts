// Linear symbologies as run lists: alternating bars and spaces with their widths in modules,
// starting with a bar. The patterns are the standards' tables.
import { numericDigits } from './check-digits';

export interface Run {
  bar: boolean;
  width: number;
}

export type BarcodeFormat = 'code128' | 'code39' | 'ean13' | 'ean8' | 'upca' | 'itf14';

export const BARCODE_FORMATS: readonly BarcodeFormat[] = ['code128', 'code39', 'ean13', 'ean8', 'upca', 'itf14'];

// Longer texts make bars too thin to scan on paper; the dialog keeps input well under this.
export const MAX_LINEAR_TEXT = 80;

// Code 128: bar/space widths of symbol values 0 to 105, then Stop (106) with its final bar.
const CODE128 = (
  '212222 222122 222221 121223 121322 131222 122213 122312 132212 221213 ' +
  '221312 231212 112232 122132 122231 113222 123122 123221 223211 221132 ' +
  '221231 213212 223112 312131 311222 321122 321221 312212 322112 322211 ' +
  '212123 212321 232121 111323 131123 131321 112313 132113 132311 211313 ' +
  '231113 231311 112133 112331 132131 113123 113321 133121 313121 211331 ' +
  '231131 213113 213311 213131 311123 311321 331121 312113 312311 332111 ' +
  '314111 221411 431111 111224 111422 121124 121421 141122 141221 112214 ' +
  '112412 122114 122411 142112 142211 241211 221114 413111 241112 134111 ' +
  '111242 121142 121241 114212 124112 124211 411212 421112 421211 212141 ' +
  '214121 412121 111143 111341 131141 114113 114311 411113 411311 113141 ' +
  '114131 311141 411131 211412 211214 211232 2331112'
).split(' ');

const START_B = 104;
const STOP = 106;

function widthsToRuns(widths: string, runs: Run[]): void {
  for (let i = 0; i < widths.length; i++) runs.push({ bar: i % 2 === 0, width: Number(widths[i]) });
}

export function code128Check(text: string): number {
  let sum = START_B;
  for (let i = 0; i < text.length; i++) sum += (text.charCodeAt(i) - 32) * (i + 1);
  return sum % 103;
}

export function code128Runs(text: string): Run[] {
  if (text === '') throw new Error('Code 128 content is required.');
  for (const ch of text) {
    const code = ch.codePointAt(0) ?? 0;
    if (code < 32 || code > 126) throw new Error('Code 128 browser fallback supports printable ASCII characters.');
  }
  const runs: Run[] = [];
  const values = [START_B, ...[...text].map((ch) => ch.charCodeAt(0) - 32), code128Check(text)];
  for (const value of values) widthsToRuns(CODE128[value] ?? '', runs);
  widthsToRuns(CODE128[STOP] ?? '', runs);
  return runs;
}

// Code 39: nine elements per character, bar first; "w" wide (3 modules), "n" narrow (1).
const CODE39: Readonly<Record<string, string>> = {
  '0': 'nnnwwnwnn', '1': 'wnnwnnnnw', '2': 'nnwwnnnnw', '3': 'wnwwnnnnn', '4': 'nnnwwnnnw',
  '5': 'wnnwwnnnn', '6': 'nnwwwnnnn', '7': 'nnnwnnwnw', '8': 'wnnwnnwnn', '9': 'nnwwnnwnn',
  A: 'wnnnnwnnw', B: 'nnwnnwnnw', C: 'wnwnnwnnn', D: 'nnnnwwnnw', E: 'wnnnwwnnn',
  F: 'nnwnwwnnn', G: 'nnnnnwwnw', H: 'wnnnnwwnn', I: 'nnwnnwwnn', J: 'nnnnwwwnn',
  K: 'wnnnnnnww', L: 'nnwnnnnww', M: 'wnwnnnnwn', N: 'nnnnwnnww', O: 'wnnnwnnwn',
  P: 'nnwnwnnwn', Q: 'nnnnnnwww', R: 'wnnnnnwwn', S: 'nnwnnnwwn', T: 'nnnnwnwwn',
  U: 'wwnnnnnnw', V: 'nwwnnnnnw', W: 'wwwnnnnnn', X: 'nwnnwnnnw', Y: 'wwnnwnnnn',
  Z: 'nwwnwnnnn', '-': 'nwnnnnwnw', '.': 'wwnnnnwnn', ' ': 'nwwnnnwnn', $: 'nwnwnwnnn',
  '/': 'nwnwnnnwn', '+': 'nwnnnwnwn', '%': 'nnnwnwnwn', '*': 'nwnnwnwnn',
};

export function code39Runs(raw: string): { runs: Run[]; label: string } {
  const text = raw.trim().toUpperCase();
  if (text === '') throw new Error('Code 39 content is required.');
  if ([...text].some((ch) => ch === '*' || CODE39[ch] === undefined)) throw new Error('Code 39 contains unsupported characters.');
  const runs: Run[] = [];
  [...`*${text}*`].forEach((ch, i) => {
    if (i > 0) runs.push({ bar: false, width: 1 });
    const pattern = CODE39[ch] ?? '';
    for (let k = 0; k < pattern.length; k++) runs.push({ bar: k % 2 === 0, width: pattern[k] === 'w' ? 3 : 1 });
  });
  return { runs, label: text };
}

// EAN and UPC: left-hand odd (L) and even (G) codes, right-hand codes as the complement of L.
const L_CODES = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
const G_CODES = ['0100111', '0110011', '0011011', '0100001', '0011101', '0111001', '0000101', '0010001', '0001001', '0010111'];
const PARITY = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];

const rCode = (digit: number): string => [...(L_CODES[digit] ?? '')].map((b) => (b === '1' ? '0' : '1')).join('');

// A module string (1 = bar) merged into runs; it starts with a bar.
export function modulesToRuns(modules: string): Run[] {
  const runs: Run[] = [];
  for (const m of modules) {
    const bar = m === '1';
    const last = runs[runs.length - 1];
    if (last && last.bar === bar) last.width++;
    else runs.push({ bar, width: 1 });
  }
  return runs;
}

function ean13Modules(digits: string): string {
  const d = [...digits].map(Number);
  const parity = PARITY[d[0] ?? 0] ?? 'LLLLLL';
  let out = '101';
  for (let i = 1; i <= 6; i++) out += parity[i - 1] === 'G' ? G_CODES[d[i] ?? 0] : L_CODES[d[i] ?? 0];
  out += '01010';
  for (let i = 7; i <= 12; i++) out += rCode(d[i] ?? 0);
  return `${out}101`;
}

export function ean13Runs(text: string): { runs: Run[]; label: string } {
  const digits = numericDigits('EAN-13', text, 13);
  return { runs: modulesToRuns(ean13Modules(digits)), label: digits };
}

export function upcaRuns(text: string): { runs: Run[]; label: string } {
  const digits = numericDigits('UPC-A', text, 12);
  return { runs: modulesToRuns(ean13Modules(`0${digits}`)), label: digits };
}

export function ean8Runs(text: string): { runs: Run[]; label: string } {
  const digits = numericDigits('EAN-8', text, 8);
  const d = [...digits].map(Number);
  let out = '101';
  for (let i = 0; i < 4; i++) out += L_CODES[d[i] ?? 0];
  out += '01010';
  for (let i = 4; i < 8; i++) out += rCode(d[i] ?? 0);
  return { runs: modulesToRuns(`${out}101`), label: digits };
}

// Interleaved 2 of 5: five elements per digit, "w" wide (3 modules), "n" narrow (1).
const ITF = ['nnwwn', 'wnnnw', 'nwnnw', 'wwnnn', 'nnwnw', 'wnwnn', 'nwwnn', 'nnnww', 'wnnwn', 'nwnwn'];

export function itf14Runs(text: string): { runs: Run[]; label: string } {
  const digits = numericDigits('ITF-14', text, 14);
  const runs: Run[] = [
    { bar: true, width: 1 },
    { bar: false, width: 1 },
    { bar: true, width: 1 },
    { bar: false, width: 1 },
  ];
  for (let i = 0; i < digits.length; i += 2) {
    const bars = ITF[Number(digits[i])] ?? '';
    const spaces = ITF[Number(digits[i + 1])] ?? '';
    for (let k = 0; k < 5; k++) {
      runs.push({ bar: true, width: bars[k] === 'w' ? 3 : 1 });
      runs.push({ bar: false, width: spaces[k] === 'w' ? 3 : 1 });
    }
  }
  runs.push({ bar: true, width: 3 }, { bar: false, width: 1 }, { bar: true, width: 1 });
  return { runs, label: digits };
}

export function formatOf(key: string | undefined): BarcodeFormat {
  const format = (key ?? 'code128').toLowerCase();
  if (!(BARCODE_FORMATS as readonly string[]).includes(format)) throw new Error(`Unsupported barcode format: ${key ?? ''}`);
  return format as BarcodeFormat;
}

export function symbolRuns(text: string, format: BarcodeFormat): { runs: Run[]; label: string } {
  if ([...text].length > MAX_LINEAR_TEXT) throw new Error(`Barcode content is too long (at most ${MAX_LINEAR_TEXT} characters).`);
  switch (format) {
    case 'code128':
      return { runs: code128Runs(text), label: text };
    case 'code39':
      return code39Runs(text);
    case 'ean13':
      return ean13Runs(text);
    case 'ean8':
      return ean8Runs(text);
    case 'upca':
      return upcaRuns(text);
    case 'itf14':
      return itf14Runs(text);
  }
}
