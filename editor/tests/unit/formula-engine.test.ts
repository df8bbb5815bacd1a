// The formula engine through the WebAssembly module: the same cases as the native tests, with
// the JavaScript callback context and the documented value shapes.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { createFormulaEngine, type FormulaContext, type FormulaEngine, type FormulaValue } from '../../src/engine/formula-engine';
import { loadEngine } from '../../src/engine/load-engine';
import { loadEngineFactory, readEngineWasm } from './support/engine-files';

const pageEngineBase = new URL('../engine/', 'http://127.0.0.1:8080/editor/index-study.html');

interface Cell {
  v?: FormulaValue;
  f?: string;
}

// A small workbook: A1..A3 = 1,2,3, B1 = 10, C1 = 20, B2 = 4, D1 = "2", D2 = TRUE, D3 = 1,
// E1 = "#X", F1 holds ="" and G1 only formatting; Sheet2!A1 = 5, Sheet2!B2 = 7, Sheet3!B2 = 11.
function workbook(extra: Partial<FormulaContext> = {}): FormulaContext & { volatile: number } {
  const sheets = ['Sheet1', 'Sheet2', 'Sheet3', 'My Sheet'];
  const cells = new Map<string, Cell>();
  const put = (sheet: string, row: number, col: number, cell: Cell): void => {
    cells.set(`${sheet.toLowerCase()}|${row}|${col}`, cell);
  };
  put('Sheet1', 0, 0, { v: 1 });
  put('Sheet1', 1, 0, { v: 2 });
  put('Sheet1', 2, 0, { v: 3 });
  put('Sheet1', 0, 1, { v: 10 });
  put('Sheet1', 0, 2, { v: 20 });
  put('Sheet1', 1, 1, { v: 4 });
  put('Sheet1', 0, 3, { v: '2' });
  put('Sheet1', 1, 3, { v: true });
  put('Sheet1', 2, 3, { v: 1 });
  put('Sheet1', 0, 4, { v: '#X' });
  put('Sheet1', 0, 5, { v: '', f: '=""' });
  put('Sheet1', 0, 6, {});
  put('Sheet2', 0, 0, { v: 5 });
  put('Sheet2', 1, 1, { v: 7 });
  put('Sheet3', 1, 1, { v: 11 });
  put('My Sheet', 0, 0, { v: 42 });
  const spanOf = (name: string | null): string[] | null => {
    const n = (name ?? 'Sheet1').toLowerCase();
    const lower = sheets.map((s) => s.toLowerCase());
    if (!n.includes(':')) return lower.includes(n) ? [n] : null;
    const [a = '', b = ''] = n.split(':');
    let i = lower.indexOf(a);
    let j = lower.indexOf(b);
    if (i < 0 || j < 0) return null;
    if (i > j) [i, j] = [j, i];
    return lower.slice(i, j + 1);
  };
  const read = (
    start: { row: number; col: number },
    end: { row: number; col: number },
    sheet: string | null,
    dense: boolean,
    flag: boolean,
  ): FormulaValue[] | string => {
    const span = spanOf(sheet);
    if (!span) return '#REF!';
    const out: FormulaValue[] = [];
    for (const s of span)
      for (let r = Math.min(start.row, end.row); r <= Math.max(start.row, end.row); r++)
        for (let c = Math.min(start.col, end.col); c <= Math.max(start.col, end.col); c++) {
          const cell = cells.get(`${s}|${r}|${c}`);
          const v = cell?.v;
          if (dense) out.push(v === undefined ? (flag ? null : '') : v);
          else if (v !== undefined && v !== null && (v !== '' || (flag && cell?.f))) out.push(v);
        }
    return out;
  };
  const ctx = {
    volatile: 0,
    currentSheetName: 'Sheet1',
    getCellValue: (row: number, col: number, sheet: string | null): FormulaValue => {
      const span = spanOf(sheet);
      if (!span) return '#REF!';
      const cell = cells.get(`${span[0]}|${row}|${col}`);
      return cell ? (cell.v ?? '') : 0;
    },
    getCellRaw: (row: number, col: number, sheet: string | null) => {
      const span = spanOf(sheet);
      if (!span) return '#REF!' as const;
      return cells.get(`${span[0]}|${row}|${col}`) ?? null;
    },
    getRangeValues: (s: { row: number; col: number }, e: { row: number; col: number }, sheet: string | null, o: { preserveEmptyText: boolean }) =>
      read(s, e, sheet, false, o.preserveEmptyText),
    getDenseRangeValues: (s: { row: number; col: number }, e: { row: number; col: number }, sheet: string | null, o: { distinguishBlank: boolean }) =>
      read(s, e, sheet, true, o.distinguishBlank),
    markVolatile(): void {
      ctx.volatile++;
    },
    resolveName: (name: string): FormulaValue => {
      if (name === 'ADDONE') return { __lambda: true, params: ['N'], body: 'N+1' };
      if (name === 'DOWN') return { __lambda: true, params: ['N'], body: 'IF(N<=0,0,DOWN(N-1))' };
      if (name === 'RNG') return { __range: true, start: { row: 0, col: 0, sheetName: 'Sheet2' }, end: { row: 1, col: 1, sheetName: 'Sheet2' } };
      return undefined;
    },
    ...extra,
  };
  return ctx;
}

