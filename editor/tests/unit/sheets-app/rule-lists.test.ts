import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { JsonRecord } from '../../../src/engine/workbook-model';
import { checkRuleForm, defaultForm, duplicateRule, formOfRule, moveRule, ruleSummary } from '../../../src/sheets-app/features/conditional-formats/rule-model';
import { checkValidationForm, dateSerial, filterItems, formOf, previewLine, ruleAt, timeFraction } from '../../../src/sheets-app/features/validation/validation-model';
import { placeNotice } from '../../../src/sheets-app/features/validation/notice-card';
import { blankRefusal } from '../../../src/sheets-app/session/validation-stop';
import { commitCellText } from '../../../src/sheets-app/view/commit-cell';
import { setTextLanguage } from '../../../src/ui/texts';
import { useSessions } from './session-support';

const sessions = useSessions();

function ranges(session: ReturnType<typeof sessions.newSession>, key: 'conditionalFormats' | 'dataValidations'): unknown[] {
  const list = session.model.sheetById(session.model.activeSheetId)?.[key];
  return Array.isArray(list) ? list.map((r) => (r as JsonRecord)['range']) : [];
}

describe('conditional rule dialog checks', () => {
  const cases: [string, Partial<ReturnType<typeof defaultForm>>, number, string | null][] = [
    ['a range that does not read', { range: 'A1:' }, 0, 'Invalid range.'],
    ['more than 100,000 cells', { range: 'A1:B50001', value: '1' }, 0, 'Conditional formatting is limited to 100,000 cells per rule.'],
    ['a text where a number is needed', { value: 'ten' }, 0, 'Enter a numeric value.'],
    ['between without its second value', { type: 'between', value: '1' }, 0, 'Enter the second numeric value.'],
    ['a count that is not a positive integer', { type: 'top', value: '2.5' }, 0, 'Item count must be a positive integer.'],
    ['a formula without =', { type: 'formula', value: 'A1>2' }, 0, 'Formula must start with =.'],
    ['a new rule on a full sheet', { value: '1' }, 200, 'This sheet already has 200 conditional formatting rules.'],
    ['bars whose minimum passes the maximum', { type: 'dataBar', minLength: 80, maxLength: 20 }, 0, 'Minimum length cannot exceed maximum length.'],
    ['a good rule', { value: ' 5 ' }, 199, null],
  ];
  for (const [name, change, count, error] of cases) {
    test(name, () => {
      const result = checkRuleForm({ ...defaultForm('A1:A10'), ...change }, count, null);
      assert.equal(result.ok ? null : result.error, error);
    });
  }

  test('the record keeps only the fields of its kind, and edits keep id and unknown fields', () => {
    const made = checkRuleForm({ ...defaultForm('$B$2:B4', 'between'), value: '5', value2: '1', fillColor: '#ff0000', bold: true }, 0, null);
    assert.ok(made.ok);
    assert.deepEqual(made.rule['range'], { minRow: 1, maxRow: 3, minCol: 1, maxCol: 1 });
    assert.deepEqual(made.rule['style'], { textColor: '#9c0006', fillColor: '#ff0000', bold: true });
    assert.equal(ruleSummary(made.rule), 'Between 5 – 1');
    assert.match(String(made.rule['id']), /^cf-[0-9a-z]+-[0-9a-z]{5}$/);
    const base = { ...made.rule, extra: 'kept' };
    const edited = checkRuleForm({ ...formOfRule(base), type: 'dataBar' }, 200, base);
    assert.ok(edited.ok);
    assert.equal(edited.rule['id'], made.rule['id']);
    assert.equal(edited.rule['extra'], 'kept');
    assert.equal(edited.rule['value'], undefined);
    assert.equal(edited.rule['style'], undefined);
    const visual = edited.rule['visual'] as JsonRecord;
    assert.equal(visual['minLength'], 10);
    assert.equal(visual['direction'], 'context');
  });

  test('numbers typed with the language’s decimal comma are stored with the point', () => {
    try {
      setTextLanguage('hr');
      const made = checkRuleForm({ ...defaultForm('A1:A3', 'between'), value: '1,5', value2: '-2,25' }, 0, null);
      assert.ok(made.ok);
      assert.deepEqual([made.rule['value'], made.rule['value2']], ['1.5', '-2.25']);
      const bound = checkValidationForm({ ...formOf(null, 'A1'), type: 'decimal', operator: 'lessThan', value1: '0,5' }, () => true);
      assert.ok(bound.ok);
      assert.equal(bound.rule['formula1'], 0.5);
    } finally {
      setTextLanguage('en');
    }
    assert.equal(checkRuleForm({ ...defaultForm('A1', 'greater'), value: '1,5' }, 0, null).ok, false);
  });

  test('icon thresholds are stored one per band and read back', () => {
    const untouched = checkRuleForm(defaultForm('A1:A9', 'iconSet'), 0, null);
    assert.ok(untouched.ok);
    assert.equal((untouched.rule['visual'] as JsonRecord)['thresholds'], undefined);
    const form = { ...defaultForm('A1:A9', 'iconSet'), thresholds: [{ type: 'num' as const, value: '0' }, { type: 'percentile' as const, value: '90' }] };
    const made = checkRuleForm(form, 0, null);
    assert.ok(made.ok);
    assert.deepEqual((made.rule['visual'] as JsonRecord)['thresholds'], [
      { type: 'percent', value: 0 },
      { type: 'num', value: 0 },
      { type: 'percentile', value: 90 },
    ]);
    assert.deepEqual(formOfRule(made.rule).thresholds, form.thresholds);
    const bad = checkRuleForm({ ...form, thresholds: [{ type: 'num', value: 'x' }, { type: 'num', value: '1' }] }, 0, null);
    assert.equal(bad.ok ? null : bad.error, 'Enter a numeric value.');
  });

  test('moving and duplicating keep priorities in list order', () => {
    const rules: JsonRecord[] = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
    assert.deepEqual(moveRule(rules, 2, -1)?.map((r) => r['id']), ['a', 'c', 'b']);
    assert.equal(moveRule(rules, 0, -1), null);
    const copied = duplicateRule(rules, 0);
    assert.equal(copied?.length, 4);
    assert.notEqual(copied?.[1]?.['id'], 'a');
    assert.equal(duplicateRule(Array.from({ length: 200 }, (_, i) => ({ id: String(i) })), 0), null);
  });
});

