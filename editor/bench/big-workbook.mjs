// @ts-check
// The large workbook of the export and save benchmarks, loaded into the page: `rows` rows of
// `cols` cells, numbers and texts with a formula in the last column.

/**
 * @param {import('playwright-core').Page} page
 * @param {number} rows
 * @param {number} cols
 */
export async function loadBigWorkbook(page, rows, cols) {
  const loaded = await page.evaluate(
    ([r0 = 0, c0 = 0]) => {
      const cells = [];
      for (let r = 0; r < r0; r += 1) {
        for (let c = 0; c < c0; c += 1) {
          cells.push([r, c, c === c0 - 1 ? { f: `=A${r + 1}*2` } : { v: c === 1 ? `Student ${r}` : r * c }]);
        }
      }
      return /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData(JSON.stringify({ sheets: [{ name: 'Big', cells }] }), '');
    },
    [rows, cols],
  );
  if (!loaded) throw new Error('the workbook did not load');
}
