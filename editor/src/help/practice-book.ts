// The practice workbook of a guide and the read-only bridge into it. The workbook is built in a
// model of its own, then loaded like any opened file, so the practice sheet keeps its identity
// through undo, save and reopen; the bridge reads only the cells and records a check names.
import { parseA1 } from '../activity/validation/a1';
import type { JsonRecord, RangeRecord, WorkbookModel } from '../engine/workbook-model';
import type { DocumentSession } from '../sheets-app/session/session';
import { cellSelection, type Selection } from '../sheets-app/view/selection';
import type { ChartRecord, FilterRecord, PivotRecord, PivotState, PracticeBridge, RuleRecord, ScenarioRecord, SolverRecord } from './check-step';
import type { Course } from './courses';

export type FileStage = 'saved' | 'reopened' | 'reviewed';

export interface FileInfo {
  readonly projectId: string;
  readonly contentSha256: string;
  readonly signed: boolean;
  readonly dirty?: boolean;
}

export interface PracticeHandle {
  readonly sheetId: string;
  isCurrent(): boolean;
  onSheet(): boolean;
  select(ref: string): void;
  readonly bridge: PracticeBridge;
  fileProgress?(stage: FileStage): boolean;
  recordFile?(stage: FileStage, info: FileInfo): void;
}

// The pivot dialog's current state, when a pivot feature offers it.
export type PivotBuilderRead = () => { sourceSheetId: string; sourceRange: RangeRecord; rows: number[]; columns: number[]; values: { field: number; aggregate: string }[] } | null;

// Fills a fresh model with the course's data: cells as typed, text cells stored as text, extra
// sheets after the practice sheet, which stays active. Returns the practice sheet's id.
export function fillPracticeModel(model: WorkbookModel, course: Course, title: string): string {
  model.setTitle(title);
  const sheet = model.activeSheetId;
  for (const [row, col, value] of course.cells) model.setRaw(sheet, row, col, value);
  for (const [row, col, value] of course.textCells ?? []) model.setCellObject(sheet, row, col, { v: String(value), s: { numFormat: 'text' } });
  for (const extra of course.sheets ?? []) {
    const id = model.addSheet(extra.name);
    for (const [row, col, value] of extra.cells) model.setRaw(id, row, col, value);
  }
  model.activateSheet(sheet);
  return sheet;
}

const record = (value: unknown): JsonRecord => (value && typeof value === 'object' && !Array.isArray(value) ? (value as JsonRecord) : {});
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const numbers = (value: unknown): number[] => list(value).filter((n): n is number => typeof n === 'number' && Number.isInteger(n));

function rangeOf(value: unknown): RangeRecord | null {
  const r = record(value);
  const parts = [r['minRow'], r['maxRow'], r['minCol'], r['maxCol']];
  if (!parts.every((n) => typeof n === 'number' && Number.isInteger(n))) return null;
  return { minRow: r['minRow'] as number, maxRow: r['maxRow'] as number, minCol: r['minCol'] as number, maxCol: r['maxCol'] as number };
}

function titleText(value: unknown): string {
  if (typeof value === 'string') return value;
  const text = record(value)['text'];
  return typeof text === 'string' ? text : '';
}

function cellRef(value: unknown): { row: number; col: number } | null {
  const r = record(value);
  return typeof r['row'] === 'number' && typeof r['col'] === 'number' ? { row: r['row'], col: r['col'] } : null;
}

export function solverRecordOf(raw: unknown): SolverRecord | null {
  const m = record(raw);
  const objective = cellRef(m['objective']);
  const variables = rangeOf(m['variables']);
  if (!objective || !variables) return null;
  return {
    method: String(m['method'] ?? ''),
    mode: String(m['mode'] ?? ''),
    nonNegative: m['nonNegative'] === true,
    objective,
    variables,
    constraints: list(m['constraints']).map((c) => {
      const r = record(c);
      const rhs = record(r['rhs']);
      const lhs = cellRef(r['lhs']);
      const ref = cellRef(rhs['ref']);
      return {
        relation: String(r['relation'] ?? ''),
        ...(lhs ? { lhs } : {}),
        ...(rhs['kind'] === 'number' && typeof rhs['value'] === 'number'
          ? { rhs: { kind: 'number' as const, value: rhs['value'] } }
          : rhs['kind'] === 'cell' && ref
            ? { rhs: { kind: 'cell' as const, ref } }
            : {}),
      };
    }),
  };
}

