// Every guide's checks against its practice workbook, done right and done wrong, over the real
// workbook model and calculation engine.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { judgeStep, type PracticeBridge } from '../../../src/help/check-step';
import { courseById } from '../../../src/help/courses';
import { createPracticeHandle, fillPracticeModel, type PracticeHandle } from '../../../src/help/practice-book';
import type { CellValue, JsonRecord, RangeRecord } from '../../../src/engine/workbook-model';
import type { DocumentSession } from '../../../src/sheets-app/session/session';
import { parseA1, parseRange } from '../../../src/activity/validation/a1';
import { useSessions } from '../sheets-app/session-support';

const sessions = useSessions();

interface Practice {
  session: DocumentSession;
  handle: PracticeHandle;
  sheet: string;
  analysis: Map<string, Record<string, unknown>>;
  set(address: string, value: CellValue): void;
  style(range: string, patch: JsonRecord): void;
  select(range: string): void;
  // The judgement of a step: "" when it passes, else its failure key.
  judge(index: number): string;
}

function range(text: string): RangeRecord {
  const r = parseRange(text);
  assert.ok(r, text);
  return r;
}

// A range as a field of a stored record.
const rangeField = (text: string): JsonRecord => ({ ...range(text) });

function practice(id: string): Practice {
  const course = courseById(id);
  assert.ok(course, id);
  const model = new (sessions.models().WorkbookModel)();
  const sheet = fillPracticeModel(model, course, `Practice — ${id}`);
  const data = model.toJSON();
  model.dispose();
  const session = sessions.newSession(data);
  const handle = createPracticeHandle(session, course, sheet, null);
  const analysis = new Map<string, Record<string, unknown>>();
  const changed = (): void => void session.calcEngine.invalidateAll();
  return {
    session,
    handle,
    sheet,
    analysis,
    set(address, value) {
      const at = parseA1(address);
      assert.ok(at, address);
      session.model.setRaw(sheet, at.row, at.col, value);
      changed();
    },
    style(text, patch) {
      session.model.applyStyle(sheet, range(text), patch);
    },
    select(text) {
      handle.select(text);
    },
    judge(index) {
      const step = course.steps[index];
      assert.ok(step, `${id} step ${index}`);
      const j = judgeStep(step, { bridge: handle.bridge, onPracticeSheet: handle.onSheet(), analysis, fileProgress: (stage) => handle.fileProgress?.(stage) ?? false });
      return j.passed ? '' : j.key;
    },
  };
}

describe('practice workbooks', () => {
  test('the practice sheet holds the course data as typed, with text cells stored as text and extra sheets behind it', () => {
    const p = practice('formulaErrors');
    assert.equal(p.session.model.getCell(p.sheet, 1, 2)?.f, '=SUM(B2:B3)');
    assert.deepEqual(p.session.model.getCell(p.sheet, 2, 1), { v: '8', s: { numFormat: 'text' } });
    const lookup = practice('lookup');
    assert.deepEqual(lookup.handle.bridge.sheetNames(), ['Sheet1', 'Prices']);
    assert.equal(lookup.session.model.activeSheetId, lookup.sheet);
    const refs = practice('references');
    assert.equal(refs.session.model.getCell(refs.sheet, 0, 5)?.v, 0.25);
  });
  test('every explanation step passes at once', () => {
    for (const id of ['entry', 'formulas', 'pivot', 'authorship', 'solver']) assert.equal(practice(id).judge(0), '', id);
  });
});

