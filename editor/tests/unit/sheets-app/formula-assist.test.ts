import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { FunctionSignature } from '../../../src/engine/commands/function-list';
import {
  acceptCandidate,
  activeCall,
  buildCatalog,
  highlightedArg,
  lambdaParameters,
  matchCandidates,
  tokenAtCaret,
  type CatalogTexts,
} from '../../../src/sheets-app/view/formula-assist';

// "|" marks the caret.
function at(marked: string): [string, number] {
  const caret = marked.indexOf('|');
  return [marked.replace('|', ''), caret];
}

describe('the name typed at the caret', () => {
  const cases: [string, string | null][] = [
    ['=SU|', 'SU'],
    ['=su|m', 'sum'],
    ['=1+ro|', 'ro'],
    ['=A1*SU|', 'SU'],
    ['=IF(x,co|', 'co'],
    ['=IF(x;co|', 'co'],
    ['= su|', 'su'],
    ['=FORECAST.E|', 'FORECAST.E'],
    ['=_xl|', '_xl'],
    ['=\\na|', '\\na'],
    ['=Prü|', 'Prü'],
    ['SU|', null], // not a formula
    ['="su|', null], // inside a string
    ['="a"&su|', 'su'], // after a closed string
    ['=SU|M(', null], // a call already written
    ['=Sheet|1!A1', null], // a sheet name
    ['=2.5|', null], // a number
    ['=A1)su|', null], // not after an operator
    ['=SUM(|', null],
    ['|=SU', null], // before the "="
  ];
  for (const [marked, token] of cases) {
    test(marked, () => {
      const [text, caret] = at(marked);
      assert.equal(tokenAtCaret(text, caret)?.token ?? null, token);
    });
  }
});

describe('the call around the caret', () => {
  const cases: [string, string | null, number][] = [
    ['=SUM(|', 'SUM', 0],
    ['=SUM(1,2,|', 'SUM', 2],
    ['=SUM(1;2;|', 'SUM', 2],
    ['=IF(A1>0,ROUND(A1,|', 'ROUND', 1],
    ['=IF(A1>0,ROUND(A1,2),|', 'IF', 2],
    ['=SUM((1+2)*3,|', 'SUM', 1], // a bare parenthesis is no call
    ['=SUM((|', 'SUM', 0],
    ['=IF("a,(b",|', 'IF', 1], // commas and parentheses in strings do not count
    ['=IF("x|', null, 0], // inside a string
    ['=SUM(1)|', null, 0],
    ['=1+2|', null, 0],
    ['=forecast.ets(|', 'FORECAST.ETS', 0],
  ];
  for (const [marked, name, argument] of cases) {
    test(marked, () => {
      const [text, caret] = at(marked);
      const call = activeCall(text, caret);
      assert.deepEqual(call ? [call.name, call.argument] : null, name === null ? null : [name, argument]);
    });
  }
});

const FUNCTIONS: FunctionSignature[] = [
  { name: 'AVERAGE', arguments: [], ellipsisAt: 1, hint: 'AVERAGE(number1, [number2], …)' },
  { name: 'COUNT', arguments: [], ellipsisAt: 1, hint: 'COUNT(value1, [value2], …)' },
  { name: 'MAX', arguments: [], ellipsisAt: 1, hint: 'MAX(number1, [number2], …)' },
  { name: 'MIN', arguments: [], ellipsisAt: 1, hint: 'MIN(number1, [number2], …)' },
  { name: 'RATE', arguments: [], ellipsisAt: -1, hint: 'RATE(nper, pmt, pv, [fv], [type], [guess])' },
  { name: 'ROUND', arguments: [], ellipsisAt: -1, hint: 'ROUND(number, num_digits)' },
  { name: 'SUM', arguments: [], ellipsisAt: 1, hint: 'SUM(number1, [number2], …)' },
  { name: 'SUMIF', arguments: [], ellipsisAt: -1, hint: 'SUMIF(range, criteria, [sum_range])' },
  { name: 'TODAY', arguments: [], ellipsisAt: -1, hint: 'TODAY()' },
];

const TEXTS: CatalogTexts = {
  args: (name) => (name === 'SUM' ? 'number1, [number2], …' : null),
  description: (name) => (name === 'SUM' ? 'Adds numbers.' : null),
  functionsLabel: 'Functions',
  workbookLabel: 'Workbook name',
  sheetLabel: 'Sheet name',
};

