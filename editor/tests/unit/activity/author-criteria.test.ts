import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { blankFields, buildCondition, capture, fieldsOf, looseValue, partLabel, partOf, readCriterion, type CaptureBridge } from '../../../src/activity/author/criteria';
import { blankEditor, editorFromStep, stepFromEditor } from '../../../src/activity/author/editor-state';
import { normalizeDefinition, type Rec } from '../../../src/activity/author/model';
import { exportText, importDefinition, parseImport, portableDefinition, decodeDataUrl, MAX_IMPORT_BYTES } from '../../../src/activity/author/portable';
import { MemoryMediaStore } from '../../../src/activity/author/stores';
import { authoringChecks, loadDefinition } from '../../../src/activity/validation/definition';

function bridge(cells: Record<string, { v?: unknown; f?: string; s?: Rec }>, values: Record<string, unknown> = {}, active = 'B2', range = { minRow: 1, maxRow: 1, minCol: 1, maxCol: 1 }): CaptureBridge {
  const key = (row: number, col: number) => `${String.fromCharCode(65 + col)}${row + 1}`;
  const at = /^([A-Z])(\d+)$/.exec(active);
  return {
    cell: (_s, row, col) => cells[key(row, col)] ?? null,
    value: (_s, row, col) => values[key(row, col)] ?? cells[key(row, col)]?.v ?? 0,
    selection: () => ({ range, activeCell: { row: Number(at?.[2]) - 1, col: (at?.[1] ?? 'A').charCodeAt(0) - 65 }, sheetName: 'Vježba' }),
    activeSheetName: 'Vježba',
    sheetNames: () => ['Vježba', 'Drugi'],
    charts: () => [],
    tables: () => [{ id: 't1', name: 'Prodaja' }],
    namedRanges: () => [],
  };
}

