// The eighteen guided exercises: practice data and what each step checks. Sample data is English
// with "." decimals in every interface language, so references and checks never change with it.
import type { Condition } from '../activity/validation/conditions';

export type Cell = readonly [row: number, col: number, value: string | number];

export interface PivotExpectation {
  readonly range: string;
  // A field list left out is not checked (the early steps only open the builder).
  readonly rows?: readonly number[];
  readonly columns?: readonly number[];
  readonly values?: readonly { readonly field: number; readonly aggregate: string }[];
  readonly output?: readonly (readonly (string | number)[])[];
}

export interface HelpStep {
  readonly explanation?: boolean;
  readonly range?: string;
  readonly condition?: Condition;
  readonly retry?: string;
  readonly file?: 'saved' | 'reopened' | 'reviewed';
  readonly pivot?: PivotExpectation;
  readonly analysis?: { readonly kind: string } & Readonly<Record<string, unknown>>;
  readonly scenarios?: readonly { readonly name: string; readonly inputs: Readonly<Record<string, string | number>> }[];
  readonly solver?: boolean;
  readonly numericCell?: string;
  readonly rule?: { readonly kind: 'conditional' | 'validation'; readonly range: string } & Readonly<Record<string, unknown>>;
  readonly filter?: { readonly range: string; readonly hiddenRows: readonly number[]; readonly columns: readonly number[] };
  readonly near?: { readonly cell: string; readonly value: number };
  readonly chart?: { readonly type: string; readonly range: string; readonly title?: string };
}

export interface Course {
  readonly id: string;
  readonly live?: boolean;
  readonly cells: readonly Cell[];
  readonly textCells?: readonly Cell[];
  readonly sheets?: readonly { readonly name: string; readonly cells: readonly Cell[] }[];
  readonly steps: readonly HelpStep[];
}

// A solver or goal-seek answer is a float: 5.9999999 is the 6 the learner was asked for.
const TOLERANCE = 1e-6;

const value = (cell: string, equals: string | number): Condition => ({ type: 'cellValue', sheet: '', cell, equals, tolerance: TOLERANCE });
const result = (cell: string, equals: string | number): Condition => ({ type: 'cellResult', sheet: '', cell, equals, tolerance: TOLERANCE });
const formula = (cell: string, ...accept: string[]): Condition => ({ type: 'cellFormula', sheet: '', cell, accept, ignoreAbsoluteMarkers: true });
const exactFormula = (cell: string, ...accept: string[]): Condition => ({ type: 'cellFormula', sheet: '', cell, accept });
const selection = (range: string): Condition => ({ type: 'selection', sheet: '', range });
const style = (cell: string, s: Record<string, unknown>): Condition => ({ type: 'cellStyle', sheet: '', cell, style: s });
const all = (...conditions: Condition[]): Condition => ({ type: 'all', conditions });
const rows = (expected: readonly (readonly (string | number)[])[]): Condition => ({
  type: 'rangeValues',
  sheet: '',
  range: `A1:C${expected.length}`,
  expected,
  evaluated: false,
});

const EXPLAIN: HelpStep = { explanation: true };

const ITEMS: readonly Cell[] = [
  [0, 0, 'Item'],
  [0, 1, 'Units'],
  [1, 0, 'Notebooks'],
  [1, 1, 12],
  [2, 0, 'Pens'],
  [2, 1, 8],
  [3, 0, 'Folders'],
  [3, 1, 5],
];

const SALES_ROWS: readonly (readonly (string | number)[])[] = [
  ['Product', 'Region', 'Units'],
  ['Notebooks', 'North', 12],
  ['Pens', 'South', 10],
  ['Folders', 'North', 5],
  ['Markers', 'South', 18],
];
const SALES: readonly Cell[] = SALES_ROWS.flatMap((row, r) => row.map((v, c): Cell => [r, c, v]));

const PRICE_MODEL: readonly Cell[] = [
  [0, 0, 'Units'],
  [0, 1, 10],
  [1, 0, 'Price'],
  [1, 1, 5],
  [2, 0, 'Revenue'],
  [2, 1, '=B1*B2'],
];

