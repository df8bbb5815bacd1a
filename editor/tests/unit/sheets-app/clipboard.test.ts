import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { CopiedBlock } from '../../../src/engine/commands/range-edits';
import { payloadOf, pasteSource, type LastCopy } from '../../../src/sheets-app/features/clipboard/clipboard-flows';
import { placeBlocks } from '../../../src/sheets-app/features/clipboard/commands';
import {
  blockFromEnvelope,
  createEnvelope,
  decodeEnvelope,
  encodeEnvelope,
  ENVELOPE_ATTRIBUTE,
  MAX_ENVELOPE_CHARS,
  tableItemFromBlock,
} from '../../../src/sheets-app/features/clipboard/envelope';
import { cellCss, hexColor, rowsText, styleIndex, tableHtml } from '../../../src/sheets-app/features/clipboard/html-table';

function block(overrides: Partial<CopiedBlock> = {}): CopiedBlock {
  return {
    sheet: 's1',
    range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 1 },
    cut: false,
    cells: [
      { row: 0, col: 0, value: null, formula: '=B1*2', style: 0, shown: 8, stored: true },
      { row: 0, col: 1, value: 4, formula: '', style: -1, shown: 4, stored: true },
      { row: 1, col: 0, value: 'Ana <b>', formula: '', style: -1, shown: 'Ana <b>', stored: true },
    ],
    styles: [{ bold: true, numFormat: 'number' }],
    merges: [],
    colWidths: [96, 120],
    conditionalFormats: [],
    dataValidations: [],
    text: '=B1*2\t4\nAna <b>\t',
    shownText: '8.00\t4\nAna <b>\t',
    ...overrides,
  };
}

describe('office envelope', () => {
  test('encodes to Base64 of UTF-8 JSON and decodes back, also from JSON text', () => {
    const envelope = createEnvelope([tableItemFromBlock(block(), { sheetName: 'Šola', rangeLabel: 'A1:B2', shownRows: [['8.00', '4']] })], {}, new Date('2026-05-01T10:00:00Z'));
    const encoded = encodeEnvelope(envelope);
    assert.match(encoded, /^[A-Za-z0-9+/]+=*$/);
    const decoded = decodeEnvelope(encoded);
    assert.ok(decoded);
    assert.equal(decoded.createdAt, '2026-05-01T10:00:00.000Z');
    assert.equal(decoded.items[0]?.name, 'Šola A1:B2');
    assert.deepEqual(decodeEnvelope(JSON.stringify(envelope))?.items.length, 1);
  });

  test('ignores what is not an envelope of version 1, and anything too large', () => {
    const good = createEnvelope([]);
    const cases: unknown[] = [
      '',
      'not base64 at all %%%',
      JSON.stringify({ ...good, kind: 'other' }),
      JSON.stringify({ ...good, version: 2 }),
      '{"kind":"tavro-office-clipboard"',
      'x'.repeat(MAX_ENVELOPE_CHARS + 1),
      42,
      null,
    ];
    for (const input of cases) assert.equal(decodeEnvelope(input), null, String(input).slice(0, 40));
    // Unknown item types are dropped, known ones kept.
    const mixed = decodeEnvelope(JSON.stringify({ ...good, items: [{ type: 'script' }, { type: 'table', name: 7 }] }));
    assert.deepEqual(mixed?.items.map((i) => [i.type, i.name]), [['table', '']]);
  });

  test('a block read back is cleaned like the cells of a loaded file', () => {
    const envelope = createEnvelope([tableItemFromBlock(block(), { sheetName: 'S', rangeLabel: 'A1:B2', shownRows: [] })]);
    const item = envelope.items[0]!;
    const cells = item.data['cells'] as Record<string, unknown>[];
    cells.push(
      { row: 5, col: 0, value: 1 }, // outside the block
      { row: 1, col: 1, value: Number.NaN, formula: 'SUM(A1)', style: 9 }, // no "=", unknown style
      { row: 1, col: 1, value: 'again' }, // the same cell twice
    );
    item.data['styles'] = [{ bold: true, __proto__: { evil: 1 }, 'font-family': 'x', border: { top: 'thin', deep: { no: 1 } } }];
    const read = blockFromEnvelope(decodeEnvelope(encodeEnvelope(envelope))!);
    assert.ok(read);
    assert.equal(read.cut, false);
    assert.deepEqual(
      read.cells.map((c) => [c.row, c.col, c.value, c.formula, c.style]),
      [
        [0, 0, null, '=B1*2', 0],
        [0, 1, 4, '', -1],
        [1, 0, 'Ana <b>', '', -1],
        [1, 1, null, '', -1],
      ],
    );
    assert.deepEqual(read.styles, [{ bold: true, border: { top: 'thin' } }]);
    // A block beyond the paste limit is refused whole.
    item.data['rows'] = 1000;
    item.data['columns'] = 1000;
    assert.equal(blockFromEnvelope(envelope), null);
  });
});