describe('criteria in the step editor', () => {
  test('typed expectations are read loosely', () => {
    const cases: [string, unknown][] = [
      ['', ''],
      ['true', true],
      ['null', null],
      ['-1.5e3', -1500],
      ['3,5', '3,5'],
      ['[1,2]', [1, 2]],
      ['{"a":1}', { a: 1 }],
      ['Zagreb', 'Zagreb'],
      ['  12 ', 12],
    ];
    for (const [raw, want] of cases) assert.deepEqual(looseValue(raw), want, raw);
  });

  test('reading fields refuses what cannot become a condition, with the quoted words', () => {
    const f = blankFields('formula');
    assert.throws(() => readCriterion(f, 'L'), { message: 'Unesite barem jednu prihvatljivu formulu.' });
    assert.throws(() => readCriterion({ ...blankFields('rangeValues'), expected: '{"a":1}' }, 'L'), { message: 'Očekivane vrijednosti raspona moraju biti ispravan JSON niz.' });
    assert.throws(() => readCriterion({ ...blankFields('style'), styleJson: 'nope' }, 'L'), { message: 'Nije moguće pročitati snimljeno oblikovanje.' });
    assert.deepEqual(readCriterion({ ...blankFields('formulaResult'), cell: 'D6', expected: '10', tolerance: '0,01' }, 'L'), { type: 'formulaResult', sheet: 'L', cell: 'D6', expected: 10, tolerance: 0.01 });
    assert.deepEqual(readCriterion({ ...blankFields('sheetCount'), count: '0' }, 'L'), { type: 'sheetCount', equals: 1 });
    assert.deepEqual(readCriterion({ ...blankFields('tableExists'), sheet: 'X' }, 'L'), { type: 'tableExists', sheet: 'X' });
  });

  test('ALL and ANY need two parts; NOT wraps the single criterion', () => {
    const f = { ...blankFields('value'), cell: 'A1', expected: '1' };
    assert.throws(() => buildCondition('all', f, [], 'L'), { message: 'Za ALL dodajte barem dva kriterija u grupu.' });
    assert.throws(() => buildCondition('any', f, [partOf(f, 'L')], 'L'), { message: 'ANY treba imati barem dva kriterija.' });
    const negated = partOf({ ...f, negate: true }, 'L');
    assert.equal(partLabel(negated, 2), '2. NOT · Vrijednost ćelije · L!A1');
    const any = buildCondition('any', f, [partOf(f, 'L'), negated], 'L');
    assert.equal((any['conditions'] as Rec[]).length, 2);
    assert.deepEqual(buildCondition('not', f, [], 'L'), { type: 'not', condition: { type: 'value', sheet: 'L', cell: 'A1', equals: 1 } });
    assert.deepEqual(fieldsOf(negated).negate, true);
  });

  test('capture fills the fields from the selection and never repeats a formula', () => {
    const b = bridge({ B2: { f: '=SUM(D2:D5)', s: { bold: true, fill: '#FF0000' } }, C3: { v: 7 } });
    let f = blankFields('formula');
    let out = capture(b, f);
    assert.equal(out.message, 'Snimljeno trenutno stanje: Vježba!B2.');
    out = capture(b, out.fields);
    assert.equal(out.fields.accept, '=SUM(D2:D5)');
    f = { ...blankFields('style'), styleProps: ['bold', 'fillColor', 'fontSize', 'italic', 'decimals'] };
    assert.deepEqual(JSON.parse(capture(b, f).fields.styleJson), { bold: true, fillColor: '#FF0000', fontSize: 11, italic: false });
    assert.throws(() => capture(bridge({}), blankFields('formula')), { message: 'Ćelija B2 trenutačno nema formulu.' });
    assert.throws(() => capture(bridge({}), blankFields('namedRangeExists')), { message: 'Radna knjiga nema imenovani raspon koji se može snimiti.' });
    assert.equal(capture(bridge({}), blankFields('tableExists')).fields.name, 'Prodaja');
    assert.equal(capture(bridge({}), blankFields('sheetCount')).fields.count, '2');
    const wide = bridge({ B2: { v: 1 }, C2: { v: 2 } }, { B2: 1, C2: 4 }, 'B2', { minRow: 1, maxRow: 1, minCol: 1, maxCol: 2 });
    const r = capture(wide, blankFields('rangeValues'));
    assert.deepEqual(JSON.parse(r.fields.expected), [[1, 4]]);
    assert.equal(r.message, 'Snimljeno trenutno stanje: Vježba!B2:C2.');
    const broken: CaptureBridge = { ...bridge({}), selection: () => { throw new Error('gone'); } };
    assert.throws(() => capture(broken, blankFields()), { message: 'Calculate odabir nije dostupan.' });
  });

  test('a step built from the editor: ids from titles, unique, and back again', () => {
    const d = normalizeDefinition({});
    const s = blankEditor();
    s.title = 'Zbroj D6';
    s.fields = { ...blankFields('formula'), sheet: 'Vježba', cell: 'D6', accept: '=SUM(D2:D5)' };
    s.feedback.onIncorrect = { type: 'audio', title: 'Pomoć', content: 'media:tone', autoplay: true, afterAttempts: 2 };
    s.feedback.onComplete = { type: 'video', title: '', content: 'media:tone', autoplay: false, afterAttempts: 1 };
    s.feedback.onIdle = { type: 'image', title: '', content: 'pictures/tip.png', autoplay: true, afterAttempts: 1 };
    s.attempts = 2;
    s.incorrectTarget = 'finish';
    s.idleSeconds = 20;
    const kinds = new Map([['tone', 'audio']]);
    const first = stepFromEditor(s, d, null, null, 'Vježba', kinds);
    (d['steps'] as Rec[]).push(first);
    assert.equal(first['id'], 'zbroj-d6');
    assert.deepEqual(first['feedback'], { onIncorrect: { type: 'audio', title: 'Pomoć', src: 'media:tone', autoplay: true, afterAttempts: 2 }, onComplete: { type: 'video', src: '' }, onIdle: { type: 'image', src: 'pictures/tip.png' } });
    assert.deepEqual(first['flow'], { onComplete: { target: 'next' }, onIncorrect: { afterAttempts: 2, target: 'finish' }, onIdle: { target: 'next' } });
    assert.deepEqual(first['triggers'], { idleAfterMs: 20000 });
    assert.equal(stepFromEditor(s, d, null, null, 'Vježba', kinds)['id'], 'zbroj-d6-2');
    const back = editorFromStep(first);
    assert.equal(back.attempts, 2);
    assert.equal(back.idleSeconds, 20);
    assert.equal(back.feedback.onIncorrect.content, 'media:tone');
    assert.equal(back.fields.accept, '=SUM(D2:D5)');
    assert.deepEqual(authoringChecks({ ...d, steps: [first] }).filter((m) => !m.includes('medij')), []);
  });
});

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