describe('validation dialog checks', () => {
  const resolves = (source: string): boolean => !source.includes('Nowhere');
  const cases: [string, Partial<ReturnType<typeof formOf>>, string | null][] = [
    ['no range', { range: '' }, 'Invalid range.'],
    ['a list without source', { source: '  ' }, 'Enter a list source.'],
    ['a source range that does not resolve', { source: '=Nowhere!A1:A3' }, 'Invalid list source range.'],
    ['a literal list of commas only', { source: ' , ,' }, 'The list must contain a value.'],
    ['a custom rule without formula', { type: 'custom' }, 'Enter a validation formula.'],
    ['a number rule without bounds', { type: 'whole' }, 'Enter a validation criterion.'],
    ['between without its second bound', { type: 'decimal', value1: '1' }, 'Enter the second criterion value.'],
    ['one bound is enough for greater than', { type: 'decimal', operator: 'greaterThan', value1: '1' }, null],
  ];
  for (const [name, change, error] of cases) {
    test(name, () => {
      const result = checkValidationForm({ ...formOf(null, 'A1:A5'), ...change }, resolves);
      assert.equal(result.ok ? null : result.error, error);
    });
  }

  test('literal items are trimmed and unique; dates and times typed as text become serials', () => {
    const list = checkValidationForm({ ...formOf(null, 'A1'), source: ' b, a ,b' }, resolves);
    assert.ok(list.ok);
    assert.deepEqual(list.rule['values'], ['b', 'a']);
    const dates = checkValidationForm({ ...formOf(null, 'A1'), type: 'date', value1: '2024-01-01', value2: '=B1' }, resolves);
    assert.ok(dates.ok);
    assert.equal(dates.rule['formula1'], 45292);
    assert.equal(dates.rule['formula2'], '=B1');
    assert.equal(dateSerial('31.1.2024'), 45322);
    assert.equal(dateSerial('30.2.2024'), null);
    assert.equal(timeFraction('12:00'), 0.5);
    assert.equal(timeFraction('24:00'), null);
  });

  test('the preview line, the drop-down search and the latest covering rule', () => {
    assert.equal(previewLine(['a', 'b']), '2 values — a · b');
    assert.equal(previewLine(['1', '2', '3', '4', '5', '6']), '6 values — 1 · 2 · 3 · 4 · 5 …');
    assert.equal(previewLine([]), '0 values');
    const many = Array.from({ length: 120 }, (_, i) => `Item ${i}`);
    const found = filterItems(many, 'item 1');
    assert.equal(found.matching, 31);
    assert.equal(found.shown.length, 31);
    assert.equal(filterItems(many, '').shown.length, 80);
    const rules: JsonRecord[] = [
      { id: 'wide', range: { minRow: 0, maxRow: 9, minCol: 0, maxCol: 0 } },
      { id: 'late', range: { minRow: 2, maxRow: 2, minCol: 0, maxCol: 0 } },
      { id: 'odf', range: { minRow: 3, maxRow: 3, minCol: 0, maxCol: 0 }, odfPreservedOnly: true },
    ];
    assert.equal(ruleAt(rules, 2, 0)?.['id'], 'late');
    assert.equal(ruleAt(rules, 3, 0)?.['id'], 'wide');
    assert.equal(ruleAt(rules, 3, 1), null);
  });

  test('the notice card goes right of its cell, left when there is no room, inside the view', () => {
    const view = { w: 800, h: 400 };
    assert.deepEqual(placeNotice({ x: 100, y: 50, w: 96, h: 22 }, { w: 280, h: 60 }, view), { x: 204, y: 50 });
    assert.deepEqual(placeNotice({ x: 600, y: 50, w: 96, h: 22 }, { w: 280, h: 60 }, view), { x: 312, y: 50 });
    assert.deepEqual(placeNotice({ x: 600, y: 390, w: 96, h: 22 }, { w: 280, h: 60 }, view), { x: 312, y: 332 });
  });
});

