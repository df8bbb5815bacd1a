import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { PrintGridRecord } from '../../../src/engine/commands/print-pages';
import { headerRuns, headerText, type HeaderContext } from '../../../src/sheets-app/features/print/header-footer';
import { parseAreas, parseRepeatCols, parseRepeatRows, readLayout } from '../../../src/sheets-app/features/print/page-layout';
import { printDocument, safePicture, type PrintCell, type SheetSource } from '../../../src/sheets-app/features/print/print-html';
import { countWord } from '../../../src/sheets-app/features/print/print-texts';
import { setTextLanguage, type Language } from '../../../src/ui/texts';

const context: HeaderContext = { page: 1, pages: 3, sheet: 'Marks', title: 'Class 7b', path: '/home/a/Class 7b.tcalc', now: new Date(2026, 0, 5, 9, 7) };

describe('header and footer codes', () => {
  test('texts', () => {
    const cases: [string, string][] = [
      ['&P of &N', '1 of 3'],
      ['&p/&n', '1/3'],
      ['&A', 'Marks'],
      ['&F', 'Class 7b'],
      ['&Z', '/home/a/Class 7b.tcalc'],
      ['&D &T', '05.01.2026 09:07'],
      ['Fish && Chips', 'Fish & Chips'],
      ['&G picture', ' picture'],
      ['50&% off &Q', '50&% off &Q'],
      ['end&', 'end&'],
      ['&"Arial,Bold"Big&14 text', 'Big text'],
      ['&KFF0000red', 'red'],
      ['&Kzz0000x', '&Kzz0000x'],
    ];
    for (const [source, shown] of cases) assert.equal(headerText(source, context), shown, source);
  });

  test('an empty title prints as Book1 and &Z falls back to it', () => {
    assert.equal(headerText('&F|&Z', { ...context, title: '', path: '' }), 'Book1|Book1');
  });

  test('formatting codes toggle and superscript excludes subscript', () => {
    const runs = headerRuns('a&Bb&B&Xc&Yd&K00aa00e&"Times New Roman,Bold Italic"f&9g', context);
    const by = (text: string) => runs.find((r) => r.text === text);
    assert.equal(by('a')?.bold, false);
    assert.equal(by('b')?.bold, true);
    assert.equal(by('c')?.superscript, true);
    assert.deepEqual([by('d')?.subscript, by('d')?.superscript], [true, false]);
    assert.equal(by('e')?.color, '#00aa00');
    assert.deepEqual([by('f')?.font, by('f')?.bold, by('f')?.italic], ['Times New Roman', true, true]);
    assert.equal(by('g')?.size, 9);
    // Sizes are kept between 5 and 72 points.
    assert.equal(headerRuns('&2x', context)[0]?.size, 5);
    assert.equal(headerRuns('&999x', context)[0]?.size, 72);
  });

  test('a font name cannot carry markup or style text', () => {
    const run = headerRuns('&"Evil\\";}<x>,Bold"t', context)[0];
    assert.ok(run);
    assert.doesNotMatch(run.font, /[";}<>\\]/);
  });
});

describe('page and sheet counts', () => {
  test('the plural word follows each language', () => {
    const cases: [Language, number, 'page' | 'sheet', string][] = [
      ['en', 1, 'page', '1 page'],
      ['en', 2, 'sheet', '2 sheets'],
      ['hr', 1, 'sheet', '1 list'],
      ['hr', 3, 'sheet', '3 lista'],
      ['hr', 5, 'sheet', '5 listova'],
      ['hr', 21, 'page', '21 stranica'],
      ['hr', 22, 'page', '22 stranice'],
      ['sl', 2, 'sheet', '2 lista'],
      ['sl', 3, 'sheet', '3 listi'],
      ['sl', 5, 'sheet', '5 listov'],
      ['sl', 101, 'sheet', '101 list'],
    ];
    try {
      for (const [language, n, word, shown] of cases) {
        setTextLanguage(language);
        assert.equal(countWord(n, word), shown, `${language} ${n}`);
      }
    } finally {
      setTextLanguage('en');
    }
  });
});

describe('page layout fields', () => {
  test('print areas, repeated rows and columns', () => {
    assert.deepEqual(parseAreas('A1:H40, J1:M20'), [
      { minRow: 0, maxRow: 39, minCol: 0, maxCol: 7 },
      { minRow: 0, maxRow: 19, minCol: 9, maxCol: 12 },
    ]);
    assert.deepEqual(parseAreas('$B$2;C3'), [
      { minRow: 1, maxRow: 1, minCol: 1, maxCol: 1 },
      { minRow: 2, maxRow: 2, minCol: 2, maxCol: 2 },
    ]);
    assert.deepEqual(parseAreas(''), []);
    assert.equal(parseAreas('A1:H40, nonsense'), null);
    assert.deepEqual(parseRepeatRows('1:2'), { start: 0, end: 1 });
    assert.deepEqual(parseRepeatRows('$3:$1'), { start: 0, end: 2 });
    assert.equal(parseRepeatRows(''), 'none');
    assert.equal(parseRepeatRows('A:B'), null);
    assert.equal(parseRepeatRows('0:1'), null);
    assert.deepEqual(parseRepeatCols('$A:$B'), { start: 0, end: 1 });
    assert.equal(parseRepeatCols('1:2'), null);
  });
});

function grid(pages: number): PrintGridRecord {
  return {
    areas: [{ minRow: 0, maxRow: 1, minCol: 0, maxCol: 1 }],
    pages: Array.from({ length: pages }, () => ({ area: 0, rowStart: 0, rowEnd: 1, colStart: 0, colEnd: 1, titleRows: false, titleCols: false })),
    scale: 1,
    fitted: false,
    paperWidth: 793.7,
    paperHeight: 1122.5,
    contentWidth: 659.3,
    contentHeight: 978.5,
    rowBreaks: [],
    colBreaks: [],
  };
}

function sheet(text: string, pictures: SheetSource['pictures'] = [], fill = '#ffcc00'): SheetSource {
  const cell = (t: string): PrintCell => ({
    text: t,
    number: false,
    style: {
      id: 1, fontFamily: 'Arial"};x', fontSize: 11, bold: true, italic: false, underline: false, strike: false, subscript: false, superscript: false,
      textColor: 'red;background:url(http://x)', fillColor: fill, align: '', valign: '', wrap: false, indent: 0, rotation: 0, numFormat: '', decimals: 2,
      currencySymbol: '', currencyBefore: false, link: '', borderTop: null, borderRight: null, borderBottom: null, borderLeft: null,
    },
    look: null,
    mergeAnchor: false,
    mergeCovered: false,
  });
  const layout = readLayout({ pageLayout: { footer: { left: '', center: '&P of &N', right: '' } } });
  return {
    name: '<Sheet>',
    layout,
    grid: grid(3),
    rowSize: () => 22,
    colSize: () => 96,
    cells: (r) => Array.from({ length: (r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1) }, () => cell(text)),
    merges: [],
    pictures,
  };
}

describe('print document', () => {
  test('texts are escaped and only allow-listed style values reach the markup', () => {
    const s = sheet('<img src=x onerror="alert(1)">');
    const html = printDocument(s.grid.pages.map((page, i) => ({ sheet: s, page, number: i + 1, pageName: 'sheet1' })), { title: '</title><script>', path: '', now: new Date(), totalPages: 3 }, false);
    assert.doesNotMatch(html, /<img src=x/);
    assert.doesNotMatch(html, /<script/i);
    assert.match(html, /&#60;img src=x onerror=&#34;alert\(1\)&#34;&#62;/);
    assert.doesNotMatch(html, /url\(/);
    assert.doesNotMatch(html, /red;/);
    assert.match(html, /background:#ffcc00/);
    assert.match(html, /font-family:"Arialx",Arial/);
    assert.equal((html.match(/<section class="page"/g) ?? []).length, 3);
    // The footer counts its page among all of them.
    assert.match(html, />2 of 3</);
    assert.match(html, /@page sheet1\{size:8\.2677in 11\.6927in;margin:0\}/);
  });

  test('pictures enter only as data:image addresses', () => {
    const pictures = [
      { row: 0, col: 0, offsetX: 4, offsetY: 4, width: 50, height: 40, src: 'data:image/png;base64,iVBORw0KGgo=', text: null, z: 0 },
      { row: 0, col: 1, offsetX: 0, offsetY: 0, width: 50, height: 40, src: 'https://example.com/tracker.png', text: null, z: 1 },
      { row: 0, col: 1, offsetX: 0, offsetY: 0, width: 50, height: 40, src: 'data:image/png;base64,AAA" onerror="x', text: null, z: 2 },
      { row: 1, col: 0, offsetX: 0, offsetY: 0, width: 80, height: 30, src: null, text: 'Note <b>', z: 3 },
    ];
    const s = sheet('a', pictures);
    const html = printDocument([{ sheet: s, page: s.grid.pages[0]!, number: 1, pageName: 'sheet1' }], { title: 'T', path: '', now: new Date(), totalPages: 1 }, true);
    assert.equal((html.match(/<img /g) ?? []).length, 1);
    assert.match(html, /src="data:image\/png;base64,iVBORw0KGgo="/);
    assert.doesNotMatch(html, /example\.com|onerror/);
    assert.match(html, /class="frame"[^>]*>Note &#60;b&#62;</);
    assert.equal(safePicture('data:image/svg+xml;charset=utf-8,%3Csvg%3E'), 'data:image/svg+xml;charset=utf-8,%3Csvg%3E');
    assert.equal(safePicture('javascript:alert(1)'), null);
  });
});