describe('candidates', () => {
  const names = [
    { name: 'Rate', scope: 'workbook', description: '' },
    { name: 'rate', scope: 'worksheet', scopeSheetId: 's1', description: 'Local rate' },
    { name: 'Other', scope: 'worksheet', scopeSheetId: 's2' },
    { name: 'Grow', scope: 'workbook', formula: '= LAMBDA ( x, step, x*step )' },
  ];
  const catalog = buildCatalog(FUNCTIONS, names, 's1', TEXTS);

  test('names visible from the sheet first, the common five next, no duplicates, names hide functions', () => {
    assert.deepEqual(
      catalog.map((c) => c.name),
      ['rate', 'Grow', 'SUM', 'AVERAGE', 'COUNT', 'MIN', 'MAX', 'ROUND', 'SUMIF', 'TODAY'],
    );
    const local = catalog[0];
    assert.equal(local?.description, 'Local rate');
    assert.equal(local?.insert, 'rate');
  });

  test('a LAMBDA name is offered as a function with its parameters', () => {
    const grow = catalog.find((c) => c.name === 'Grow');
    assert.deepEqual([grow?.signature, grow?.insert, grow?.kind], ['Grow(x, step)', 'Grow(', 'function']);
  });

  test('signatures and descriptions come from the table, else from the core hint and "Functions"', () => {
    const sum = catalog.find((c) => c.name === 'SUM');
    const round = catalog.find((c) => c.name === 'ROUND');
    const today = catalog.find((c) => c.name === 'TODAY');
    assert.deepEqual([sum?.signature, sum?.description], ['SUM(number1, [number2], …)', 'Adds numbers.']);
    assert.deepEqual([round?.signature, round?.description], ['ROUND(number, num_digits)', 'Functions']);
    assert.equal(today?.signature, 'TODAY()');
  });

  test('matching: case-insensitive prefix, an exact match first, then by name, at most twelve', () => {
    assert.deepEqual(matchCandidates(catalog, 'su').map((c) => c.name), ['SUM', 'SUMIF']);
    assert.deepEqual(matchCandidates(catalog, 'SUMIF').map((c) => c.name), ['SUMIF']);
    assert.deepEqual(matchCandidates(catalog, 'r').map((c) => c.name), ['rate', 'ROUND']);
    const many = buildCatalog(
      Array.from({ length: 30 }, (_, i) => ({ name: `F${String(i).padStart(2, '0')}`, arguments: [], ellipsisAt: -1, hint: '' })),
      [],
      's1',
      TEXTS,
    );
    assert.equal(matchCandidates(many, 'f').length, 12);
    assert.equal(matchCandidates(catalog, '').length, 0);
  });
});

describe('accepting a candidate', () => {
  const sum = { name: 'SUM', insert: 'SUM(', signature: '', description: '', args: '', kind: 'function' as const };
  const name = { name: 'Rate', insert: 'Rate', signature: 'Rate', description: '', args: null, kind: 'name' as const };
  const cases: [string, typeof sum | typeof name, string, number][] = [
    ['=su|', sum, '=SUM(', 5],
    ['=1+s|u*2', sum, '=1+SUM(*2', 7],
    ['=ra|', name, '=Rate', 5],
  ];
  for (const [marked, candidate, text, caret] of cases) {
    test(`${marked} → ${text}`, () => {
      const [before, at0] = at(marked);
      const token = tokenAtCaret(before, at0);
      assert.ok(token);
      assert.deepEqual(acceptCandidate(before, token, candidate), { text, caret });
    });
  }
});

describe('the marked argument of a signature', () => {
  const cases: [string, number, number][] = [
    ['number, num_digits', 0, 0],
    ['number, num_digits', 1, 1],
    ['number, num_digits', 2, -1], // too many arguments: nothing to mark
    ['number1, [number2], …', 0, 0],
    ['number1, [number2], …', 5, 1], // a repeating list marks its repeating argument
    ['', 0, -1],
  ];
  for (const [args, argument, index] of cases) test(`${args} #${argument}`, () => assert.equal(highlightedArg(args, argument), index));
});

describe('LAMBDA parameters', () => {
  const cases: [string, string[] | null][] = [
    ['=LAMBDA(x, y, x+y)', ['x', 'y']],
    ['=lambda(x,IF(x>0,x,-x))', ['x']],
    ['=LAMBDA(x+1)', []],
    ['=LAMBDA(a, "b,c", a)', ['a', '"b,c"']],
    ['=SUM(A1)', null],
  ];
  for (const [formula, params] of cases) test(formula, () => assert.deepEqual(lambdaParameters(formula), params));
});
