// Rows, columns and cells: hiding and showing lines, outline groups, merging, borders.
import { MAX_COLS, MAX_ROWS, type JsonRecord, type RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { rangeArea, rangeInSheet } from '../../session/limits';
import { rangesMeet } from '../../view/selection';
import { sheetAreas } from '../menus/sheet-areas';
import { borderPatches, type BorderEdges } from './borders';

export interface HideLinesCommand {
  type: 'setLinesHidden';
  sheet: string;
  axis: 'row' | 'col';
  start: number;
  end: number;
  hidden: boolean;
  // "Show rows" from the header menu, "Unhide rows" from the ribbon.
  label?: string;
}

export interface UnhideAllCommand {
  type: 'unhideAllLines';
  sheet: string;
  axis: 'row' | 'col';
}

export interface OutlineCommand {
  type: 'outlineGroup';
  sheet: string;
  axis: 'row' | 'col';
  start: number;
  end: number;
  group: boolean;
}

export interface CollapseCommand {
  type: 'collapseGroup';
  sheet: string;
  axis: 'row' | 'col';
  groupId: string;
  collapsed: boolean;
}

export interface MergeCommand {
  type: 'mergeCells' | 'unmergeCells';
  sheet: string;
  range: RangeRecord;
}

export interface BordersCommand {
  type: 'setBorders';
  sheet: string;
  ranges: RangeRecord[];
  edges: BorderEdges;
  label: 'Borders' | 'More Borders';
}

export type LineToolsCommand = HideLinesCommand | UnhideAllCommand | OutlineCommand | CollapseCommand | MergeCommand | BordersCommand;

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });
const MAX_STYLED = 100000;
const MAX_GROUP_LINES = 100000;

function axisWord(axis: 'row' | 'col'): string {
  return axis === 'row' ? 'rows' : 'columns';
}

function linesValid(axis: 'row' | 'col', start: number, end: number): boolean {
  const limit = axis === 'row' ? MAX_ROWS : MAX_COLS;
  return Number.isInteger(start) && Number.isInteger(end) && start >= 0 && start <= end && end < limit;
}

export const setLinesHidden: CommandHandler<HideLinesCommand> = {
  kind: 'dimensions',
  label: (c) => c.label ?? `${c.hidden ? 'Hide' : 'Unhide'} ${axisWord(c.axis)}`,
  protectedBy: (c) => ({ sheetId: c.sheet, action: c.axis === 'row' ? 'formatRows' : 'formatColumns' }),
  check: (_x, c) => (linesValid(c.axis, c.start, c.end) ? null : t('limits.outside', 'The range lies outside the sheet.')),
  run({ model }, c) {
    const done = c.axis === 'row' ? model.setRowsHidden(c.sheet, c.start, c.end, c.hidden) : model.setColsHidden(c.sheet, c.start, c.end, c.hidden);
    return done ? { ok: true } : failed();
  },
};

export const unhideAllLines: CommandHandler<UnhideAllCommand> = {
  kind: 'dimensions',
  label: (c) => `Unhide ${axisWord(c.axis)}`,
  protectedBy: (c) => ({ sheetId: c.sheet, action: c.axis === 'row' ? 'formatRows' : 'formatColumns' }),
  run({ model }, c) {
    const done = c.axis === 'row' ? model.unhideAllRows(c.sheet) : model.unhideAllCols(c.sheet);
    return done ? { ok: true } : failed();
  },
};

export const outlineGroup: CommandHandler<OutlineCommand> = {
  kind: 'dimensions',
  label: (c) => (c.group ? 'Group' : 'Ungroup'),
  protectedBy: (c) => ({ sheetId: c.sheet, action: c.axis === 'row' ? 'formatRows' : 'formatColumns' }),
  check(_x, c) {
    if (!linesValid(c.axis, c.start, c.end)) return t('limits.outside', 'The range lies outside the sheet.');
    if (!c.group) return null;
    if (c.end === c.start) return t('lines.groupTwo', 'Select at least two rows or columns.');
    if (c.end - c.start + 1 > MAX_GROUP_LINES) return t('lines.groupLimit', 'Grouping is limited to 100,000 rows per operation.');
    return null;
  },
  run({ model }, c) {
    if (c.group) return model.groupRange(c.sheet, c.axis, c.start, c.end) ? { ok: true } : failed();
    return model.ungroupRange(c.sheet, c.axis, c.start, c.end) ? { ok: true } : failed();
  },
};

