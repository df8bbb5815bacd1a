// Insert Sparklines and Sparkline settings: data and location ranges, type, points, axis,
// empty cells, vertical scale and colours, checked before one history entry.
import { CELL_FLAG, CELL_KIND, type ViewportService } from '../../../engine/viewport';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { parseNameBox } from '../../view/name-box';
import type { SheetsApp } from '../feature';
import { rangeText } from './chart-dialog';
import { MAX_SPARKLINES } from './chart-commands';
import { selectOf, type Choice } from './form-controls';

type SparkType = 'line' | 'column' | 'winLoss';

export function clearSelectedSparklines(app: SheetsApp): void {
  const { selection } = app.session;
  app.dispatch({ type: 'clearSparklines', sheet: selection.sheetId, range: { ...selection.range } });
}

// The default location: the column right of the source, one cell per source row for a source of
// several columns, else one cell.
export function defaultLocation(source: RangeRecord): RangeRecord {
  const col = source.maxCol + 1;
  const oneRow = source.minRow === source.maxRow;
  const oneCol = source.minCol === source.maxCol;
  if (oneRow || oneCol) return { minRow: source.minRow, maxRow: source.minRow, minCol: col, maxCol: col };
  return { minRow: source.minRow, maxRow: source.maxRow, minCol: col, maxCol: col };
}

// One item per location cell: by source rows or source columns, or the whole line for one cell.
export function sparklineItems(source: RangeRecord, location: RangeRecord, sheet: string): JsonRecord[] | null {
  const locRows = location.maxRow - location.minRow + 1;
  const locCols = location.maxCol - location.minCol + 1;
  if (locRows > 1 && locCols > 1) return null;
  const cells: { row: number; col: number }[] = [];
  for (let r = location.minRow; r <= location.maxRow; r++) for (let c = location.minCol; c <= location.maxCol; c++) cells.push({ row: r, col: c });
  if (cells.length > MAX_SPARKLINES) return null;
  const rows = source.maxRow - source.minRow + 1;
  const cols = source.maxCol - source.minCol + 1;
  const item = (cell: { row: number; col: number }, range: RangeRecord): JsonRecord => ({ location: cell, sourceSheetId: sheet, sourceRange: range as unknown as JsonRecord });
  if (cells.length === 1 && (rows === 1 || cols === 1)) return [item(cells[0] as { row: number; col: number }, source)];
  if (cells.length === rows) return cells.map((cell, i) => item(cell, { minRow: source.minRow + i, maxRow: source.minRow + i, minCol: source.minCol, maxCol: source.maxCol }));
  if (cells.length === cols) return cells.map((cell, i) => item(cell, { minRow: source.minRow, maxRow: source.maxRow, minCol: source.minCol + i, maxCol: source.minCol + i }));
  return null;
}

