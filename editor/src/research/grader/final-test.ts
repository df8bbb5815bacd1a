// The study's final practical test: its rubric and the template workbook the participant gets.
import type { Rec } from './types';

export const FINAL_TEST_SHEET = 'Završni test';
export const TEST_GRADER_VERSION = '0.4.0-pilot-candidate';

const ROWS = [2, 3, 4, 5];
const TOLERANCE = 0.0001;

const formulaEach = (col: string, forms: (row: number) => string[]) => ({
  type: 'all',
  conditions: ROWS.map((row) => ({ type: 'formula', sheet: FINAL_TEST_SHEET, cell: `${col}${row}`, accept: forms(row) })),
});
const formula = (cell: string, accept: string[]) => ({ type: 'formula', sheet: FINAL_TEST_SHEET, cell, accept });
const values = (range: string, expected: number[]) => ({ type: 'rangeValues', sheet: FINAL_TEST_SHEET, range, expected, tolerance: TOLERANCE });
const result = (cell: string, equals: number) => ({ type: 'result', sheet: FINAL_TEST_SHEET, cell, equals, tolerance: TOLERANCE });

export const EXPECTED_VALUES = {
  D: [240, 220, 400, 135],
  D6: 995,
  E: [60, 55, 100, 33.75],
  F: [300, 275, 500, 168.75],
  F6: 1243.75,
  C7: 47.5,
};

export function finalTestCriteria(): Rec[] {
  return [
    {
      id: 'FT01', skillId: 'relative_formula_copy', label: 'Relativne reference pri umnošku', points: 20,
      fullCredit: [{ id: 'relative_formulas', condition: formulaEach('D', (r) => [`=B${r}*C${r}`, `=C${r}*B${r}`]) }],
      partialCredit: [{ id: 'correct_results', points: 10, condition: values('D2:D5', EXPECTED_VALUES.D) }],
    },
    {
      id: 'FT02', skillId: 'sum_function_cost', label: 'SUM ukupnog troška', points: 15,
      fullCredit: [{ id: 'sum_range', condition: formula('D6', ['=SUM(D2:D5)']) }],
      partialCredit: [{ id: 'correct_result', points: 7, condition: result('D6', EXPECTED_VALUES.D6) }],
    },
    {
      id: 'FT03', skillId: 'absolute_reference', label: 'Apsolutna referenca za PDV', points: 25,
      fullCredit: [{ id: 'absolute_ref_formulas', condition: formulaEach('E', (r) => [`=D${r}*$H$2`, `=$H$2*D${r}`]) }],
      partialCredit: [{ id: 'correct_results', points: 12, condition: values('E2:E5', EXPECTED_VALUES.E) }],
    },
    {
      id: 'FT04', skillId: 'formula_combination', label: 'Zbroj dviju izračunatih vrijednosti', points: 15,
      fullCredit: [{
        id: 'equivalent_formula_paths',
        condition: formulaEach('F', (r) => [`=D${r}+E${r}`, `=E${r}+D${r}`, `=SUM(D${r}:E${r})`, `=SUM(D${r},E${r})`, `=SUM(E${r},D${r})`]),
      }],
      partialCredit: [{ id: 'correct_results', points: 7, condition: values('F2:F5', EXPECTED_VALUES.F) }],
    },
    {
      id: 'FT05', skillId: 'sum_function_total', label: 'SUM konačnog ukupnog iznosa', points: 15,
      fullCredit: [{ id: 'sum_range', condition: formula('F6', ['=SUM(F2:F5)']) }],
      partialCredit: [{ id: 'correct_result', points: 7, condition: result('F6', EXPECTED_VALUES.F6) }],
    },
    {
      id: 'FT06', skillId: 'average_function', label: 'AVERAGE prosječne satnice', points: 10,
      fullCredit: [{ id: 'average_equivalent', condition: formula('C7', ['=AVERAGE(C2:C5)', '=AVERAGE(C2,C3,C4,C5)']) }],
      partialCredit: [{ id: 'correct_result', points: 5, condition: result('C7', EXPECTED_VALUES.C7) }],
    },
  ];
}

export function finalTest(): Rec {
  return { graderVersion: TEST_GRADER_VERSION, criteria: finalTestCriteria() };
}

export type CellTriple = [number, number, Rec];

const header = { bold: true, fillColor: '#eceff3' };

export function finalTestTemplate(): Rec {
  const cells: CellTriple[] = [];
  ['Usluga', 'Sati', 'Satnica', 'Trošak', 'PDV', 'Ukupno'].forEach((v, col) => cells.push([0, col, { v, s: { ...header } }]));
  cells.push([0, 7, { v: 'Stopa PDV-a', s: { ...header } }]);
  const services: [string, number, number][] = [['Analiza', 6, 40], ['Dizajn', 4, 55], ['Razvoj', 8, 50], ['Testiranje', 3, 45]];
  services.forEach(([name, hours, rate], i) => {
    cells.push([i + 1, 0, { v: name }], [i + 1, 1, { v: hours }], [i + 1, 2, { v: rate }]);
  });
  cells.push([1, 7, { v: 0.25, s: { numFormat: 'percent' } }]);
  cells.push([5, 0, { v: 'UKUPNO', s: { bold: true } }], [6, 0, { v: 'Prosječna satnica', s: { bold: true } }]);
  return {
    schema: 'tavro.calculate.workbook',
    formatVersion: 1,
    app: 'Tavro Calculate',
    title: 'Završni test',
    createdAt: '2026-10-06T19:30:00.000Z',
    modifiedAt: '2026-10-06T19:30:00.000Z',
    activeSheetId: 'final-test',
    sheets: [{ id: 'final-test', name: FINAL_TEST_SHEET, cells, freeze: { rows: 1, cols: 0 } }],
  };
}