export function pivotStateOf(raw: unknown): PivotState | null {
  const p = record(raw);
  const range = rangeOf(p['sourceRange']);
  if (!range) return null;
  return {
    range,
    rows: numbers(p['rows']),
    columns: numbers(p['columns']),
    values: list(p['values']).map((v) => ({ field: Number(record(v)['field']), aggregate: String(record(v)['aggregate'] ?? 'sum') })),
  };
}

export function createPracticeHandle(session: DocumentSession, course: Course, sheetId: string, pivotBuilder: PivotBuilderRead | null): PracticeHandle {
  const model = (): WorkbookModel => session.model;
  const sheet = (): JsonRecord => model().sheetById(sheetId) ?? {};
  const sheetName = (id: string): string => String(model().sheetById(id)?.['name'] ?? '');
  const validCell = (row: number, col: number): boolean => Number.isInteger(row) && Number.isInteger(col) && row >= 0 && col >= 0;

  const bridge: PracticeBridge = {
    // Guide checks read the practice sheet whatever sheet they name.
    cell: (_name, row, col) => (validCell(row, col) ? model().getCell(sheetId, row, col) : null),
    value: (_name, row, col) => (validCell(row, col) ? session.calcEngine.evaluateCell(sheetId, row, col) : null),
    selection() {
      const s = session.selection;
      return { range: s.range, activeCell: s.active, sheetName: sheetName(s.sheetId) };
    },
    get activeSheetName() {
      return sheetName(model().activeSheetId);
    },
    sheetNames: () => model().sheetIds().map(sheetName),
    charts: () =>
      list(sheet()['charts']).map((c) => ({ id: String(record(c)['id'] ?? ''), type: String(record(c)['type'] ?? ''), title: titleText(record(c)['title']) })),
    tables: () => list(sheet()['tables']).map((t) => ({ id: String(record(t)['id'] ?? ''), name: String(record(t)['name'] ?? '') })),
    namedRanges: () => model().namedRanges.map((entry) => String(entry['name'] ?? '')),
    rules(kind): RuleRecord[] {
      const rules = list(sheet()[kind === 'conditional' ? 'conditionalFormats' : 'dataValidations']);
      const out: RuleRecord[] = [];
      for (const raw of rules) {
        const rule = record(raw);
        const range = rangeOf(rule['range']);
        if (range) out.push({ ...rule, range, bold: record(rule['style'])['bold'] === true });
      }
      return out;
    },
    filter(): FilterRecord | null {
      const auto = record(sheet()['autoFilter']);
      const range = rangeOf(auto['range']);
      if (!range) return null;
      const criteria = record(auto['criteria']);
      const columns = Object.keys(criteria)
        .filter((key) => criteria[key] !== null && criteria[key] !== undefined)
        .map(Number)
        .filter(Number.isInteger)
        .sort((a, b) => a - b);
      return { range, hiddenRows: [...new Set(numbers(sheet()['filteredRows']))].sort((a, b) => a - b), columns };
    },
    scenarios(): ScenarioRecord[] {
      return list(sheet()['scenarios']).map((raw) => {
        const s = record(raw);
        const inputs = list(s['inputs']).flatMap((input) => {
          const ref = cellRef(record(input)['ref']);
          return ref ? [{ ...ref, value: record(input)['value'] }] : [];
        });
        return { name: String(s['name'] ?? ''), inputs };
      });
    },
    solverModel: () => solverRecordOf(sheet()['solverModel']),
    practiceCharts(): ChartRecord[] {
      return list(sheet()['charts']).flatMap((raw) => {
        const c = record(raw);
        const source = typeof c['sourceSheetId'] === 'string' && c['sourceSheetId'] !== '' ? c['sourceSheetId'] : sheetId;
        if (source !== sheetId) return [];
        const title = titleText(c['title']);
        return [
          {
            type: String(c['type'] ?? c['chartType'] ?? ''),
            range: rangeOf(c['sourceRange']),
            firstRowHeaders: c['firstRowHeaders'] === true,
            firstColLabels: c['firstColLabels'] === true,
            dataOrientation: String(c['dataOrientation'] ?? 'columns'),
            showTitle: c['showTitle'] !== false,
            title,
          },
        ];
      });
    },
    pivotBuilder(): PivotState | null {
      const state = pivotBuilder?.() ?? null;
      if (!state || state.sourceSheetId !== sheetId) return null;
      return pivotStateOf(state);
    },
    pivots(expectedRows, expectedCols): PivotRecord[] {
      const out: PivotRecord[] = [];
      for (const id of model().sheetIds()) {
        const host = model().sheetById(id) ?? {};
        for (const raw of list(host['pivots'])) {
          const p = record(raw);
          if (p['sourceSheetId'] !== sheetId) continue;
          const state = pivotStateOf(p);
          const output = rangeOf(p['outputRange']);
          if (!state || !output) continue;
          const sized = output.maxRow - output.minRow + 1 === expectedRows && output.maxCol - output.minCol + 1 === expectedCols;
          let values: unknown[][] | null = null;
          if (sized) {
            values = [];
            for (let r = output.minRow; r <= output.maxRow; r++) {
              const line: unknown[] = [];
              for (let c = output.minCol; c <= output.maxCol; c++) line.push(model().getCell(id, r, c)?.v ?? null);
              values.push(line);
            }
          }
          out.push({
            ...state,
            onNewSheet: id !== sheetId && host['hidden'] !== true,
            grandTotals: p['showGrandTotals'] !== false,
            filtered: list(p['filters']).length > 0,
            output: values,
          });
        }
      }
      return out;
    },
  };

  const handle: PracticeHandle = {
    sheetId,
    isCurrent: () => model().sheetIds().includes(sheetId),
    onSheet: () => model().activeSheetId === sheetId,
    select(ref) {
      const [a, b] = ref.split(':');
      const first = parseA1(a);
      const last = parseA1(b ?? a) ?? first;
      if (!first || !last) return;
      const base: Selection = cellSelection(sheetId, first.row, first.col);
      session.select({
        ...base,
        range: { minRow: Math.min(first.row, last.row), maxRow: Math.max(first.row, last.row), minCol: Math.min(first.col, last.col), maxCol: Math.max(first.col, last.col) },
      });
    },
    bridge,
  };
  if (course.id !== 'authorship') return handle;

  // The signed-file practice: a save of a signed file, a reopen of that same file, then its
  // evidence viewed; an edit after the reopen undoes the reopen and review stages.
  let saved: FileInfo | null = null;
  let reopened = false;
  let reviewed = false;
  const clean = (): boolean => !session.isDirty();
  return {
    ...handle,
    recordFile(stage, info) {
      if (stage === 'saved') {
        if (!info.signed) return;
        saved = info;
        reopened = false;
        reviewed = false;
      } else if (stage === 'reopened') {
        reopened = saved !== null && info.projectId === saved.projectId && info.contentSha256 === saved.contentSha256;
        reviewed = false;
      } else if (stage === 'reviewed') {
        if (reopened && info.signed && info.dirty !== true && saved !== null && info.projectId === saved.projectId) reviewed = true;
      }
    },
    fileProgress(stage) {
      if (stage === 'saved') return saved !== null;
      if (stage === 'reopened') return reopened && clean();
      return reopened && reviewed && clean();
    },
  };
}