function overlaps(a: RangeRecord, b: RangeRecord): boolean {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

// Every location must be free: no content, no spilled value, no merge, not in the source, no
// other sparkline (the model checks that last one too). One viewport read over the locations.
function locationsTaken(app: SheetsApp, sheet: string, location: RangeRecord, source: RangeRecord, exceptGroup: string | null): boolean {
  if (overlaps(location, source)) return true;
  const service = Reflect.get(app.win, 'TavroViewport') as ViewportService | undefined;
  if (service) {
    const viewport = new service.Viewport(app.session.calcEngine);
    try {
      const read = viewport.read(sheet, location);
      if (!read) return true;
      for (let i = 0; i < read.kinds.length; i++) {
        const flags = read.flags[i] ?? 0;
        if (read.kinds[i] !== CELL_KIND.BLANK || flags & (CELL_FLAG.FORMULA | CELL_FLAG.SPILL_MEMBER | CELL_FLAG.MERGE_ANCHOR | CELL_FLAG.MERGE_COVERED)) return true;
      }
    } finally {
      viewport.dispose();
    }
  }
  const groups = app.session.model.sheetById(sheet)?.['sparklines'];
  for (const g of Array.isArray(groups) ? (groups as JsonRecord[]) : []) {
    if (g['id'] === exceptGroup) continue;
    for (const item of Array.isArray(g['items']) ? (g['items'] as JsonRecord[]) : []) {
      const loc = item['location'] as { row: number; col: number } | undefined;
      if (loc && loc.row >= location.minRow && loc.row <= location.maxRow && loc.col >= location.minCol && loc.col <= location.maxCol) return true;
    }
  }
  return false;
}

export function openSparklineDialog(app: SheetsApp, type: SparkType | null, groupId: string | null): void {
  const doc = app.doc;
  const sheet = app.session.selection.sheetId;
  const active = app.session.selection.active;
  let group: JsonRecord | null = null;
  if (type === null || groupId) {
    const at = groupId ? { group: app.session.model.sparklineGroupById(sheet, groupId) } : app.session.model.sparklineAt(sheet, active.row, active.col);
    group = at?.group ?? null;
    if (!group) {
      app.toast(t('sparklines.selectCell', 'Select a cell that contains a sparkline.'), 'error');
      return;
    }
  }
  const source: RangeRecord = group ? ((group['items'] as JsonRecord[])[0]?.['sourceRange'] as unknown as RangeRecord) : { ...app.session.selection.range };
  const fields = new Map<string, HTMLInputElement | HTMLSelectElement>();
  const grid = doc.createElement('div');
  grid.className = 'chart-dialog-grid';
  const add = (id: string, label: string, control: HTMLInputElement | HTMLSelectElement): void => {
    const w = doc.createElement('label');
    const check = control instanceof HTMLInputElement && control.type === 'checkbox';
    w.className = check ? 'chart-field check' : 'chart-field';
    control.id = id;
    const text = doc.createElement('span');
    text.textContent = label;
    if (check) w.append(control, text);
    else w.append(text, control);
    fields.set(id, control);
    grid.append(w);
  };
  const input = (id: string, label: string, kind: string, value: string | boolean): void => {
    const i = doc.createElement('input');
    i.type = kind;
    if (kind === 'checkbox') i.checked = value === true;
    else i.value = String(value);
    add(id, label, i);
  };
  const select = (id: string, label: string, options: Choice[], value: string): void => add(id, label, selectOf(doc, options, value));
  const g = group ?? {};
  if (!group) {
    input('sparkData', t('sparklines.dataRange', 'Data range'), 'text', rangeText(source));
    input('sparkLocation', t('sparklines.location', 'Location range'), 'text', rangeText(defaultLocation(source)));
  }
  select(
    'sparkType',
    t('sparklines.typeLabel', 'Type'),
    [
      ['line', t('sparklines.type.line', 'Line')],
      ['column', t('sparklines.type.column', 'Column')],
      ['winLoss', t('sparklines.type.winLoss', 'Win/Loss')],
    ],
    String(g['type'] ?? type ?? 'line'),
  );
  for (const [key, text] of [
    ['showMarkers', t('sparklines.markers', 'Markers')],
    ['showHigh', t('sparklines.high', 'High point')],
    ['showLow', t('sparklines.low', 'Low point')],
    ['showFirst', t('sparklines.first', 'First point')],
    ['showLast', t('sparklines.last', 'Last point')],
    ['showNegative', t('sparklines.negative', 'Negative points')],
    ['showAxis', t('sparklines.axis', 'Axis')],
    ['displayHidden', t('sparklines.hidden', 'Show hidden cells')],
  ] as const) {
    input(`spark-${key}`, text, 'checkbox', key === 'showNegative' ? g[key] !== false : g[key] === true);
  }
  select(
    'sparkEmpty',
    t('sparklines.empty', 'Empty cells'),
    [
      ['gap', t('sparklines.gap', 'Gaps')],
      ['zero', t('sparklines.zero', 'Zero')],
      ['connect', t('sparklines.connect', 'Connect data points')],
    ],
    String(g['emptyCells'] ?? 'gap'),
  );
  const axisOptions: Choice[] = [
    ['individual', t('sparklines.individual', 'Automatic per sparkline')],
    ['group', t('sparklines.group', 'Same for group')],
    ['custom', t('sparklines.custom', 'Custom value')],
  ];
  select('sparkMinType', t('sparklines.minimum', 'Vertical minimum'), axisOptions, String(g['minAxisType'] ?? 'individual'));
  input('sparkMin', t('sparklines.customMin', 'Custom minimum'), 'text', typeof g['manualMin'] === 'number' ? String(g['manualMin']) : '');
  select('sparkMaxType', t('sparklines.maximum', 'Vertical maximum'), axisOptions, String(g['maxAxisType'] ?? 'individual'));
  input('sparkMax', t('sparklines.customMax', 'Custom maximum'), 'text', typeof g['manualMax'] === 'number' ? String(g['manualMax']) : '');
  input('sparkWeight', t('sparklines.weight', 'Line weight'), 'number', String(g['lineWeight'] ?? 1.5));
  input('sparkColor', t('sparklines.color', 'Series color'), 'color', String(g['seriesColor'] ?? '#13875a'));
  input('sparkNegativeColor', t('sparklines.negativeColor', 'Negative color'), 'color', String(g['negativeColor'] ?? '#d64b45'));
  const error = doc.createElement('div');
  error.className = 'chart-error';
  error.setAttribute('role', 'alert');
  const value = (id: string): string => fields.get(id)?.value ?? '';
  const checked = (id: string): boolean => (fields.get(id) as HTMLInputElement | undefined)?.checked === true;
  const apply = (): boolean => {
    error.textContent = '';
    const fail = (text: string): false => {
      error.textContent = text;
      return false;
    };
    const settings: JsonRecord = {
      type: value('sparkType'),
      showMarkers: checked('spark-showMarkers'),
      showHigh: checked('spark-showHigh'),
      showLow: checked('spark-showLow'),
      showFirst: checked('spark-showFirst'),
      showLast: checked('spark-showLast'),
      showNegative: checked('spark-showNegative'),
      showAxis: checked('spark-showAxis'),
      displayHidden: checked('spark-displayHidden'),
      emptyCells: value('sparkEmpty'),
      minAxisType: value('sparkMinType'),
      maxAxisType: value('sparkMaxType'),
      manualMin: null,
      manualMax: null,
      lineWeight: Math.min(6, Math.max(0.5, Number(value('sparkWeight')) || 1.5)),
      seriesColor: value('sparkColor'),
      negativeColor: value('sparkNegativeColor'),
    };
    const minCustom = settings['minAxisType'] === 'custom';
    const maxCustom = settings['maxAxisType'] === 'custom';
    if (minCustom || maxCustom) {
      const lo = minCustom ? Number(value('sparkMin').trim() === '' ? NaN : value('sparkMin')) : -Infinity;
      const hi = maxCustom ? Number(value('sparkMax').trim() === '' ? NaN : value('sparkMax')) : Infinity;
      if (Number.isNaN(lo) || Number.isNaN(hi) || !(lo < hi)) {
        return fail(t('sparklines.badBounds', 'Custom vertical minimum and maximum must be valid numbers, and minimum must be lower than maximum.'));
      }
      if (minCustom) settings['manualMin'] = lo;
      if (maxCustom) settings['manualMax'] = hi;
    }
    if (group) {
      return app.dispatch({ type: 'updateSparklines', sheet, id: String(group['id']), patch: settings }).ok;
    }
    const data = parseNameBox(value('sparkData').replace(/^.*!/, ''))?.range;
    const location = parseNameBox(value('sparkLocation').replace(/^.*!/, ''))?.range;
    const items = data && location ? sparklineItems(data, location, sheet) : null;
    if (!data || !location || !items) return fail(t('sparklines.incompatible', 'Data and location ranges are not compatible.'));
    if (locationsTaken(app, sheet, location, data, null)) return fail(t('sparklines.taken', 'A destination cell already contains data or another sparkline.'));
    return app.dispatch({ type: 'insertSparklines', sheet, group: { ...settings, items } }).ok;
  };
  const dialog = createDialog({
    document: doc,
    title: group ? t('sparklines.settings', 'Sparkline settings') : t('sparklines.insert', 'Insert Sparklines'),
    cardClass: 'chart-dialog sparkline-dialog',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('charts.apply', 'Apply'), close: t('dialog.close', 'Close') },
    onApply: () => apply(),
    onClose: () => app.grid?.focus(),
  });
  dialog.body.append(grid, error);
}