let engine: FormulaEngine;

before(async () => {
  const module = await loadEngine(loadEngineFactory(), pageEngineBase, { wasmBinary: readEngineWasm() });
  engine = createFormulaEngine(module);
});

const arr = (rows: number, cols: number, values: FormulaValue[]): FormulaValue => ({ __array: true, rows, cols, values });

const cases: [string, FormulaValue][] = [
  ['=1+2*3^2', 19], ['=-2^2', 4], ['=2^3^2', 512], ['=2^-1', 0.5], ['=50%', 0.5], ['=10%%', 0.001],
  ['=1=1=TRUE', true], ['="a""b"', 'a"b'], ['="abc', 'abc'], ['=1 != 2', true], ['=a1+b1', 11],
  ['=A:A', 1], ['={1,2;3,4}', arr(2, 2, [1, 2, 3, 4])], ['=A1:B1 B1:B2', 10], ['=LAMBDA(x,x+1)(2)', 3],
  ['=Sheet2!A1:B2', 5], ["='My Sheet'!A1:'My Sheet'!B2", 42], ['=Sheet1!A1:Sheet2!B2', '#REF!'],
  ['=SUM(Sheet1:Sheet3!B2)', 22], ['=SUM(,1)', 1], ['=IF(,1)', '#VALUE!'], ['=A1(2)', '#NAME?'],
  ['=1/0', '#DIV/0!'], ['=1E308*10', '#NUM!'], ['=2^1024', '#NUM!'], ['="5"+1', 6], ['="1,5"*2', 3],
  ['="abc"+1', '#VALUE!'], ['=TRUE+TRUE', 2], ['=TRUE&"x"', 'truex'], ['=1/3&""', '0.3333333333333333'],
  ['="x"&1/0', 'x#DIV/0!'], ['=0.1+0.2&""', '0.30000000000000004'], ['=1E21&""', '1e+21'], ['=1E-7&""', '1e-7'],
  ['=(A1:A3)*2', arr(3, 1, [2, 4, 6])], ['=A1:A3+B1:C1', arr(3, 2, [11, 21, 12, 22, 13, 23])],
  ['=A1:A2+B1:B3', '#VALUE!'], ['=IF(FALSE,1/0)', false], ['=IF(TRUE,,2)', true], ['=IF(TRUE,1,1+)', 1],
  ['=LET(x,2,y,x*3,x+y)', 8], ['=LET(A1,2,A1)', '#VALUE!'], ['=ADDONE(4)', 5], ['=ADDONE(1,2)', '#VALUE!'],
  ['=DOWN(249)', 0], ['=DOWN(250)', '#NUM!'], ['=LAMBDA(x,x+1)', '#CALC!'],
  ['=LET(f,LAMBDA(a,b,ISOMITTED(b)),f(1))', true], ['=ROW(A2:A4)', arr(3, 1, [2, 3, 4])],
  ['=COLUMN(B1:D1)', arr(1, 3, [2, 3, 4])], ['=OFFSET(A1,1,1)', 4], ['=OFFSET(A1,-1,0)', '#REF!'],
  ['=INDIRECT("R2C1",FALSE)', 2], ['=INDIRECT("[Book2]Sheet1!A1")', '#REF!'], ['=SUM(RNG)', 12],
  ['=ISBLANK(F1)', false], ['=ISBLANK(G1)', true], ['=ISFORMULA(F1)', true], ['=FORMULATEXT(F1)', '=""'],
  ['=ISREF(Nope!A1)', false], ['=ERROR.TYPE(1/0)', 2], ['=ERROR.TYPE("#N/A")', '#N/A'], ['=ERROR.TYPE(E1)', '#N/A'],
  ['=SUM(D1:D3)', 1], ['=SUM(1,"2",TRUE)', 4], ['=COUNT(D1:D3)', 1], ['=COUNTA(D1:D3)', 3], ['=SUM(E1)', '#X'],
  ['=AVERAGE(TRUE,1)', 1], ['=COUNTA(F1)', 1], ['=Table1[Col]', '#REF!'], ['=NOSUCH(1)', '#NAME?'], ['plain', 'plain'],
];