describe('the portable activity file', () => {
  test('export embeds stored media and refuses, naming the file, when bytes are missing', async () => {
    const store = new MemoryMediaStore();
    await store.put('pic', 'image/png', new Blob([new Uint8Array([1, 2, 3])], { type: 'image/png' }));
    const d = normalizeDefinition({ media: [{ id: 'pic', name: 'slika.png', mime: 'image/png' }, { id: 'gone', name: 'glas.mp3', mime: 'audio/mpeg' }] });
    const out = await portableDefinition(d, store);
    assert.deepEqual(out.missing, ['glas.mp3']);
    assert.equal((out.definition['media'] as Rec[])[0]?.['dataUrl'], 'data:image/png;base64,AQID');
    assert.equal((d['media'] as Rec[])[0]?.['dataUrl'], undefined, 'the working copy keeps its bytes in the store');
  });

  test('import stores embedded media, and exporting again embeds the same bytes', async () => {
    const store = new MemoryMediaStore();
    const file = { activityId: 'Uvoz', steps: [{ id: 'a', condition: { type: 'value', sheet: 'L', cell: 'A1', equals: 1 } }], media: [{ id: 'pic', name: 'p.png', mime: 'image/png', dataUrl: PNG }] };
    const outcome = await importDefinition(parseImport(JSON.stringify(file)), store);
    assert.deepEqual(outcome.stored, ['pic']);
    assert.equal((outcome.definition['media'] as Rec[])[0]?.['dataUrl'], undefined);
    assert.equal(outcome.definition['activityId'], 'uvoz');
    const again = await portableDefinition(outcome.definition, store);
    assert.equal((again.definition['media'] as Rec[])[0]?.['dataUrl'], PNG);
    // What the author exports, the runtime loads unchanged.
    const loaded = loadDefinition(JSON.parse(exportText(again.definition)));
    assert.equal(loaded.media[0]?.['dataUrl'], PNG);
  });

  test('a failing store keeps the bytes embedded; content that is not media is dropped', async () => {
    const store = new MemoryMediaStore();
    store.fail = true;
    const file = {
      media: [
        { id: 'pic', name: 'p.png', dataUrl: PNG },
        { id: 'page', name: 'x.html', dataUrl: 'data:text/html;base64,PHNjcmlwdD4=' },
        { id: 'js', name: 'x.png', dataUrl: 'javascript:alert(1)' },
      ],
    };
    const outcome = await importDefinition(file, store);
    assert.deepEqual(outcome.embedded, ['pic']);
    assert.deepEqual(outcome.refused, ['x.html', 'x.png']);
    const media = outcome.definition['media'] as Rec[];
    assert.equal(media[0]?.['dataUrl'], PNG);
    assert.equal(media[0]?.['mime'], 'image/png');
    assert.equal(media[1]?.['dataUrl'], undefined);
  });

  test('data URLs decode from Base64 and from percent-encoding; imports are capped and checked', () => {
    assert.deepEqual([...(decodeDataUrl('data:audio/wav;base64,AQ ID')?.bytes ?? [])], [1, 2, 3]);
    const svg = decodeDataUrl('data:image/svg+xml,%3Csvg%3E%C5%A1');
    assert.equal(new TextDecoder().decode(svg?.bytes), '<svg>š');
    assert.equal(decodeDataUrl('data:application/zip;base64,AAAA'), null);
    assert.throws(() => parseImport('x'.repeat(MAX_IMPORT_BYTES + 1)), { message: 'datoteka je prevelika.' });
    assert.throws(() => parseImport('{broken'), { message: 'datoteka nije ispravan JSON.' });
    assert.throws(() => parseImport('[1]'), { message: 'datoteka ne sadrži activity konfiguraciju.' });
  });
});
