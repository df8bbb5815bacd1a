// The 24 reference solutions: each fixes a score the grader must reproduce exactly.
import { EXPECTED_VALUES, finalTestTemplate } from '../../../editor/src/research/grader/final-test';
import type { Rec } from '../../../editor/src/research/grader/types';

type Task = 'FT01' | 'FT02' | 'FT03' | 'FT04' | 'FT05' | 'FT06';
// canonical / alternative formulas, hard-coded results, a wrong formula giving the right
// result ("=240"), a wrong cell ("=0"), or nothing written.
type Mode = 'canonical' | 'alternative' | 'hard' | 'rightResult' | 'zero' | 'empty';

export interface ReferenceCase {
  solutionId: string;
  label: string;
  category: string;
  expectedScore: number;
  modes: Record<Task, Mode>;
  // Formula texts replacing a mode's formula for single cells (A1 address).
  overrides?: Record<string, string>;
  // Cells of the task left out (A1 addresses).
  omit?: string[];
}

const ROWS = [2, 3, 4, 5];
const TASKS: Task[] = ['FT01', 'FT02', 'FT03', 'FT04', 'FT05', 'FT06'];
const ALT_F = ['=SUM(D2:E2)', '=SUM(E3,D3)', '=E4+D4', '=SUM(D5,E5)'];

interface TaskCell {
  address: string;
  value: number;
  canonical: string;
  alternative: string;
}

const at = (col: string, row: number) => `${col}${row}`;

export const TASK_CELLS: Record<Task, TaskCell[]> = {
  FT01: ROWS.map((r, i) => ({ address: at('D', r), value: EXPECTED_VALUES.D[i] ?? 0, canonical: `=B${r}*C${r}`, alternative: `=C${r}*B${r}` })),
  FT02: [{ address: 'D6', value: EXPECTED_VALUES.D6, canonical: '=SUM(D2:D5)', alternative: '=SUM(D2:D5)' }],
  FT03: ROWS.map((r, i) => ({ address: at('E', r), value: EXPECTED_VALUES.E[i] ?? 0, canonical: `=D${r}*$H$2`, alternative: `=$H$2*D${r}` })),
  FT04: ROWS.map((r, i) => ({ address: at('F', r), value: EXPECTED_VALUES.F[i] ?? 0, canonical: `=D${r}+E${r}`, alternative: ALT_F[i] ?? '' })),
  FT05: [{ address: 'F6', value: EXPECTED_VALUES.F6, canonical: '=SUM(F2:F5)', alternative: '=SUM(F2:F5)' }],
  FT06: [{ address: 'C7', value: EXPECTED_VALUES.C7, canonical: '=AVERAGE(C2:C5)', alternative: '=AVERAGE(C2,C3,C4,C5)' }],
};

const all = (mode: Mode): Record<Task, Mode> => ({ FT01: mode, FT02: mode, FT03: mode, FT04: mode, FT05: mode, FT06: mode });
const only = (tasks: Task[], mode: Mode = 'canonical'): Record<Task, Mode> =>
  Object.fromEntries(TASKS.map((t) => [t, tasks.includes(t) ? mode : 'empty'])) as Record<Task, Mode>;
const mixed = (first: Mode, second: Mode): Record<Task, Mode> =>
  ({ FT01: first, FT02: second, FT03: first, FT04: second, FT05: first, FT06: second });

const single = (task: Task, i: number, score: number): ReferenceCase => ({
  solutionId: `VAL-0${11 + i}`, label: `Samo ${task} kanonski`, category: 'partial_procedural_credit', expectedScore: score, modes: only([task]),
});