export const mergeCells: CommandHandler<MergeCommand> = {
  kind: 'range',
  label: (c) => (c.type === 'mergeCells' ? 'Merge cells' : 'Unmerge cells'),
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'formatCells' }),
  check({ model }, c) {
    if (!rangeInSheet(c.range)) return t('limits.outside', 'The range lies outside the sheet.');
    if (c.type === 'unmergeCells') return null;
    const sheet = model.sheetById(c.sheet);
    const r = c.range;
    for (const m of sheetAreas(sheet, 'merges', null)) {
      const inside = m.minRow >= r.minRow && m.maxRow <= r.maxRow && m.minCol >= r.minCol && m.maxCol <= r.maxCol;
      if (rangesMeet(m, r) && !inside) return t('merge.partial', 'Paste intersects a merged cell.');
    }
    // Its own message: the generic merge text speaks of pasting.
    if (sheetAreas(sheet, 'tables', 'range').some((x) => rangesMeet(x, r))) return t('merge.table', 'Cells inside a table cannot be merged. Convert the table to a range first.');
    if (sheetAreas(sheet, 'pivots', 'outputRange').some((x) => rangesMeet(x, r))) return t('merge.pivot', 'Cells of a Pivot Table cannot be merged.');
    return null;
  },
  run({ model }, c) {
    if (c.type === 'unmergeCells') {
      const sheet = model.sheetById(c.sheet);
      const meeting = sheetAreas(sheet, 'merges', null).filter((m) => rangesMeet(m, c.range));
      if (meeting.length === 0) return failed();
      for (const m of meeting) model.unmergeRange(c.sheet, m);
      return { ok: true };
    }
    // Only the top-left cell keeps its content.
    const r = c.range;
    if (r.maxRow > r.minRow || r.maxCol > r.minCol) {
      if (r.maxCol > r.minCol) model.clearRange(c.sheet, { ...r, maxRow: r.minRow, minCol: r.minCol + 1 });
      if (r.maxRow > r.minRow) model.clearRange(c.sheet, { ...r, minRow: r.minRow + 1 });
    }
    for (const m of sheetAreas(model.sheetById(c.sheet), 'merges', null)) if (rangesMeet(m, r)) model.unmergeRange(c.sheet, m);
    return model.mergeRange(c.sheet, r) ? { ok: true } : failed();
  },
};

export const setBorders: CommandHandler<BordersCommand> = {
  kind: 'range',
  label: (c) => c.label,
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'formatCells' }),
  check(_x, c) {
    if (c.ranges.length === 0 || !c.ranges.every(rangeInSheet)) return t('limits.outside', 'The range lies outside the sheet.');
    if (c.ranges.reduce((sum, r) => sum + rangeArea(r), 0) > MAX_STYLED) return t('borders.tooMany', 'Too many selected cells (maximum 100,000).');
    return null;
  },
  run({ model }, c) {
    for (const range of c.ranges) for (const { range: part, patch } of borderPatches(range, c.edges)) model.applyStyle(c.sheet, part, patch as unknown as JsonRecord);
    return { ok: true };
  },
};

export const collapseGroup: CommandHandler<CollapseCommand> = {
  kind: 'dimensions',
  label: (c) => (c.collapsed ? 'Collapse group' : 'Expand group'),
  protectedBy: (c) => ({ sheetId: c.sheet, action: c.axis === 'row' ? 'formatRows' : 'formatColumns' }),
  run: ({ model }, c) => (model.setGroupCollapsed(c.sheet, c.axis, c.groupId, c.collapsed) ? { ok: true } : failed()),
};

export const LINE_TOOL_HANDLERS = {
  collapseGroup,
  setLinesHidden,
  unhideAllLines,
  outlineGroup,
  mergeCells,
  unmergeCells: mergeCells,
  setBorders,
};
