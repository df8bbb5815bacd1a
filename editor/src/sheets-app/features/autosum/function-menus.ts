// The Formulas tab's function menus: each inserts its function as AutoSum does (over a
// selected range for the aggregating ones, else the editor opens on "=NAME()").
import type { RibbonAction, RibbonMenuItem } from '../feature';
import { insertFunction } from './autosum';

const CATEGORIES: readonly (readonly [string, string, string, readonly string[]])[] = [
  ['functions-logical', 'logicalFunctions', 'Logical', ['IF', 'IFERROR', 'IFNA', 'IFS', 'SWITCH', 'AND', 'OR', 'XOR', 'NOT', 'LET', 'LAMBDA', 'ISBLANK', 'ISNUMBER', 'ISTEXT', 'ISERROR', 'NA']],
  ['functions-math', 'mathFunctions', 'Math', ['ABS', 'ROUND', 'ROUNDUP', 'ROUNDDOWN', 'INT', 'MOD', 'POWER', 'SQRT', 'SUMIF', 'SUMIFS', 'SUMPRODUCT', 'RAND', 'RANDBETWEEN', 'PI']],
  ['functions-statistical', 'statisticalFunctions', 'Statistical', ['AVERAGE', 'AVERAGEIF', 'COUNTIF', 'COUNTIFS', 'MEDIAN', 'MODE.SNGL', 'STDEV.S', 'STDEV.P', 'VAR.S', 'VAR.P', 'LARGE', 'SMALL', 'RANK.EQ']],
  ['functions-lookup', 'lookupFunctions', 'Lookup', ['VLOOKUP', 'HLOOKUP', 'XLOOKUP', 'LOOKUP', 'INDEX', 'MATCH', 'CHOOSE', 'ROWS', 'COLUMNS', 'ROW', 'COLUMN', 'ADDRESS', 'OFFSET', 'INDIRECT']],
  ['functions-array', 'arrayFunctions', 'Array', ['FILTER', 'SORT', 'SORTBY', 'UNIQUE', 'SEQUENCE', 'RANDARRAY', 'TRANSPOSE', 'TAKE', 'DROP', 'HSTACK', 'VSTACK', 'TOCOL', 'TOROW']],
  ['functions-text', 'textFunctions', 'Text', ['CONCAT', 'TEXTJOIN', 'LEFT', 'RIGHT', 'MID', 'LEN', 'TRIM', 'UPPER', 'LOWER', 'PROPER', 'FIND', 'SEARCH', 'SUBSTITUTE', 'TEXT', 'VALUE']],
  ['functions-date', 'dateTimeFunctions', 'Date & Time', ['DATE', 'TODAY', 'NOW', 'YEAR', 'MONTH', 'DAY', 'TIME', 'HOUR', 'MINUTE', 'SECOND', 'DAYS', 'EDATE', 'EOMONTH', 'WEEKDAY', 'NETWORKDAYS', 'WORKDAY']],
  ['functions-financial', 'financialFunctions', 'Financial', ['PMT', 'FV', 'PV', 'NPER', 'RATE', 'IPMT', 'PPMT', 'NPV', 'IRR', 'XNPV', 'XIRR', 'EFFECT', 'NOMINAL', 'SLN', 'DDB']],
];

function items(group: string, names: readonly string[]): RibbonMenuItem[] {
  // Function names are the formula language's, the same in every interface language.
  return names.map((name) => ({ id: `${group}-${name.toLowerCase()}`, textKey: `function.${name}`, fallback: name, run: (app) => insertFunction(app, name) }));
}

// The common functions are AutoSum's own menu; the categories are captions alone, to leave the
// tab room for the auditing tools.
export const FUNCTION_MENUS: readonly RibbonAction[] = CATEGORIES.map(([id, textKey, fallback, names]) => ({
  id,
  tab: 'formulas',
  group: 'function-library',
  textKey,
  fallback,
  kind: 'menu',
  menu: () => items(id, names),
  run: () => undefined,
}));