export const REFERENCE_CASES: ReferenceCase[] = [
  { solutionId: 'VAL-001', label: 'Sve kanonske formule', category: 'fully_correct', expectedScore: 100, modes: all('canonical') },
  { solutionId: 'VAL-002', label: 'Sve alternativne formule', category: 'alternative_correct', expectedScore: 100, modes: all('alternative') },
  {
    solutionId: 'VAL-003', label: 'Razmaci, mala slova i separatori', category: 'alternative_correct', expectedScore: 100, modes: all('canonical'),
    overrides: { D2: ' = b2 * c2 ', F2: '=sum(d2;e2)', C7: '=average(c2;c3;c4;c5)' },
  },
  { solutionId: 'VAL-004', label: 'Naizmjence kanonske i alternativne', category: 'alternative_correct', expectedScore: 100, modes: mixed('canonical', 'alternative') },
  { solutionId: 'VAL-005', label: 'Svi rezultati upisani ručno', category: 'partial_procedural_credit', expectedScore: 48, modes: all('hard') },
  { solutionId: 'VAL-006', label: 'Pogrešne formule s točnim rezultatom', category: 'partial_procedural_credit', expectedScore: 48, modes: all('rightResult') },
  {
    solutionId: 'VAL-007', label: 'PDV s relativnom referencom', category: 'mixed', expectedScore: 87, modes: all('canonical'),
    overrides: Object.fromEntries(ROWS.map((r) => [`E${r}`, `=D${r}*H2`])),
  },
  { solutionId: 'VAL-008', label: 'D6 zbrojen bez SUM', category: 'mixed', expectedScore: 92, modes: all('canonical'), overrides: { D6: '=D2+D3+D4+D5' } },
  { solutionId: 'VAL-009', label: 'Ručni prosjek u C7', category: 'mixed', expectedScore: 95, modes: all('canonical'), overrides: { C7: '=(C2+C3+C4+C5)/4' } },
  { solutionId: 'VAL-010', label: 'F2:F5 kao konstante', category: 'mixed', expectedScore: 92, modes: { ...all('canonical'), FT04: 'hard' } },
  single('FT01', 0, 20),
  single('FT02', 1, 15),
  single('FT03', 2, 25),
  single('FT04', 3, 15),
  single('FT05', 4, 15),
  single('FT06', 5, 10),
  { solutionId: 'VAL-017', label: 'Samo FT01 i FT03', category: 'mixed', expectedScore: 45, modes: only(['FT01', 'FT03']) },
  { solutionId: 'VAL-018', label: 'Samo FT02 i FT05', category: 'mixed', expectedScore: 30, modes: only(['FT02', 'FT05']) },
  { solutionId: 'VAL-019', label: 'Sve ćelije =0', category: 'incorrect', expectedScore: 0, modes: all('zero') },
  { solutionId: 'VAL-020', label: 'Netaknuti predložak', category: 'blank', expectedScore: 0, modes: all('empty') },
  {
    solutionId: 'VAL-021', label: 'Samo D2 i D3 te SUM u D6', category: 'mixed', expectedScore: 15,
    modes: only(['FT01', 'FT02']), omit: ['D4', 'D5'],
  },
  { solutionId: 'VAL-022', label: 'FT01 i FT02 točno, C7 ručno', category: 'mixed', expectedScore: 40, modes: { ...only(['FT01', 'FT02']), FT06: 'hard' } },
  { solutionId: 'VAL-023', label: 'FT01, FT03, FT05 ručno; ostalo kanonski', category: 'mixed', expectedScore: 69, modes: mixed('hard', 'canonical') },
  { solutionId: 'VAL-024', label: 'FT01, FT03, FT05 kanonski; ostalo ručno', category: 'mixed', expectedScore: 79, modes: mixed('canonical', 'hard') },
];

function address(a1: string): [number, number] {
  const m = /^([A-Z]+)(\d+)$/.exec(a1);
  if (!m) throw new Error(`bad address ${a1}`);
  const col = [...(m[1] ?? '')].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
  return [Number(m[2]) - 1, col];
}

// The workbook of one case. Formula cells get `v` from `values` (the engine's results of the
// written formulas, so that stored values and computed ones agree), else the expected value.
export function caseWorkbook(c: ReferenceCase, values: ((a1: string) => unknown) | null = null): Rec {
  const doc = finalTestTemplate();
  const sheet = (doc['sheets'] as Rec[])[0] as Rec;
  const cells = sheet['cells'] as [number, number, Rec][];
  for (const task of TASKS) {
    const mode = c.modes[task];
    for (const cell of TASK_CELLS[task]) {
      if (mode === 'empty' || c.omit?.includes(cell.address)) continue;
      const [row, col] = address(cell.address);
      let record: Rec;
      if (mode === 'hard') record = { v: cell.value };
      else if (mode === 'rightResult') record = { f: `=${cell.value}`, v: cell.value };
      else if (mode === 'zero') record = { f: '=0', v: 0 };
      else {
        const f = c.overrides?.[cell.address] ?? (mode === 'canonical' ? cell.canonical : cell.alternative);
        const computed = values?.(cell.address);
        record = { f, v: typeof computed === 'number' ? computed : cell.value };
      }
      cells.push([row, col, record]);
    }
  }
  return doc;
}
