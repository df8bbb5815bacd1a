// @ts-check
// The small sales table the pivot page test and its screenshots start from: dates in column C.
export const DAY = 46023; // 2026-01-01

export const SALES = [
  ['Region', 'Product', 'Date', 'Sales'],
  ['North', 'Pen', DAY, 10],
  ['South', 'Pen', DAY + 40, 20],
  ['North', 'Ink', DAY + 40, 5],
  ['South', 'Ink', DAY + 80, 7],
  ['East', 'Pen', DAY + 120, 1],
];

/** The table's cells, dates formatted as dates. @param {unknown[][]} rows */
export function salesCells(rows = SALES) {
  return rows.flatMap((r, i) => r.map((v, j) => [i, j, j === 2 && i > 0 ? { v, s: { numFormat: 'shortDate' } } : { v }]));
}
