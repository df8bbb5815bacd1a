// The Formulas tab's function menus: each inserts its function as AutoSum does (over a
// selected range for the aggregating ones, else the editor opens on "=NAME()").
import type { RibbonAction, RibbonMenuItem } from '../feature';
import { insertFunction } from './autosum';

const CATEGORIES: readonly (readonly [string, string, string, string, readonly string[]])[] = [
  ['functions-common', 'commonFunctions', 'Common', 'sigma', ['SUM', 'AVERAGE', 'MIN', 'MAX', 'COUNT', 'COUNTA', 'MEDIAN', 'PRODUCT']],
  ['functions-logical', 'logicalFunctions', 'Logical', 'git-branch', ['IF', 'IFERROR', 'IFNA', 'IFS', 'SWITCH', 'AND', 'OR', 'XOR', 'NOT', 'LET', 'LAMBDA', 'ISBLANK', 'ISNUMBER', 'ISTEXT', 'ISERROR', 'NA']],
  ['functions-math', 'mathFunctions', 'Math', 'calculator', ['ABS', 'ROUND', 'ROUNDUP', 'ROUNDDOWN', 'INT', 'MOD', 'POWER', 'SQRT', 'SUMIF', 'SUMIFS', 'SUMPRODUCT', 'RAND', 'RANDBETWEEN', 'PI']],
  ['functions-statistical', 'statisticalFunctions', 'Statistical', 'chart-column', ['AVERAGE', 'AVERAGEIF', 'COUNTIF', 'COUNTIFS', 'MEDIAN', 'MODE.SNGL', 'STDEV.S', 'STDEV.P', 'VAR.S', 'VAR.P', 'LARGE', 'SMALL', 'RANK.EQ']],
  ['functions-lookup', 'lookupFunctions', 'Lookup', 'search', ['VLOOKUP', 'HLOOKUP', 'XLOOKUP', 'LOOKUP', 'INDEX', 'MATCH', 'CHOOSE', 'ROWS', 'COLUMNS', 'ROW', 'COLUMN', 'ADDRESS', 'OFFSET', 'INDIRECT']],
  ['functions-array', 'arrayFunctions', 'Array', 'table-2', ['FILTER', 'SORT', 'SORTBY', 'UNIQUE', 'SEQUENCE', 'RANDARRAY', 'TRANSPOSE', 'TAKE', 'DROP', 'HSTACK', 'VSTACK', 'TOCOL', 'TOROW']],
  ['functions-text', 'textFunctions', 'Text', 'type', ['CONCAT', 'TEXTJOIN', 'LEFT', 'RIGHT', 'MID', 'LEN', 'TRIM', 'UPPER', 'LOWER', 'PROPER', 'FIND', 'SEARCH', 'SUBSTITUTE', 'TEXT', 'VALUE']],
  ['functions-date', 'dateTimeFunctions', 'Date & Time', 'calendar', ['DATE', 'TODAY', 'NOW', 'YEAR', 'MONTH', 'DAY', 'TIME', 'HOUR', 'MINUTE', 'SECOND', 'DAYS', 'EDATE', 'EOMONTH', 'WEEKDAY', 'NETWORKDAYS', 'WORKDAY']],
  ['functions-financial', 'financialFunctions', 'Financial', 'euro', ['PMT', 'FV', 'PV', 'NPER', 'RATE', 'IPMT', 'PPMT', 'NPV', 'IRR', 'XNPV', 'XIRR', 'EFFECT', 'NOMINAL', 'SLN', 'DDB']],
];

function items(group: string, names: readonly string[]): RibbonMenuItem[] {
  // Function names are the formula language's, the same in every interface language.
  return names.map((name) => ({ id: `${group}-${name.toLowerCase()}`, textKey: `function.${name}`, fallback: name, run: (app) => insertFunction(app, name) }));
}

export const FUNCTION_MENUS: readonly RibbonAction[] = CATEGORIES.map(([id, textKey, fallback, icon, names]) => ({
  id,
  tab: 'formulas',
  group: 'function-library',
  textKey,
  fallback,
  icon,
  kind: 'menu',
  menu: () => items(id, names),
  run: () => undefined,
}));