describe('formula engine through WebAssembly', () => {
  test('evaluates the documented cases', () => {
    const ctx = workbook();
    for (const [formula, expected] of cases) {
      assert.deepEqual(engine.evaluateFormula(formula, ctx), expected, formula);
    }
  });

  // One such cell would freeze the page: each answers at once, or after the step budget.
  test('formulas whose work has no bound answer with an error value', () => {
    const twice = 'LET(f,LAMBDA(g,n,IF(n=0,1,g(g,n-1)+g(g,n-1))),f(f,40))';
    const runaway: [string, FormulaValue][] = [
      ['=COMBIN(1E15,5E14)', '#NUM!'], ['=PERMUT(1E15,5E14)', '#NUM!'], ['=COMBIN(10,3)', 120],
      [`=${twice}`, '#CALC!'], [`=IFERROR(${twice},0)`, '#CALC!'],
    ];
    for (const [formula, expected] of runaway) assert.equal(engine.evaluateFormula(formula), expected, formula);
  });

  test('works without any context and reports ROW from the context position', () => {
    assert.equal(engine.evaluateFormula('=A1+1'), 1);
    assert.equal(engine.evaluateFormula('=ROW()'), 1);
    assert.equal(engine.evaluateFormula('=ROW()', { currentRow: 4, currentCol: 2 }), 5);
  });

  test('volatile forms tell the context; a throwing callback is an error value', () => {
    const ctx = workbook();
    engine.evaluateFormula('=OFFSET(A1,0,0)+INDIRECT("A1")', ctx);
    assert.equal(ctx.volatile, 2);
    const throwing = workbook({
      getCellValue: () => {
        throw new Error('boom');
      },
    });
    assert.equal(engine.evaluateFormula('=A1+1', throwing), '#VALUE!');
  });

  test('LAMBDA values, ranges and the omitted marker keep their shapes', () => {
    const ctx = workbook();
    const lambda = engine.evaluateFormulaValue('=LET(y,5,LAMBDA(x,x+y))', ctx);
    assert.ok(typeof lambda === 'object' && lambda !== null && '__lambda' in lambda);
    assert.deepEqual((lambda as { params: string[] }).params, ['X']);
    assert.equal((lambda as { body: string }).body, 'x+y');
    const withName = workbook({ resolveName: (name) => (name === 'ADD5' ? lambda : undefined) });
    assert.equal(engine.evaluateFormula('=ADD5(1)', withName), 6);
    const omitted = engine.evaluateFormula('=LET(f,LAMBDA(a,b,b),f(1))', ctx);
    assert.equal(omitted, engine.OMITTED);
    assert.ok(Object.isFrozen(engine.OMITTED));
  });

  test('trace records steps, the tree and the limit', () => {
    const ctx = workbook();
    const trace = engine.evaluateFormulaTrace('=$A$1*B1+1', ctx);
    assert.equal(trace.result, 11);
    assert.deepEqual(
      trace.steps.map((s) => `${s.kind}|${s.expression}|${s.result}`),
      ['reference|A1|1', 'reference|B1|10', 'operator|1 * 10|10', 'operator|10 + 1|11', 'result|Result|11'],
    );
    assert.equal((trace.ast as { type: string }).type, 'binary');
    assert.deepEqual(engine.evaluateFormulaTrace('=1+', ctx).steps, [{ kind: 'error', expression: 'Formula', result: '#VALUE!' }]);
    const long = engine.evaluateFormulaTrace('=1' + '+1'.repeat(40), ctx, { maxSteps: 3 });
    assert.equal(long.steps.length, 16);
    assert.equal(long.truncated, true);
  });

  test('addressing, coercion and typed-input helpers', () => {
    assert.equal(engine.indexToColLetters(16383), 'XFD');
    assert.equal(engine.indexToColLetters(16384), '');
    assert.equal(engine.colLettersToIndex('aa'), 26);
    assert.equal(engine.colLettersToIndex('XFE'), -1);
    assert.deepEqual(engine.parseCellRef('$a$1'), { row: 0, col: 0 });
    assert.equal(engine.parseCellRef('A0'), null);
    assert.equal(engine.cellRef(9, 2), 'C10');
    assert.equal(engine.isError('#N/A'), true);
    assert.equal(engine.isError('#GETTING_DATA'), false);
    assert.equal(engine.toNumber('1,5'), 1.5);
    assert.equal(engine.toNumber('abc'), '#VALUE!');
    assert.equal(engine.truthy('   '), false);
    assert.equal(engine.toText(0.1 + 0.2), '0.30000000000000004');
    assert.equal(engine.roundDecimal(1.005, 2), 1.01);
    assert.equal(engine.roundDecimal(-2.5, 0), -3);
    assert.deepEqual(engine.parseRawInput('50 %'), { v: 0.5, inferredNumFormat: 'percent' });
    assert.deepEqual(engine.parseRawInput('=a1'), { f: '=a1' });
    assert.equal(engine.parseRawInput(''), null);
    assert.equal(engine.parseFlexibleNumber('1.234,5'), 1234.5);
    assert.equal(engine.parseDateInput('31.2.2024'), null);
    assert.deepEqual(engine.arrayResult([1, 2, 3], 2, 2.7), { __array: true, rows: 2, cols: 2, values: [1, 2, 3, ''] });
    assert.equal(engine.isArrayResult({ __array: true, rows: 1.5, cols: 1, values: [] }), false);
  });
});
