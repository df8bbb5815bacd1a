// The same four workloads as engine/bench/calc_workloads.hpp: cells as [row, col, record]; the
// whole-process comparison adds a fifth, a million values and a million formulas.

function cellRef(row, col) {
  let letters = '';
  for (let c = col + 1; c > 0; c = Math.floor((c - 1) / 26)) letters = String.fromCharCode(65 + ((c - 1) % 26)) + letters;
  return `${letters}${row + 1}`;
}

function build(name, fill, change) {
  const cells = [];
  const formulas = [];
  fill({
    value: (row, col, v) => cells.push([row, col, { v }]),
    formula: (row, col, f) => {
      cells.push([row, col, { f }]);
      formulas.push([row, col]);
    },
  });
  return { name, cells, formulas, ...change };
}

export function workloads() {
  return [
    build('chain', (w) => {
      w.value(0, 0, 1);
      for (let r = 1; r < 100000; r++) w.formula(r, 0, `=A${r}+1`);
    }, { changeRow: 0, changeCol: 0, changeA: 2, changeB: 1 }),
    build('grid', (w) => {
      const rows = 2000, cols = 50;
      for (let c = 0; c <= cols; c++) w.value(0, c, c + 1);
      for (let r = 1; r <= rows; r++) {
        w.value(r, 0, r + 1);
        for (let c = 1; c <= cols; c++) w.formula(r, c, `=(${cellRef(r, c - 1)}+${cellRef(r - 1, c)})/2`);
      }
    }, { changeRow: 0, changeCol: 25, changeA: 7, changeB: 3 }),
    build('vlookup', (w) => {
      const rows = 5000, lookups = 5000;
      for (let r = 0; r < rows; r++) {
        w.value(r, 0, r + 1);
        w.value(r, 1, (r + 1) * 3);
      }
      for (let i = 0; i < lookups; i++) w.value(i, 2, ((i * 7919) % rows) + 1);
      for (let i = 0; i < lookups; i++) w.formula(i, 3, `=VLOOKUP(C${i + 1},$A$1:$B$${rows},2,FALSE)`);
    }, { changeRow: 2500, changeCol: 1, changeA: 1, changeB: 2 }),
    build('sumifs', (w) => {
      const rows = 50000, formulas = 500;
      for (let r = 0; r < rows; r++) {
        w.value(r, 0, r % 100);
        w.value(r, 1, r % 17);
      }
      for (let i = 0; i < formulas; i++) w.formula(i, 5, `=SUMIFS($B$1:$B$${rows},$A$1:$A$${rows},${i % 100})`);
    }, { changeRow: 7, changeCol: 1, changeA: 100, changeB: 7 }),
  ];
}

// A1:A1000000 values, B1:B1000000 =A(n)*2+1: what loading costs when calculating is cheap.
export function millionWorkload() {
  return build('million', (w) => {
    const rows = 1000000;
    for (let r = 0; r < rows; r++) {
      w.value(r, 0, r + 1);
      w.formula(r, 1, `=A${r + 1}*2+1`);
    }
  }, {});
}

// The sheet as a grid of raw contents (formulas as text), for the peer.
export function asGrid(w) {
  const grid = [];
  for (const [r, c, rec] of w.cells) {
    while (grid.length <= r) grid.push([]);
    const row = grid[r];
    while (row.length < c) row.push(null);
    row[c] = rec.f ?? rec.v;
  }
  return grid;
}
