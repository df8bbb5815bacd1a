import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { applyPick, canPickReference, fragments, REF_PALETTE, scanRefs, startPick } from '../../../src/sheets-app/view/formula-refs';
import { followableLink, looksLikeLink } from '../../../src/sheets-app/view/links';

describe('references in a formula', () => {
  const cases: [string, string[]][] = [
    ['=A1+B2', ['A1', 'B2']],
    ['  =a1*2', ['a1']],
    ['A1+B2', []],
    ['=SUM(A1:B3)', ['A1:B3']],
    ['=$A$1+A1', ['$A$1', 'A1']],
    ["=Sheet2!C3+'My sheet'!D4", ['Sheet2!C3', "'My sheet'!D4"]],
    ["='It''s'!A1", ["'It''s'!A1"]],
    ['=Jan:Mar!B2', ['Jan:Mar!B2']],
    ['="A1"&B1', ['B1']],
    ['="say ""A1"""&C1', ['C1']],
    ['=LOG10(100)+A0+A01', []],
    ['=XFD1048576+XFE1', ['XFD1048576']],
    ['=A1B', []],
    ['=TableA1', []],
    ['=A1.5', []],
    ['=foo(B2)', ['B2']],
  ];
  for (const [text, refs] of cases) {
    test(text, () => assert.deepEqual(scanRefs(text).map((r) => r.text), refs));
  }

  test('equal references share a colour; keys ignore "$" and case', () => {
    const refs = scanRefs('=A1+$a$1+B2+sheet1!A1');
    assert.deepEqual(
      refs.map((r) => r.color),
      [REF_PALETTE[0], REF_PALETTE[0], REF_PALETTE[1], REF_PALETTE[2]],
    );
    assert.deepEqual(refs[3]?.sheet, 'sheet1');
  });

  test('the palette cycles after eight distinct references', () => {
    const text = `=${Array.from({ length: 9 }, (_, i) => `A${i + 1}`).join('+')}`;
    assert.equal(scanRefs(text)[8]?.color, REF_PALETTE[0]);
  });

  test('ranges are normalised and 3-D references are marked', () => {
    const [ref] = scanRefs('=C5:A1');
    assert.deepEqual(ref?.range, { minRow: 0, maxRow: 4, minCol: 0, maxCol: 2 });
    assert.equal(scanRefs('=Jan:Mar!B2')[0]?.threeD, true);
    assert.equal(scanRefs('=Jan!B2')[0]?.threeD, false);
  });

  test('fragments rebuild the text exactly', () => {
    const text = '=SUM(A1:B2, "x") + C3';
    assert.equal(
      fragments(text)
        .map((f) => f.text)
        .join(''),
      text,
    );
  });
});

describe('where a reference may be picked', () => {
  // The caret is marked with "|".
  const cases: [string, boolean][] = [
    ['=|', true],
    ['=SUM(|', true],
    ['=A1+|', true],
    ['=A1 + |', true],
    ['=SUM(|)', true],
    ['=SUM(A1,|)', true],
    ['=A1|', false],
    ['=SUM(A1|)', false],
    ['="text|', false],
    ['A1+|', false],
    ['=IF(|x', false],
    ['|=A1+', true],
    ['=Sheet2!|', true],
  ];
  for (const [marked, expected] of cases) {
    test(marked, () => {
      const caret = marked.indexOf('|');
      const text = marked.replace('|', '');
      assert.equal(canPickReference(text, caret, caret), expected);
    });
  }

  test('never with text selected', () => assert.equal(canPickReference('=A1+', 1, 3), false));

  test('a pick inserts a relative reference at the caret and moves the caret after it', () => {
    const pick = startPick('=SUM()', 5);
    assert.deepEqual(applyPick(pick, { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }), { text: '=SUM(A1)', caret: 7 });
    assert.deepEqual(applyPick(pick, { minRow: 2, maxRow: 4, minCol: 1, maxCol: 2 }), { text: '=SUM(B3:C5)', caret: 10 });
  });

  test('a caret at or before "=" picks at the end', () => {
    assert.deepEqual(applyPick(startPick('=1+', 0), { minRow: 1, maxRow: 1, minCol: 1, maxCol: 1 }), { text: '=1+B2', caret: 5 });
  });
});

describe('links', () => {
  const cases: [string, string | null][] = [
    ['https://example.org/a?b=1', 'https://example.org/a?b=1'],
    ['http://example.org', 'http://example.org/'],
    ['  HTTPS://Example.org/x  ', 'https://example.org/x'],
    ['mailto:teacher@school.example', 'mailto:teacher@school.example'],
    ['mailto:teacher@school.example?subject=Hi', 'mailto:teacher@school.example?subject=Hi'],
    ['mailto:nobody', null],
    ['mailto:a@localhost', null],
    ['mailto:%E0%A4%A@x.org', null],
    ['javascript:alert(1)', null],
    ['JaVaScRiPt:alert(1)', null],
    ['java\tscript:alert(1)', null],
    ['data:text/html,<b>x</b>', null],
    ['file:///etc/passwd', null],
    ['https://user:pw@example.org/', null],
    ['http:///nohost', 'http://nohost/'],
    ['https://', null],
    ['/relative/path', null],
    ['vbscript:msgbox', null],
    ['https://exa mple.org', null],
    [`https://example.org/${'a'.repeat(3000)}`, null],
  ];
  for (const [raw, expected] of cases) {
    test(JSON.stringify(raw.slice(0, 40)), () => assert.equal(followableLink(raw), expected));
  }

  test('the hand pointer shows only for web and mail links', () => {
    assert.deepEqual(['https://x.org', 'mailto:a@b.org', 'javascript:x', 'ftp://x'].map(looksLikeLink), [true, true, false, false]);
  });
});