const PIVOT_RANGE = 'A1:D5';
const PIVOT_STEP = { range: PIVOT_RANGE, rows: [1], columns: [0], values: [{ field: 3, aggregate: 'sum' }] } as const;

const solverKept = all(formula('D2', '=4*B2+3*C2'), formula('D3', '=B2+C2'));

export const COURSES: readonly Course[] = [
  {
    id: 'entry',
    cells: [],
    steps: [
      EXPLAIN,
      { range: 'A1:B1', condition: all(value('A1', 'Item'), value('B1', 'Units')) },
      { range: 'A2:B2', condition: all(value('A2', 'Pens'), value('B2', 8)) },
      { condition: all(selection('A1:B2'), value('A1', 'Item'), value('B1', 'Units'), value('A2', 'Pens'), value('B2', 8)) },
    ],
  },
  {
    id: 'formulas',
    cells: ITEMS,
    steps: [
      EXPLAIN,
      { range: 'B5', condition: all(formula('B5', '=SUM(B2:B4)'), result('B5', 25)) },
      { range: 'B6', condition: all(formula('B6', '=COUNT(B2:B4)'), result('B6', 3)) },
      { range: 'B2', condition: all(value('B2', 17), formula('B5', '=SUM(B2:B4)'), formula('B6', '=COUNT(B2:B4)'), result('B5', 30), result('B6', 3)) },
    ],
  },
  {
    id: 'formatting',
    cells: [
      [0, 0, 'Item'],
      [0, 1, 'Share'],
      [1, 0, 'Notebooks'],
      [1, 1, 0.48],
      [2, 0, 'Pens'],
      [2, 1, 0.32],
      [3, 0, 'Folders'],
      [3, 1, 0.2],
    ],
    steps: [
      EXPLAIN,
      { range: 'A1:B1', condition: all(style('A1', { bold: true }), style('B1', { bold: true })) },
      { range: 'B2:B4', condition: all(...['B2', 'B3', 'B4'].map((c) => style(c, { numFormat: 'percent' }))) },
      {
        range: 'A1:B1',
        condition: all(
          style('A1', { bold: true, align: 'center' }),
          style('B1', { bold: true, align: 'center' }),
          ...['B2', 'B3', 'B4'].map((c) => style(c, { numFormat: 'percent' })),
        ),
      },
    ],
  },
  {
    id: 'chart',
    cells: ITEMS,
    steps: [
      EXPLAIN,
      { range: 'A1:B4', condition: selection('A1:B4') },
      { range: 'A1:B4', chart: { type: 'column', range: 'A1:B4' } },
      { chart: { type: 'column', range: 'A1:B4', title: 'Units by item' } },
    ],
  },
  {
    id: 'pivot',
    live: true,
    cells: [
      ['Region', 'Product', 'Orders', 'Units'],
      ['North', 'Notebooks', 2, 12],
      ['South', 'Notebooks', 1, 5],
      ['North', 'Pens', 2, 8],
      ['South', 'Pens', 3, 10],
    ].flatMap((row, r) => row.map((v, c): Cell => [r, c, v])),
    steps: [
      EXPLAIN,
      { condition: selection(PIVOT_RANGE), retry: 'needSelection' },
      { pivot: { range: PIVOT_RANGE } },
      { pivot: { range: PIVOT_RANGE, rows: [1] } },
      { pivot: { range: PIVOT_RANGE, rows: [1], columns: [0] } },
      { pivot: PIVOT_STEP },
      {
        pivot: {
          ...PIVOT_STEP,
          output: [
            ['Product', 'North', 'South', 'Grand Total'],
            ['Notebooks', 12, 5, 17],
            ['Pens', 8, 10, 18],
            ['Grand Total', 20, 15, 35],
          ],
        },
      },
    ],
  },
  {
    id: 'conditional',
    cells: SALES,
    steps: [EXPLAIN, { range: 'C2:C5', rule: { kind: 'conditional', range: 'C2:C5', type: 'greater', value: 10, bold: true } }],
  },
  {
    id: 'sorting',
    cells: SALES,
    steps: [
      EXPLAIN,
      {
        range: 'A1:C5',
        condition: rows([
          ['Product', 'Region', 'Units'],
          ['Markers', 'South', 18],
          ['Notebooks', 'North', 12],
          ['Pens', 'South', 10],
          ['Folders', 'North', 5],
        ]),
      },
    ],
  },
  {
    id: 'filtering',
    cells: SALES,
    steps: [
      EXPLAIN,
      // Hidden rows are stored zero-based: the South records on rows 3 and 5 are 2 and 4.
      { range: 'A1:C5', condition: rows(SALES_ROWS), filter: { range: 'A1:C5', hiddenRows: [2, 4], columns: [1] } },
      { condition: rows(SALES_ROWS), filter: { range: 'A1:C5', hiddenRows: [], columns: [] } },
    ],
  },
  {
    id: 'validation',
    cells: [
      [0, 0, 'Product'],
      [1, 0, 'Notebooks'],
      [2, 0, 'Pens'],
      [3, 0, 'Folders'],
      [4, 0, 'Markers'],
      [0, 1, 'Rating'],
    ],
    steps: [
      EXPLAIN,
      { range: 'B2:B5', rule: { kind: 'validation', range: 'B2:B5', type: 'whole', operator: 'between', formula1: 1, formula2: 5, errorStyle: 'stop' } },
      {
        range: 'B2',
        condition: value('B2', 5),
        numericCell: 'B2',
        rule: { kind: 'validation', range: 'B2:B5', type: 'whole', operator: 'between', formula1: 1, formula2: 5, errorStyle: 'stop' },
      },
    ],
  },
  {
    id: 'goalSeek',
    cells: PRICE_MODEL,
    steps: [
      EXPLAIN,
      {
        range: 'B1:B3',
        analysis: { kind: 'goalSeek', objective: 'B3', input: 'B1', target: 120 },
        condition: all(formula('B3', '=B1*B2'), value('B2', 5)),
        near: { cell: 'B1', value: 24 },
      },
      { range: 'B2', condition: all(value('B2', 8), formula('B3', '=B1*B2')), near: { cell: 'B3', value: 192 } },
      {
        range: 'B1:B3',
        analysis: { kind: 'goalSeek', objective: 'B3', input: 'B1', target: 200 },
        condition: all(value('B2', 8), formula('B3', '=B1*B2')),
        near: { cell: 'B1', value: 25 },
      },
    ],
  },
  {
    id: 'solver',
    cells: [
      [0, 0, 'Model'],
      [0, 1, 'Product A'],
      [0, 2, 'Product B'],
      [0, 3, 'Result'],
      [0, 4, 'Capacity'],
      [1, 0, 'Profit'],
      [1, 1, 0],
      [1, 2, 0],
      [1, 3, '=4*B2+3*C2'],
      [2, 0, 'Hours used'],
      [2, 3, '=B2+C2'],
      [2, 4, 10],
    ],
    steps: [
      EXPLAIN,
      {
        range: 'D2:E3',
        analysis: { kind: 'solver' },
        solver: true,
        condition: all(solverKept, value('E3', 10), result('D2', 36), result('D3', 10), value('B2', 6), value('C2', 4)),
      },
      { range: 'E3', condition: all(value('E3', 8), result('D3', 10)) },
      {
        range: 'D2:E3',
        analysis: { kind: 'solver' },
        solver: true,
        condition: all(solverKept, value('E3', 8), result('D2', 30), result('D3', 8), value('B2', 6), value('C2', 2)),
      },
    ],
  },
  {
    id: 'dataTable',
    cells: [
      ...PRICE_MODEL,
      [4, 0, 'Trial units'],
      [4, 1, '=$B$3'],
      [5, 0, 10],
      [6, 0, 20],
      [7, 0, 30],
      [4, 4, '=$B$3'],
      [4, 5, 10],
      [4, 6, 20],
      [4, 7, 30],
      [5, 4, 4],
      [6, 4, 6],
    ],
    steps: [
      EXPLAIN,
      {
        range: 'A5:B8',
        analysis: { kind: 'dataTable', range: 'A5:B8', row: '', column: 'B1' },
        condition: all(value('B1', 10), value('B2', 5), formula('B5', '=$B$3'), value('B6', 50), value('B7', 100), value('B8', 150)),
      },
      {
        range: 'E5:H7',
        analysis: { kind: 'dataTable', range: 'E5:H7', row: 'B1', column: 'B2' },
        condition: all(value('F6', 40), value('G6', 80), value('H6', 120), value('F7', 60), value('G7', 120), value('H7', 180)),
      },
      { range: 'E7', condition: all(value('E7', 7), value('F7', 60), value('G7', 120), value('H7', 180)) },
      {
        range: 'E5:H7',
        analysis: { kind: 'dataTable', range: 'E5:H7', row: 'B1', column: 'B2' },
        condition: all(value('E7', 7), value('B1', 10), value('B2', 5), value('F7', 70), value('G7', 140), value('H7', 210)),
      },
    ],
  },
  {
    id: 'scenario',
    cells: [
      [0, 0, 'Units'],
      [0, 1, 10],
      [1, 0, 'Price'],
      [1, 1, 5],
      [2, 0, 'Unit cost'],
      [2, 1, 2],
      [3, 0, 'Revenue'],
      [3, 1, '=B1*B2'],
      [4, 0, 'Profit'],
      [4, 1, '=B1*(B2-B3)'],
    ],
    steps: [
      EXPLAIN,
      { scenarios: [{ name: 'Base', inputs: { B1: 10, B2: 5 } }], condition: all(value('B1', 10), value('B2', 5), result('B4', 50), result('B5', 30)) },
      {
        scenarios: [
          { name: 'Base', inputs: { B1: 10, B2: 5 } },
          { name: 'Growth', inputs: { B1: 16, B2: 6 } },
        ],
        condition: all(value('B1', 10), value('B2', 5)),
      },
      { analysis: { kind: 'scenarioCompare', outputs: ['B4', 'B5'] }, condition: all(value('B1', 10), value('B2', 5), value('B3', 2)) },
      {
        range: 'B1:B5',
        analysis: { kind: 'scenarioApply', name: 'Growth' },
        condition: all(
          value('B1', 16),
          value('B2', 6),
          value('B3', 2),
          formula('B4', '=B1*B2'),
          formula('B5', '=B1*(B2-B3)'),
          result('B4', 96),
          result('B5', 64),
        ),
      },
    ],
  },
  {
    id: 'references',
    cells: [
      [0, 0, 'Item'],
      [0, 1, 'Net price'],
      [0, 2, 'Gross price'],
      [1, 0, 'Pens'],
      [1, 1, 10],
      [2, 0, 'Folders'],
      [2, 1, 20],
      [3, 0, 'Notebooks'],
      [3, 1, 40],
      [0, 4, 'Tax rate'],
      [0, 5, '25%'],
    ],
    steps: [
      EXPLAIN,
      { range: 'C2', condition: all(exactFormula('C2', '=B2*(1+F1)'), result('C2', 12.5)) },
      {
        range: 'C2:C4',
        condition: all(
          exactFormula('C2', '=B2*(1+F1)'),
          exactFormula('C3', '=B3*(1+F2)'),
          exactFormula('C4', '=B4*(1+F3)'),
          result('C2', 12.5),
          result('C3', 20),
          result('C4', 40),
        ),
      },
      {
        range: 'C2:C4',
        condition: all(
          exactFormula('C2', '=B2*(1+$F$1)'),
          exactFormula('C3', '=B3*(1+$F$1)'),
          exactFormula('C4', '=B4*(1+$F$1)'),
          result('C2', 12.5),
          result('C3', 25),
          result('C4', 50),
        ),
      },
    ],
  },
  {
    id: 'conditionalFormulas',
    cells: [
      [0, 0, 'Order'],
      [0, 1, 'Amount'],
      [0, 2, 'Region'],
      [0, 3, 'Shipping'],
      [1, 0, 'ORD-01'],
      [1, 1, 35],
      [1, 2, 'North'],
      [2, 0, 'ORD-02'],
      [2, 1, 60],
      [2, 2, 'South'],
      [3, 0, 'ORD-03'],
      [3, 1, 50],
      [3, 2, 'North'],
      [4, 0, 'ORD-04'],
      [4, 1, 20],
      [4, 2, 'South'],
      [0, 4, 50],
      [1, 4, 'North'],
      [2, 4, 'E1: free shipping from'],
      [3, 4, 'E2: region to add up'],
      [4, 4, 'E6: total for the region'],
    ],
    steps: [
      EXPLAIN,
      { range: 'D2', condition: all(formula('D2', '=IF(B2>=E1,"Free","Paid")'), result('D2', 'Paid')) },
      { range: 'E6', condition: all(formula('E6', '=SUMIF(C2:C5,E2,B2:B5)'), result('E6', 85)) },
      {
        range: 'B2',
        condition: all(
          value('B2', 55),
          formula('D2', '=IF(B2>=E1,"Free","Paid")'),
          formula('E6', '=SUMIF(C2:C5,E2,B2:B5)'),
          result('D2', 'Free'),
          result('E6', 105),
        ),
      },
    ],
  },
  {
    id: 'lookup',
    cells: [
      [0, 0, 'Item code'],
      [0, 1, 'Price'],
      [1, 0, 'P-102'],
    ],
    sheets: [
      {
        name: 'Prices',
        cells: [
          [0, 0, 'Item code'],
          [0, 1, 'Price'],
          [1, 0, 'P-101'],
          [1, 1, 4],
          [2, 0, 'P-102'],
          [2, 1, 9],
          [3, 0, 'P-103'],
          [3, 1, 15],
        ],
      },
    ],
    steps: [
      EXPLAIN,
      { range: 'B2', condition: all(formula('B2', '=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4)'), result('B2', 9)) },
      { range: 'A2', condition: all(value('A2', 'P-999'), formula('B2', '=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4)'), result('B2', '#N/A')) },
      {
        range: 'B2',
        // The not-found text is accepted in any of the three languages, whatever the interface shows.
        condition: all(
          value('A2', 'P-999'),
          {
            type: 'any',
            conditions: ['Item not found', 'Artikl nije pronađen', 'Izdelek ni najden'].map((text) =>
              all(formula('B2', `=XLOOKUP(A2,Prices!A2:A4,Prices!B2:B4,"${text}")`), result('B2', text)),
            ),
          },
        ),
      },
    ],
  },
  {
    id: 'formulaErrors',
    cells: [
      [0, 0, 'Item'],
      [0, 1, 'Sales'],
      [0, 2, 'Total'],
      [1, 0, 'Pens'],
      [1, 1, 12],
      [1, 2, '=SUM(B2:B3)'],
      [2, 0, 'Folders'],
      [3, 0, 'Notebooks'],
      [3, 1, 5],
      [5, 0, 'Metric'],
      [5, 1, 'Value'],
      [5, 2, 'Result'],
      [6, 0, 'Revenue'],
      [6, 1, 60],
      [6, 2, '=B7/B8'],
      [7, 0, 'Units'],
      [7, 1, 0],
    ],
    textCells: [[2, 1, '8']],
    steps: [
      EXPLAIN,
      { range: 'C2', condition: all(formula('C2', '=SUM(B2:B4)'), result('C2', 17)) },
      { range: 'B3', numericCell: 'B3', condition: all(value('B3', 8), result('C2', 25)) },
      {
        range: 'C7',
        numericCell: 'B3',
        condition: all(value('B8', 0), formula('C7', '=IF(B8=0,0,B7/B8)'), result('C7', 0), formula('C2', '=SUM(B2:B4)'), result('C2', 25)),
      },
    ],
  },
  {
    id: 'authorship',
    cells: [
      [0, 0, 'Item'],
      [0, 1, 'Units'],
      [1, 0, 'Pens'],
      [1, 1, 8],
    ],
    steps: [EXPLAIN, { file: 'saved', retry: 'saveSigned' }, { file: 'reopened', retry: 'reopenSigned' }, { file: 'reviewed', retry: 'reviewSigned' }],
  },
];

export function courseById(id: string): Course | null {
  return COURSES.find((course) => course.id === id) ?? null;
}