describe('cell guides', () => {
  test('entry: the values, then the exact selection', () => {
    const p = practice('entry');
    assert.equal(p.judge(1), 'retry');
    p.set('A1', 'Item');
    p.set('B1', 'Units');
    assert.equal(p.judge(1), '');
    p.set('A2', 'Pens');
    p.set('B2', '8');
    assert.equal(p.judge(2), '');
    p.select('A1:B3');
    assert.equal(p.judge(3), 'retry');
    p.select('A1:B2');
    assert.equal(p.judge(3), '');
  });

  test('formulas: SUM and COUNT, kept through a change of B2', () => {
    const p = practice('formulas');
    p.set('B5', '=SUM(B2:B3)');
    assert.equal(p.judge(1), 'retry');
    p.set('B5', '=sum(b2:b4)');
    assert.equal(p.judge(1), '');
    p.set('B6', '=COUNT(B2:B4)');
    assert.equal(p.judge(2), '');
    assert.equal(p.judge(3), 'retry');
    p.set('B2', '17');
    assert.equal(p.judge(3), '');
    p.set('B6', '3');
    assert.equal(p.judge(3), 'retry', 'the COUNT formula typed over with its value');
  });

  test('formatting: bold, percent, then centred with the percentages kept', () => {
    const p = practice('formatting');
    p.style('A1:A1', { bold: true });
    assert.equal(p.judge(1), 'retry');
    p.style('B1:B1', { bold: true });
    assert.equal(p.judge(1), '');
    p.style('B2:B3', { numFormat: 'percent' });
    assert.equal(p.judge(2), 'retry');
    p.style('B4:B4', { numFormat: 'percent' });
    assert.equal(p.judge(2), '');
    p.style('A1:B1', { align: 'center' });
    assert.equal(p.judge(3), '');
    p.style('B3:B3', { numFormat: 'general' });
    assert.equal(p.judge(3), 'retry');
  });

  test('references: exact formulas, "$" markers matter', () => {
    const p = practice('references');
    p.set('C2', '=B2*(1+$F$1)');
    assert.equal(p.judge(1), 'retry', 'step 1 asks for the relative form');
    p.set('C2', '=B2*(1+F1)');
    assert.equal(p.judge(1), '');
    p.set('C3', '=B3*(1+F2)');
    p.set('C4', '=B4*(1+F3)');
    assert.equal(p.judge(2), '');
    for (const [cell, row] of [
      ['C2', 2],
      ['C3', 3],
      ['C4', 4],
    ] as const)
      p.set(cell, `=B${row}*(1+$F$1)`);
    assert.equal(p.judge(3), '');
    assert.equal(p.handle.bridge.value('', 3, 2), 50);
  });

  test('conditional formulas: IF and SUMIF follow B2', () => {
    const p = practice('conditionalFormulas');
    p.set('D2', '=IF(B2>E1,"Free","Paid")');
    assert.equal(p.judge(1), 'retry');
    p.set('D2', '=IF(B2>=E1,"Free","Paid")');
    assert.equal(p.judge(1), '');
    p.set('E6', '=SUMIF(C2:C5,E2,B2:B5)');
    assert.equal(p.judge(2), '');
    p.set('B2', '55');
    assert.equal(p.judge(3), '');
  });

  test('lookup: the not-found text is accepted in any of the three languages', () => {
    const p = practice('lookup');
    p.set('B2', '=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4)');
    assert.equal(p.judge(1), '');
    assert.equal(p.judge(2), 'retry');
    p.set('A2', 'P-999');
    assert.equal(p.judge(2), '');
    for (const text of ['Item not found', 'Artikl nije pronađen', 'Izdelek ni najden']) {
      p.set('B2', `=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4,"${text}")`);
      assert.equal(p.judge(3), '', text);
    }
    p.set('B2', '=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4,"Missing")');
    assert.equal(p.judge(3), 'retry');
  });

  test('formula errors: the range, the number stored as text, the guarded division', () => {
    const p = practice('formulaErrors');
    p.set('C2', '=SUM(B2:B4)');
    assert.equal(p.judge(1), '');
    assert.equal(p.judge(2), 'retry', 'B3 still holds text');
    p.style('B3:B3', { numFormat: 'general' });
    p.set('B3', '8');
    assert.equal(p.judge(2), '');
    p.set('C7', '=IF(B8=0,0,B7/B8)');
    assert.equal(p.judge(3), '');
  });

  test('a step done on another sheet asks to return to the practice sheet', () => {
    const p = practice('lookup');
    p.set('B2', '=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4)');
    const prices = p.session.model.sheetIds()[1] ?? '';
    p.session.select({ sheetId: prices, active: { row: 0, col: 0 }, range: range('A1') });
    assert.equal(p.judge(1), 'returnSheet');
  });
});

