// One or two cases of every function family through the WebAssembly module, so that a family
// that builds natively but is missing or broken in the module is caught here.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { createFormulaEngine, type FormulaEngine, type FormulaValue } from '../../src/engine/formula-engine';
import { loadEngine } from '../../src/engine/load-engine';
import { loadEngineFactory, readEngineWasm } from './support/engine-files';

const pageEngineBase = new URL('../engine/', 'http://127.0.0.1:8080/editor/index-study.html');

let engine: FormulaEngine;

before(async () => {
  const module = await loadEngine(loadEngineFactory(), pageEngineBase, { wasmBinary: readEngineWasm() });
  engine = createFormulaEngine(module);
});

const close = (value: FormulaValue, expected: number, formula: string): void => {
  assert.equal(typeof value, 'number', `${formula} gave ${String(value)}`);
  assert.ok(Math.abs((value as number) - expected) <= 1e-9 * Math.max(1, Math.abs(expected)), `${formula} gave ${String(value)}`);
};

const families: Array<[string, Array<[string, FormulaValue]>]> = [
  ['sums and counts', [['=SUMPRODUCT(SEQUENCE(3),SEQUENCE(3))', 14], ['=MAX(1,5,3)', 5]]],
  ['mathematics', [['=ROUND(2.345,2)', 2.35], ['=MOD(-3,2)', 1], ['=COMBIN(5,2)', 10]]],
  ['logic and information', [['=AND(TRUE,1)', true], ['=IFERROR(1/0,"x")', 'x'], ['=ISNUMBER(1)', true]]],
  ['conditional aggregation', [['=COUNTIF(SEQUENCE(5),">2")', 3]]],
  ['statistics', [['=MEDIAN(1,2,3,4)', 2.5], ['=NORM.S.DIST(0,TRUE)', 0.5], ['=MDETERM(MUNIT(3))', 1]]],
  ['distributions', [['=BINOM.DIST(3,10,0.5,FALSE)', 0.1171875]]],
  ['text', [['=LEN("abc")', 3], ['=TEXTJOIN("-",TRUE,"a","b")', 'a-b'], ['=REGEXTEST("abc","b")', true]]],
  ['lookup and dates', [['=XLOOKUP(3,SEQUENCE(5),SEQUENCE(5)*10)', 30], ['=INDEX(SEQUENCE(5),3)', 3], ['=DATE(2023,3,15)', 45000]]],
  ['finance, TEXT and CONVERT', [['=PMT(0,10,-1000)', 100], ['=TEXT(0.5,"0%")', '50%'], ['=CONVERT(1,"km","m")', 1000]]],
];

describe('function families through WebAssembly', () => {
  for (const [family, cases] of families) {
    test(family, () => {
      for (const [formula, expected] of cases) {
        const value = engine.evaluateFormula(formula);
        if (typeof expected === 'number') close(value, expected, formula);
        else assert.deepEqual(value, expected, formula);
      }
    });
  }
});