describe('rule lists through the session', () => {
  test('new validation in the middle of a rule is one entry, undone as one', () => {
    const session = sessions.newSession();
    const sheet = session.model.activeSheetId;
    const range = { minRow: 0, maxRow: 4, minCol: 0, maxCol: 0 };
    assert.ok(session.dispatch({ type: 'applyValidation', sheet, range, rule: { type: 'whole', operator: 'between', formula1: 1, formula2: 5 } }).ok);
    const middle = { minRow: 2, maxRow: 2, minCol: 0, maxCol: 0 };
    const done = session.dispatch({ type: 'applyValidation', sheet, range: middle, rule: { type: 'list', source: 'a,b', values: ['a', 'b'] } });
    assert.ok(done.ok && done.entry);
    assert.equal(done.entry.label, 'Data validation');
    assert.deepEqual(ranges(session, 'dataValidations'), [
      { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 },
      { minRow: 3, maxRow: 4, minCol: 0, maxCol: 0 },
      middle,
    ]);
    session.undo();
    assert.deepEqual(ranges(session, 'dataValidations'), [range]);
  });

  test('typed, pasted and filled input meet the same stop rule', () => {
    const session = sessions.newSession();
    const sheet = session.model.activeSheetId;
    session.dispatch({ type: 'applyValidation', sheet, range: { minRow: 0, maxRow: 9, minCol: 0, maxCol: 0 }, rule: { type: 'whole', operator: 'between', formula1: 1, formula2: 5 } });
    const errors: string[] = [];
    const notices = { error: (m: string) => errors.push(m), info: (m: string) => errors.push(m) };
    const dispatch = (c: Parameters<typeof session.dispatch>[0]) => session.dispatch(c);
    assert.equal(commitCellText(session, dispatch, notices, { sheet, row: 0, col: 0 }, '9', 'Edit cell'), false);
    assert.deepEqual(errors, ['Error alert: The value is not allowed by data validation.']);
    assert.equal(commitCellText(session, dispatch, notices, { sheet, row: 0, col: 0 }, '5', 'Edit cell'), true);
    const paste = session.runner.run('pasteText', { sheet, row: 1, col: 0, text: '2\n7' });
    assert.equal(paste.ok, false);
    assert.equal(session.model.getCell(sheet, 1, 0), null);
  });

  test('clearing cells refused by a stop rule without blanks, unless another rule decides there', () => {
    const session = sessions.newSession();
    const sheet = session.model.activeSheetId;
    session.dispatch({ type: 'setCells', sheet, row: 0, col: 0, rows: [[3], [4], [5]] });
    const rule = { type: 'whole', operator: 'between', formula1: 1, formula2: 5, allowBlank: false, errorTitle: 'Needed', errorMessage: 'Enter a score.' };
    session.dispatch({ type: 'applyValidation', sheet, range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }, rule });
    const clear = (minRow: number, maxRow: number) => session.dispatch({ type: 'clearContents', sheet, range: { minRow, maxRow, minCol: 0, maxCol: 0 } });
    const refused = clear(0, 2);
    assert.deepEqual(refused, { ok: false, reason: 'Needed: Enter a score.' });
    assert.equal(session.model.getCell(sheet, 2, 0)?.['v'], 5);
    assert.equal(clear(2, 2).ok, true);
    // A new rule over A1 that allows blanks replaces the old one there.
    session.dispatch({ type: 'applyValidation', sheet, range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, rule: { ...rule, allowBlank: true } });
    assert.equal(clear(0, 0).ok, true);
    assert.equal(clear(1, 1).ok, false);
    // A later rule over part of the range decides there; the earlier one still holds elsewhere.
    const wide = { ...rule, range: { minRow: 0, maxRow: 3, minCol: 0, maxCol: 0 } };
    const later = { type: 'list', source: 'a', values: ['a'], range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 } };
    session.model.setDataValidations(sheet, [wide, later]);
    assert.equal(blankRefusal(session.model, sheet, { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }), null);
    assert.equal(blankRefusal(session.model, sheet, { minRow: 1, maxRow: 2, minCol: 0, maxCol: 0 }), 'Needed: Enter a score.');
  });

  test('list items and typed numbers agree in the language’s decimal sign', () => {
    const session = sessions.newSession();
    const sheet = session.model.activeSheetId;
    session.dispatch({ type: 'setCells', sheet, row: 0, col: 7, rows: [[1.5], [2]] });
    session.dispatch({ type: 'applyValidation', sheet, range: { minRow: 0, maxRow: 9, minCol: 0, maxCol: 0 }, rule: { type: 'list', source: '=$H$1:$H$2', formula1: '=$H$1:$H$2' } });
    const check = (input: string, decimal: '.' | ',') => session.runner.run('checkValidation', { sheet, row: 0, col: 0, input, decimal });
    const allowed = (answer: ReturnType<typeof check>) => answer.ok && answer.result.allowed;
    assert.equal(allowed(check('1.5', '.')), true);
    assert.equal(allowed(check('1,5', ',')), true);
    assert.equal(allowed(check('1,5', '.')), false);
    assert.equal(allowed(check('2,00', ',')), true);
    try {
      setTextLanguage('hr');
      const notices = { error: () => {}, info: () => {} };
      assert.equal(commitCellText(session, (c) => session.dispatch(c), notices, { sheet, row: 1, col: 0 }, '1,5', 'Edit cell'), true);
    } finally {
      setTextLanguage('en');
    }
  });

  test('clearing conditional formats cuts the rule around the selection; formula rules follow their piece', () => {
    const session = sessions.newSession();
    const sheet = session.model.activeSheetId;
    const rule = { id: 'cf-x', type: 'formula', value: '=A1>B1', range: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 0 }, style: { fillColor: '#00ff00' } };
    assert.ok(session.dispatch({ type: 'setConditionalRules', sheet, rules: [rule], label: 'Conditional formatting' }).ok);
    const done = session.dispatch({ type: 'clearConditionalRules', sheet, ranges: [{ minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }] });
    assert.ok(done.ok && done.entry);
    assert.equal(done.entry.label, 'Clear conditional formatting');
    const rules = session.model.sheetById(sheet)?.['conditionalFormats'] as JsonRecord[];
    assert.equal(rules.length, 1);
    assert.equal(rules[0]?.['value'], '=A2>B2');
    assert.deepEqual(rules[0]?.['range'], { minRow: 1, maxRow: 2, minCol: 0, maxCol: 0 });
    session.undo();
    assert.deepEqual(ranges(session, 'conditionalFormats'), [rule.range]);
  });
});