describe('data tool guides', () => {
  test('conditional: range, type, value and bold; the value 10 may be stored as text but not empty', () => {
    const p = practice('conditional');
    const rule = (value: unknown, bold = true): JsonRecord => ({ id: 'r1', type: 'greater', range: rangeField('C2:C5'), value: value as string, style: { bold } });
    for (const [stored, expected] of [
      [10, ''],
      ['10', ''],
      ['', 'retry'],
      [11, 'retry'],
    ] as const) {
      p.session.model.setConditionalFormats(p.sheet, [rule(stored)]);
      assert.equal(p.judge(1), expected, `value ${JSON.stringify(stored)}`);
    }
    p.session.model.setConditionalFormats(p.sheet, [rule(10, false)]);
    assert.equal(p.judge(1), 'retry', 'not bold');
    p.session.model.setConditionalFormats(p.sheet, [{ ...rule(10), range: rangeField('C1:C5') }]);
    assert.equal(p.judge(1), 'retry', 'wrong range');
  });

  test('sorting: the stored rows in Units order', () => {
    const p = practice('sorting');
    const rows: [string, string, number][] = [
      ['Markers', 'South', 18],
      ['Notebooks', 'North', 12],
      ['Pens', 'South', 10],
      ['Folders', 'North', 5],
    ];
    rows.forEach((row, i) => row.forEach((v, c) => p.session.model.setRaw(p.sheet, i + 1, c, v)));
    assert.equal(p.judge(1), '');
    p.session.model.setRaw(p.sheet, 1, 2, 5);
    assert.equal(p.judge(1), 'retry', 'a column sorted on its own');
  });

  test('filtering: hidden rows are zero-based in storage (rows 3 and 5 are 2 and 4) with one criterion on B', () => {
    const p = practice('filtering');
    const m = p.session.model;
    m.setAutoFilter(p.sheet, range('A1:C5'), { '1': { values: ['North'] } });
    m.setFilteredRows(p.sheet, [3, 5]);
    assert.equal(p.judge(1), 'retry', 'one-based rows are the wrong rows');
    m.setFilteredRows(p.sheet, [4, 2]);
    assert.deepEqual(p.handle.bridge.filter()?.hiddenRows, [2, 4]);
    assert.equal(p.judge(1), '');
    m.setAutoFilter(p.sheet, range('A1:C5'), { '1': { values: ['North'] }, '2': { values: [12, 5] } });
    m.setFilteredRows(p.sheet, [2, 4]);
    assert.equal(p.judge(1), 'retry', 'criteria on two columns');
    assert.equal(p.judge(2), 'retry');
    m.setAutoFilter(p.sheet, range('A1:C5'), {});
    m.setFilteredRows(p.sheet, []);
    assert.equal(p.judge(2), '');
  });

  test('validation: the whole-number rule, then a stored number', () => {
    const p = practice('validation');
    const rule: JsonRecord = { id: 'v1', range: rangeField('B2:B5'), type: 'whole', operator: 'between', formula1: '1', formula2: '5', errorStyle: 'stop' };
    p.session.model.setDataValidations(p.sheet, [{ ...rule, errorStyle: 'warning' }]);
    assert.equal(p.judge(1), 'retry');
    p.session.model.setDataValidations(p.sheet, [rule]);
    assert.equal(p.judge(1), '');
    p.session.model.setCellObject(p.sheet, 1, 1, { v: '5' });
    assert.equal(p.judge(2), 'retry', '5 stored as text');
    p.set('B2', 5);
    assert.equal(p.judge(2), '');
  });
});

