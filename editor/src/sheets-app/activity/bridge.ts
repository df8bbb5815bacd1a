// The bridge activities and studies use to reach the workbook. It exists only when the page was
// started for activities; while it exists every history entry raises "tavro:activity-mutation".
import type { CalcValue } from '../../engine/calculation-engine';
import type { CellRecord, JsonRecord, RangeRecord } from '../../engine/workbook-model';
import type { HistoryEntry } from '../history/entry';
import type { DocumentFlows } from '../session/document-flows';
import type { DocumentSession } from '../session/session';
import { cellSelection } from '../view/selection';

export const BRIDGE_READY_EVENT = 'tavro:activity-bridge-ready';
export const MUTATION_EVENT = 'tavro:activity-mutation';

export interface ActivityBridge {
  version: string;
  coreVersion: string;
  readonly workbook: JsonRecord;
  readonly workbookJSON: string;
  loadWorkbook(data: unknown): boolean;
  readonly activeSheetName: string;
  activateSheet(name: string): boolean;
  cell(sheetName: string | null, row: number, col: number): CellRecord | null;
  value(sheetName: string | null, row: number, col: number): CalcValue;
  selection(): { range: RangeRecord; activeCell: { row: number; col: number }; sheetName: string };
  selectCell(sheetName: string | null, row: number, col: number): boolean;
  clearWorkbook(): boolean;
  // Narrow reads for workbook-level conditions, so a check never copies the whole workbook.
  sheetNames(): string[];
  charts(sheetName: string | null): { id: string; type: string; title: string }[];
  tables(sheetName: string | null): { id: string; name: string }[];
  namedRanges(): string[];
}

export function activitiesRequested(query: URLSearchParams, doc: Document): boolean {
  return (
    doc.querySelector('[data-tavro-command="activity-author"]') !== null ||
    query.get('activity') === '1' ||
    // The bridge alone, for embedding pages and tests that drive the editor without an activity.
    query.get('activityBridge') === '1' ||
    query.has('activityConfig') ||
    query.get('activityAuthor') === '1' ||
    query.get('activityDraft') === '1' ||
    Reflect.get(doc.defaultView ?? {}, '__TAVRO_ACTIVITY_TEST__') === true ||
    Reflect.get(doc.defaultView ?? {}, '__TAVRO_ACTIVITY_DRAFT_TEST__') === true
  );
}

function sheetIdByName(session: DocumentSession, name: string | null): string | null {
  const model = session.model;
  if (name === null || name === undefined || name === '') return null;
  const wanted = String(name).toLowerCase();
  return model.sheetIds().find((id) => String(model.sheetById(id)?.['name'] ?? '').toLowerCase() === wanted) ?? null;
}

function sheetName(session: DocumentSession, id: string): string {
  return String(session.model.sheetById(id)?.['name'] ?? '');
}

function validCell(row: number, col: number): boolean {
  return Number.isInteger(row) && Number.isInteger(col) && row >= 0 && col >= 0;
}

export function createActivityBridge(session: DocumentSession, flows: DocumentFlows, version: string): ActivityBridge {
  // An unknown sheet means the active one.
  const sheetFor = (name: string | null): string => sheetIdByName(session, name) ?? session.model.activeSheetId;
  // Charts and tables: an empty name means the active sheet, an unknown name finds nothing.
  const sheetForFeatures = (name: string | null): string | null =>
    name === null || name === undefined || String(name).trim() === '' ? session.model.activeSheetId : sheetIdByName(session, name);
  return {
    version,
    coreVersion: version,
    get workbook() {
      return session.model.toJSON();
    },
    get workbookJSON() {
      return session.model.serialize(false);
    },
    // Strictly true or false: a caller must never read a pending or failed load as success.
    loadWorkbook: (data) => flows.loadWorkbookData(data, '') === true,
    get activeSheetName() {
      return sheetName(session, session.model.activeSheetId);
    },
    activateSheet(name) {
      const id = sheetIdByName(session, name);
      if (!id) return false;
      session.select(cellSelection(id));
      return true;
    },
    cell: (name, row, col) => (validCell(row, col) ? session.model.getCell(sheetFor(name), row, col) : null),
    value: (name, row, col) => (validCell(row, col) ? session.calcEngine.evaluateCell(sheetFor(name), row, col) : null),
    selection() {
      const selection = session.selection;
      return { range: selection.range, activeCell: selection.active, sheetName: sheetName(session, selection.sheetId) };
    },
    selectCell(name, row, col) {
      if (!validCell(row, col)) return false;
      session.select(cellSelection(sheetFor(name), row, col));
      return true;
    },
    sheetNames: () => session.model.sheetIds().map((id) => sheetName(session, id)),
    charts(name) {
      const list = session.model.sheetById(sheetForFeatures(name) ?? '')?.['charts'];
      return (Array.isArray(list) ? list : []).map((chart) => {
        const c = (chart ?? {}) as JsonRecord;
        const title = c['title'];
        return {
          id: String(c['id'] ?? ''),
          type: String(c['type'] ?? c['chartType'] ?? ''),
          title: typeof title === 'string' ? title : typeof title === 'object' && title !== null ? String((title as JsonRecord)['text'] ?? '') : '',
        };
      });
    },
    tables(name) {
      const list = session.model.sheetById(sheetForFeatures(name) ?? '')?.['tables'];
      return (Array.isArray(list) ? list : []).map((table) => ({ id: String((table as JsonRecord)?.['id'] ?? ''), name: String((table as JsonRecord)?.['name'] ?? '') }));
    },
    namedRanges: () => session.model.namedRanges.map((entry) => String(entry['name'] ?? '')),
    clearWorkbook() {
      try {
        session.load(undefined, '');
      } catch {
        return false;
      }
      flows.syncDirty();
      return true;
    },
  };
}

export function mutationDetail(session: DocumentSession, entry: HistoryEntry): Record<string, unknown> {
  const selection = session.selection;
  const raw = session.model.getCell(selection.sheetId, selection.active.row, selection.active.col);
  const text = typeof raw?.f === 'string' ? raw.f : raw?.v === undefined || raw.v === null ? '' : String(raw.v);
  return {
    label: entry.label || entry.kind || 'change',
    time: Date.now(),
    sheetName: sheetName(session, selection.sheetId),
    activeCell: { ...selection.active },
    range: { ...selection.range },
    entryKind: text.startsWith('=') ? 'formula' : text.trim() !== '' ? 'value' : 'blank',
    // Every rectangle the change wrote: a paste or a fill reaches past the active cell.
    everything: entry.changes?.all === true,
    changes: (entry.changes?.cells ?? []).slice(0, 1000).map((change) => ({ sheetName: sheetName(session, change.sheet), range: { ...change.range } })),
  };
}