describe('what a paste takes from the clipboard', () => {
  const own = payloadOf([block()], 'Sheet1', new Date('2026-05-01T10:00:00Z'));
  const last: LastCopy = own.last;
  const other = payloadOf([block({ sheet: 'far' })], 'Sheet1', new Date('2026-05-01T11:00:00Z'));

  test('cases', () => {
    const cases: [string, Parameters<typeof pasteSource>[0], LastCopy | null, string][] = [
      ['our envelope', { ...own.payload, rich: true }, last, 'own'],
      ['another page of the editor', { ...other.payload, rich: true }, last, 'suite'],
      // The same text copied from another program: the platform carried more than text and
      // there is no envelope, so it is text, not our cells.
      ['equal text without the envelope', { text: own.payload.text, html: '', office: '', rich: true }, last, 'text'],
      ['equal text where only text is carried', { text: own.payload.text, html: '', office: '', rich: false }, last, 'own'],
      ['different text, text only', { text: 'x\ty', html: '', office: '', rich: false }, last, 'text'],
      ['nothing', { text: '', html: '', office: '', rich: true }, last, 'none'],
      ['our envelope after the copy was forgotten', { ...own.payload, rich: true }, null, 'suite'],
    ];
    for (const [name, read, remembered, kind] of cases) assert.equal(pasteSource(read, remembered, null).kind, kind, name);
  });

  test('a cut already moved pastes nothing more', () => {
    assert.equal(pasteSource({ ...own.payload, rich: true }, null, null, last).kind, 'none');
    assert.equal(pasteSource({ text: own.payload.text, html: '', office: '', rich: false }, null, null, last).kind, 'none');
    assert.equal(pasteSource({ ...other.payload, rich: true }, null, null, last).kind, 'suite');
  });

  test('other programs get displayed values; the envelope carries the formulas', () => {
    assert.equal(own.payload.text, '8.00\t4\nAna <b>\t');
    assert.ok(!own.payload.html.includes('=B1*2'));
    assert.ok(own.payload.html.includes(`${ENVELOPE_ATTRIBUTE}="`));
    assert.ok(own.payload.html.includes('Ana &#60;b&#62;'));
    const decoded = blockFromEnvelope(decodeEnvelope(own.payload.office)!);
    assert.equal(decoded?.cells[0]?.formula, '=B1*2');
  });
});

describe('several ranges', () => {
  const a = block({ range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 1 } });
  const b = block({ range: { minRow: 4, maxRow: 4, minCol: 3, maxCol: 5 }, cells: [], shownText: '\t\t' });

  test('their texts are joined by an empty line and the envelope holds one item each', () => {
    const { payload, last } = payloadOf([a, b], 'S');
    assert.equal(payload.text, `${a.shownText}\n\n\t\t`);
    const envelope = decodeEnvelope(payload.office);
    assert.deepEqual(envelope?.metadata, { multiRange: true, count: 2 });
    assert.deepEqual(envelope?.items.map((i) => i.native['multiRangeIndex']), [0, 1]);
    assert.equal(pasteSource({ ...payload, rich: true }, last, null).kind, 'own');
    const suite = pasteSource({ ...payload, rich: true }, null, null);
    assert.equal(suite.kind === 'suite' ? suite.blocks.length : 0, 2);
  });

  test('each part keeps its place from the active cell, swapped when transposing', () => {
    const placed = placeBlocks({ blocks: [a, b], row: 10, col: 1, mode: 'all' });
    assert.ok(Array.isArray(placed));
    assert.deepEqual(placed.map((p) => [p.row, p.col, p.rows, p.cols]), [
      [10, 1, 2, 2],
      [14, 4, 1, 3],
    ]);
    const turned = placeBlocks({ blocks: [a, b], row: 10, col: 1, mode: 'transpose' });
    assert.ok(Array.isArray(turned));
    assert.deepEqual(turned.map((p) => [p.row, p.col, p.rows, p.cols]), [
      [10, 1, 2, 2],
      [13, 5, 3, 1],
    ]);
    assert.equal(placeBlocks({ blocks: [a, b], row: 1048574, col: 0, mode: 'all' }), 'The multiple selection does not fit at the destination.');
    const wide = block({ range: { minRow: 0, maxRow: 999, minCol: 0, maxCol: 99 } });
    assert.equal(placeBlocks({ blocks: [wide, a], row: 0, col: 0, mode: 'all' }), 'Paste is limited to 100,000 cells per operation.');
  });
});

describe('HTML we write', () => {
  test('texts are escaped and only allowed style values become CSS', () => {
    const html = tableHtml([[{ text: '<img src=x onerror=alert(1)>', style: { bold: true, textColor: 'red;background:url(x)', fillColor: '#ff0000', fontFamily: 'Arial"><script>' } }]]);
    assert.ok(!html.includes('<img'));
    assert.ok(!html.includes('url('));
    assert.ok(!html.includes('<script'));
    assert.match(html, /font-weight:bold/);
    assert.match(html, /background:#ff0000/);
    assert.equal(cellCss({ fontSize: 11, italic: true, align: 'center', color: 'rgb(1, 2, 3)' }), 'font-size:11pt;font-style:italic;color:rgb(1, 2, 3);text-align:center');
    assert.equal(cellCss({ fontSize: 'expression(1)', align: 'justify;x' }), '');
  });

  test('colours from another program are taken only in plain forms', () => {
    const cases: [string, string | null][] = [
      ['#FF0', '#ff0'],
      ['rgb(255, 0, 16)', '#ff0010'],
      ['rgba(1, 2, 3, 0.5)', '#010203'],
      ['rgba(1, 2, 3, 0)', null],
      ['Red', '#ff0000'],
      ['url(x)', null],
      ['expression(alert(1))', null],
      ['constructor', null],
      ['#12345', null],
    ];
    for (const [input, expected] of cases) assert.equal(hexColor(input), expected, input);
  });

  test('styles of a pasted table are indexed once each, cell by cell', () => {
    assert.deepEqual(styleIndex([[{ bold: true }, null], [{ bold: true }, { align: 'center' }]]), {
      styles: [{ bold: true }, { align: 'center' }],
      cellStyles: [0, -1, 0, 1],
    });
    assert.deepEqual(styleIndex([[null, null]]), { styles: [], cellStyles: [] });
  });

  test('rows become tab-separated text with no stray separators inside cells', () => {
    assert.equal(rowsText([['a\tb', 'c'], ['d\ne']]), 'a b\tc\nd e');
  });
});