describe('analysis guides', () => {
  test('goal seek: the run is recorded and B1 lands within 1e-6 of 24', () => {
    const p = practice('goalSeek');
    p.set('B1', 24.0000001);
    assert.equal(p.judge(1), 'retry', 'typed by hand, Goal Seek never ran');
    p.analysis.set('goalSeek', { objective: 'B3', input: 'B1', target: 120 });
    assert.equal(p.judge(1), '');
    p.set('B1', 24.00001);
    assert.equal(p.judge(1), 'retry');
    p.set('B1', 24);
    p.set('B2', 8);
    assert.equal(p.judge(2), '');
    assert.equal(p.judge(3), 'retry', 'the earlier run had target 120');
    p.analysis.set('goalSeek', { objective: 'B3', input: 'B1', target: 200 });
    p.set('B1', 25);
    assert.equal(p.judge(3), '');
  });

  test('solver: the practice model, and a float answer such as 5.9999999 counts as 6', () => {
    const p = practice('solver');
    p.analysis.set('solver', {});
    const solverModel = {
      objective: { row: 1, col: 3 },
      variables: range('B2:C2'),
      mode: 'max',
      target: 0,
      method: 'simplex',
      nonNegative: true,
      reports: { answer: false, sensitivity: false },
      constraints: [
        { relation: '<=', lhs: { row: 1, col: 1 }, rhs: { kind: 'number', value: 6 } },
        { relation: '<=', lhs: { row: 2, col: 3 }, rhs: { kind: 'cell', ref: { row: 2, col: 4 } } },
      ],
    } as const;
    const saved = p.session.runner.run('setSolverModel', { sheet: p.sheet, solverModel: solverModel as never });
    assert.ok(saved.ok);
    p.set('B2', 5.9999999);
    p.set('C2', 4.0000001);
    assert.equal(p.judge(1), '');
    p.session.runner.run('setSolverModel', { sheet: p.sheet, solverModel: { ...solverModel, method: 'nonlinear' } as never });
    assert.equal(p.judge(1), 'retry', 'another solving method');
    p.session.runner.run('setSolverModel', { sheet: p.sheet, solverModel: { ...solverModel, constraints: solverModel.constraints.slice(0, 1) } as never });
    assert.equal(p.judge(1), 'retry', 'a constraint missing');
    p.session.runner.run('setSolverModel', { sheet: p.sheet, solverModel: solverModel as never });
    p.set('E3', 8);
    assert.equal(p.judge(2), '');
    p.set('C2', 2);
    assert.equal(p.judge(3), '');
  });

  test('data table: the run with its inputs, then the values', () => {
    const p = practice('dataTable');
    for (const [cell, v] of [
      ['B6', 50],
      ['B7', 100],
      ['B8', 150],
    ] as const)
      p.set(cell, v);
    p.analysis.set('dataTable', { range: 'A5:B8', row: 'B1', column: '' });
    assert.equal(p.judge(1), 'retry', 'row and column input swapped');
    p.analysis.set('dataTable', { range: 'A5:B8', row: '', column: 'B1' });
    assert.equal(p.judge(1), '');
    const rows = [
      [40, 80, 120],
      [60, 120, 180],
    ];
    rows.forEach((row, r) => row.forEach((v, c) => p.session.model.setRaw(p.sheet, 5 + r, 5 + c, v)));
    p.analysis.set('dataTable', { range: 'E5:H7', row: 'B1', column: 'B2' });
    assert.equal(p.judge(2), '');
    p.set('E7', 7);
    assert.equal(p.judge(3), '');
    assert.equal(p.judge(4), 'retry');
    [70, 140, 210].forEach((v, c) => p.session.model.setRaw(p.sheet, 6, 5 + c, v));
    assert.equal(p.judge(4), '');
  });

  test('scenarios: names and exact inputs; an extra input cell fails', () => {
    const p = practice('scenario');
    const save = (name: string, inputs: [number, number][]): void =>
      void p.session.model.saveScenario(p.sheet, { name, inputs: inputs.map(([row, value]) => ({ ref: { row, col: 1 }, value })) });
    save('Base', [
      [0, 10],
      [1, 5],
      [2, 2],
    ]);
    assert.equal(p.judge(1), 'retry', 'an extra input cell');
    const fresh = practice('scenario');
    const saveFresh = (name: string, inputs: [number, number][]): void =>
      void fresh.session.model.saveScenario(fresh.sheet, { name, inputs: inputs.map(([row, value]) => ({ ref: { row, col: 1 }, value })) });
    saveFresh('Base', [
      [0, 10],
      [1, 5],
    ]);
    assert.equal(fresh.judge(1), '');
    assert.equal(fresh.judge(2), 'retry');
    saveFresh('Growth', [
      [0, 16],
      [1, 6],
    ]);
    assert.equal(fresh.judge(2), '');
    fresh.analysis.set('scenarioCompare', { outputs: ['B4', 'B5'] });
    assert.equal(fresh.judge(3), '');
    fresh.analysis.set('scenarioApply', { name: 'Base' });
    fresh.set('B1', 16);
    fresh.set('B2', 6);
    assert.equal(fresh.judge(4), 'retry', 'the wrong scenario was applied');
    fresh.analysis.set('scenarioApply', { name: 'Growth' });
    assert.equal(fresh.judge(4), '');
  });

  test('chart: type, range and orientation; the title ignores case and surrounding spaces', () => {
    const p = practice('chart');
    p.select('A1:B4');
    assert.equal(p.judge(1), '');
    const chart = (patch: JsonRecord): void => {
      p.session.model.addChart(p.sheet, range('A1:B4'), { type: 'column', firstRowHeaders: true, firstColLabels: true, dataOrientation: 'columns', ...patch });
    };
    chart({ dataOrientation: 'rows' });
    assert.equal(p.judge(2), 'retry', 'series in rows');
    chart({ title: '  units BY item ' });
    assert.equal(p.judge(2), '');
    assert.equal(p.judge(3), '');
    const other = practice('chart');
    other.session.model.addChart(other.sheet, range('A1:B4'), { type: 'line', firstRowHeaders: true, firstColLabels: true, title: 'Units by item' });
    assert.equal(other.judge(3), 'retry', 'a line chart');
  });

  test('pivot: the builder state, then the output on a new sheet with its totals', () => {
    const p = practice('pivot');
    p.select('A1:D4');
    assert.equal(p.judge(1), 'needSelection');
    p.select('A1:D5');
    assert.equal(p.judge(1), '');
    assert.equal(p.judge(2), 'builder');
    let builder: { sourceSheetId: string; sourceRange: RangeRecord; rows: number[]; columns: number[]; values: { field: number; aggregate: string }[] } = {
      sourceSheetId: p.sheet,
      sourceRange: range('A1:D4'),
      rows: [],
      columns: [],
      values: [],
    };
    const course = courseById('pivot');
    assert.ok(course);
    const handle = createPracticeHandle(p.session, course, p.sheet, () => builder);
    const judge = (i: number): string => {
      const step = course.steps[i];
      assert.ok(step);
      const j = judgeStep(step, { bridge: handle.bridge, onPracticeSheet: handle.onSheet(), analysis: new Map(), fileProgress: () => false });
      return j.passed ? '' : j.key;
    };
    assert.equal(judge(2), 'range');
    builder = { ...builder, sourceRange: range('A1:D5') };
    assert.equal(judge(2), '');
    assert.equal(judge(3), 'needRows');
    builder = { ...builder, rows: [1], columns: [0], values: [{ field: 3, aggregate: 'count' }] };
    assert.equal(judge(4), '');
    assert.equal(judge(5), 'needValues');
    builder = { ...builder, values: [{ field: 3, aggregate: 'sum' }] };
    assert.equal(judge(5), '');

    assert.equal(judge(6), 'needOutput', 'no pivot yet');
    const output = [
      ['Product', 'North', 'South', 'Grand Total'],
      ['Notebooks', 12, 5, 17],
      ['Pens', 8, 10, 18],
      ['Grand Total', 20, 15, 35],
    ];
    // A pivot of the practice data with its output written at `at` on `sheet`.
    const place = (on: Practice, sheet: string, at: { row: number; col: number }, options: JsonRecord = {}): string => {
      const pivot = on.session.model.addPivot(sheet, range('A1:D5'), {
        sourceSheetId: on.sheet,
        rows: [1],
        columns: [0],
        values: [{ field: 3, aggregate: 'sum' }],
        destination: at,
        ...options,
      });
      assert.ok(pivot);
      output.forEach((row, r) => row.forEach((v, c) => on.session.model.setRaw(sheet, at.row + r, at.col + c, v)));
      on.session.model.setPivotOutputRange(sheet, String(pivot['id']), { minRow: at.row, maxRow: at.row + 3, minCol: at.col, maxCol: at.col + 3 });
      return String(pivot['id']);
    };
    place(p, p.sheet, { row: 7, col: 0 });
    assert.equal(judge(6), 'needOutput', 'placed on the data sheet');
    place(p, p.session.model.addSheet('Pivot'), { row: 0, col: 0 }, { showGrandTotals: false });
    assert.equal(judge(6), 'needOutput', 'the first match reports first');
    const clean = practice('pivot');
    const third = clean.session.model.addSheet('Pivot');
    const id = place(clean, third, { row: 0, col: 0 }, { showGrandTotals: false });
    assert.equal(clean.judge(6), 'needTotals', 'grand totals off');
    clean.session.model.updatePivot(third, id, { showGrandTotals: true });
    assert.equal(clean.judge(6), '', 'judged on another sheet: pivot steps need not be on the practice sheet');
  });
});

describe('the signed-file guide', () => {
  test('a save, a reopen of that same file, then its evidence viewed while clean', () => {
    const p = practice('authorship');
    const file = { projectId: 'p1', contentSha256: 'aa', signed: true };
    assert.equal(p.judge(1), 'saveSigned');
    p.handle.recordFile?.('saved', { ...file, signed: false });
    assert.equal(p.judge(1), 'saveSigned', 'an unsigned save');
    p.handle.recordFile?.('saved', file);
    assert.equal(p.judge(1), '');
    p.handle.recordFile?.('reopened', { ...file, contentSha256: 'bb' });
    assert.equal(p.judge(2), 'reopenSigned', 'another file');
    p.handle.recordFile?.('reopened', file);
    assert.equal(p.judge(2), '');
    assert.equal(p.judge(3), 'reviewSigned');
    p.handle.recordFile?.('reviewed', { ...file, dirty: false });
    assert.equal(p.judge(3), '');
    p.session.dispatch({ type: 'setCells', sheet: p.sheet, row: 5, col: 0, rows: [['x']] });
    assert.equal(p.judge(2), 'reopenSigned', 'edited after the reopen');
    assert.equal(p.judge(3), 'reviewSigned');
  });
});

describe('a check that fails inside', () => {
  test('counts as not passed instead of throwing', () => {
    const broken = new Proxy({} as PracticeBridge, {
      get() {
        throw new Error('broken record');
      },
    });
    const step = courseById('conditional')?.steps[1];
    assert.ok(step);
    assert.deepEqual(judgeStep(step, { bridge: broken, onPracticeSheet: true, analysis: new Map(), fileProgress: () => false }), { passed: false, key: 'retry' });
  });
});
