// The PivotTable builder: a panel docked beside the grid with the source, the destination, the
// field list and the four areas (fields dragged between them or added with a chooser), and a
// live preview computed by the core over the first source rows.
import type { PivotAggregate, PivotFieldInfo, PivotLayout } from '../../../engine/commands/pivots';
import type { RangeRecord } from '../../../engine/workbook-model';
import { button, el, icon } from '../../../ui/kit/dom';
import { createSidePanel, type SidePanel } from '../../../ui/kit/side-panel';
import { t, tf } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { lastPivot, pivotRefusal } from './commands';
import { AGGREGATES, AREAS, DRAG_TYPE, dropField, moveWithin, placeField, readDrag, removeAt, setAggregate, setFilterAllowed, startingLayout, type FieldDrag, type PivotArea } from './pivot-layout-edit';
import { pivotAtOrFirst, sheetControls, sheetPivots, type PivotRecord } from './pivot-records';
import { rangeText as rangeLabel } from '../charts/chart-dialog';

export const BUILDER_OPEN_CLASS = 'pivot-builder-open';
// Values offered in a filter chip's chooser.
const FILTER_CHOICES = 200;

interface BuilderState {
  app: SheetsApp;
  panel: SidePanel;
  sourceSheet: string;
  sourceRange: RangeRecord;
  editing: { sheet: string; id: string } | null;
  fields: PivotFieldInfo[];
  dataRows: number;
  layout: PivotLayout;
  newSheet: boolean;
  choices: Map<number, { key: string; label: string }[]>;
}

let state: BuilderState | null = null;

export function builderOpen(): boolean {
  return state !== null && state.panel.open;
}

// The open builder's source and field lists, for the guides that check a learner's pivot.
export function pivotBuilderState(): { sourceSheetId: string; sourceRange: RangeRecord; rows: number[]; columns: number[]; values: { field: number; aggregate: string }[] } | null {
  if (!state || !state.panel.open) return null;
  const { sourceSheet, sourceRange, layout } = state;
  return { sourceSheetId: sourceSheet, sourceRange: { ...sourceRange }, rows: [...layout.rows], columns: [...layout.columns], values: layout.values.map((v) => ({ field: v.field, aggregate: v.aggregate })) };
}

// Draws the open panel again, in the current interface language.
export function redrawPivotBuilder(): void {
  if (!state) return;
  state.panel.setTitle(t('pivots.builder', 'PivotTable Fields'));
  render();
}

export function closePivotBuilder(): void {
  state?.panel.close('cancel');
  state = null;
}

const AREA_TEXT: Record<PivotArea, [string, string]> = {
  rows: ['pivots.rows', 'Rows'],
  columns: ['pivots.columns', 'Columns'],
  values: ['pivots.values', 'Values'],
  filters: ['pivots.filters', 'Filters'],
};
const AGGREGATE_TEXT: Record<PivotAggregate, [string, string]> = {
  sum: ['pivots.sum', 'Sum'],
  count: ['pivots.count', 'Count'],
  average: ['pivots.average', 'Average'],
  min: ['pivots.min', 'Min'],
  max: ['pivots.max', 'Max'],
};

// The range a new pivot reads: the selection; for a single selected cell the table holding it
// (headers and data, without its totals row) or else the used range around it.
function sourceFromSelection(app: SheetsApp): { sheet: string; range: RangeRecord } {
  const sel = app.session.selection;
  const r = sel.range;
  if (r.minRow === r.maxRow && r.minCol === r.maxCol) {
    const table = app.session.model.tableAt(sel.sheetId, sel.active.row, sel.active.col);
    const range = table?.['range'] as RangeRecord | undefined;
    if (range && typeof range.minRow === 'number') {
      const maxRow = table?.['showTotals'] === true && range.maxRow > range.minRow + 1 ? range.maxRow - 1 : range.maxRow;
      return { sheet: sel.sheetId, range: { ...range, maxRow } };
    }
    const used = app.session.model.usedRange(sel.sheetId);
    if (used && sel.active.row >= used.minRow && sel.active.row <= used.maxRow && sel.active.col >= used.minCol && sel.active.col <= used.maxCol) return { sheet: sel.sheetId, range: used };
  }
  return { sheet: sel.sheetId, range: { ...r } };
}

function readFields(app: SheetsApp, sheet: string, range: RangeRecord): { fields: PivotFieldInfo[]; dataRows: number } | string {
  const answer = app.session.runner.run('pivotFields', { sheet, range });
  return answer.ok ? answer.result : pivotRefusal(answer.error);
}

// Insert ▸ PivotTable: a new pivot from the selection.
export function showPivotDialog(app: SheetsApp): void {
  const { sheet, range } = sourceFromSelection(app);
  const used = app.session.model.usedRange(sheet);
  // Whole columns or rows read only as far as the sheet holds anything.
  const clipped = used ? { ...range, maxRow: Math.min(range.maxRow, used.maxRow), maxCol: Math.min(range.maxCol, used.maxCol) } : range;
  const read = readFields(app, sheet, clipped);
  if (typeof read === 'string') {
    app.toast(read, 'error');
    return;
  }
  open(app, { sourceSheet: sheet, sourceRange: clipped, editing: null, ...read, layout: startingLayout(read.fields.map((f) => f.numeric), read.fields.map((f) => f.date)), newSheet: true });
}

// PivotTable Fields: edits the pivot at the active cell, or the sheet's first.
export function showPivotFields(app: SheetsApp): void {
  const sel = app.session.selection;
  const pivot = pivotAtOrFirst(app.session.model, sel.sheetId, sel.active.row, sel.active.col);
  if (!pivot) {
    app.toast(t('pivots.selectFirst', 'Create or select a Pivot Table first.'), 'error');
    return;
  }
  editPivot(app, sel.sheetId, pivot);
}

export function editPivot(app: SheetsApp, sheet: string, pivot: PivotRecord): void {
  const read = readFields(app, pivot.sourceSheetId, pivot.sourceRange);
  if (typeof read === 'string') {
    app.toast(read, 'error');
    return;
  }
  // Filters that slicers and timelines set belong to them, not to the Filters area.
  const driven = new Set(sheetControls(app.session.model, sheet).filter((c) => c.pivotIds.includes(pivot.id)).map((c) => c.field));
  const layout = { ...pivot.layout, filters: pivot.layout.filters.filter((f) => !driven.has(f.field)) };
  open(app, { sourceSheet: pivot.sourceSheetId, sourceRange: pivot.sourceRange, editing: { sheet, id: pivot.id }, ...read, layout, newSheet: false });
}

function open(app: SheetsApp, init: Omit<BuilderState, 'app' | 'panel' | 'choices'>): void {
  state?.panel.close('cancel');
  const doc = app.doc;
  const panel = createSidePanel({
    document: doc,
    title: t('pivots.builder', 'PivotTable Fields'),
    panelClass: 'pivot-builder',
    showFooter: false,
    width: 340,
    labels: { close: t('dialog.close', 'Close') },
    onClose: () => {
      stopWatching();
      doc.body.classList.remove(BUILDER_OPEN_CLASS);
      if (state?.panel === panel) state = null;
      app.grid?.schedule();
    },
  });
  // An undo or a reload that takes the edited pivot away closes the panel.
  const stopWatching = (): void => {
    offChanged();
    offLoaded();
  };
  const gone = (): void => {
    const editing = state?.panel === panel ? state.editing : null;
    if (editing && !app.session.model.pivotById(editing.sheet, editing.id)) panel.close('cancel');
  };
  const offChanged = app.session.events.on('changed', gone);
  const offLoaded = app.session.events.on('loaded', () => panel.close('cancel'));
  doc.body.classList.add(BUILDER_OPEN_CLASS);
  state = { app, panel, choices: new Map(), ...init };
  render();
  app.grid?.schedule();
  tellGuides(app);
}

// A guide watching the builder checks it again at once.
function tellGuides(app: SheetsApp): void {
  const help = Reflect.get(app.win, 'TavroSheetsHelp') as { updateLive?: () => void } | undefined;
  help?.updateLive?.();
}

function fieldName(s: BuilderState, field: number): string {
  return s.fields[field]?.name ?? '';
}

function update(layout: PivotLayout): void {
  if (!state) return;
  state.layout = layout;
  render();
  tellGuides(state.app);
}

function iconButton(doc: Document, name: string, label: string, run: () => void): HTMLButtonElement {
  const b = button(doc, '', 'tavro-ui-icon-button pivot-chip-button', { 'aria-label': label, title: label });
  const drawing = icon(name);
  if (drawing) b.append(drawing);
  else b.textContent = label.slice(0, 1);
  b.addEventListener('click', run);
  return b;
}

function select(doc: Document, label: string, options: [string, string][], value: string, onChange: (v: string) => void): HTMLSelectElement {
  const s = el(doc, 'select', { className: 'tavro-ui-select pivot-select', attrs: { 'aria-label': label } });
  for (const [v, text] of options) s.append(el(doc, 'option', { text, attrs: { value: v } }));
  s.value = value;
  s.addEventListener('change', () => onChange(s.value));
  return s;
}

function filterChoices(s: BuilderState, field: number): { key: string; label: string }[] {
  const known = s.choices.get(field);
  if (known) return known;
  const answer = s.app.session.runner.run('pivotItems', { sheet: s.sourceSheet, pivot: '', sourceRange: s.sourceRange, field, search: '', offset: 0, limit: FILTER_CHOICES });
  const items = answer.ok ? answer.result.items : [];
  s.choices.set(field, items);
  return items;
}

function wireDrop(s: BuilderState, zone: HTMLElement, area: PivotArea, index: number): void {
  zone.addEventListener('dragover', (event) => {
    if (!event.dataTransfer?.types.includes(DRAG_TYPE)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'move';
    zone.classList.add('drop-target');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('drop-target'));
  zone.addEventListener('drop', (event) => {
    zone.classList.remove('drop-target');
    const drag = readDrag(event.dataTransfer?.getData(DRAG_TYPE) ?? '', s.fields.length);
    if (!drag) return;
    event.preventDefault();
    event.stopPropagation();
    update(dropField(s.layout, drag, area, index, s.fields[drag.field]?.numeric ?? false));
  });
}

function draggable(node: HTMLElement, drag: FieldDrag): void {
  node.draggable = true;
  node.addEventListener('dragstart', (event) => {
    event.dataTransfer?.setData(DRAG_TYPE, JSON.stringify(drag));
    if (event.dataTransfer) event.dataTransfer.effectAllowed = 'move';
  });
}

function chip(s: BuilderState, area: PivotArea, index: number, field: number, count: number): HTMLElement {
  const doc = s.app.doc;
  const name = fieldName(s, field);
  const node = el(doc, 'div', { className: 'pivot-chip', attrs: { 'data-area': area, 'data-field': field } });
  node.append(el(doc, 'span', { className: 'pivot-chip-name', text: name }));
  const aggregate = area === 'values' ? s.layout.values[index]?.aggregate : undefined;
  if (area === 'values' && aggregate) {
    node.append(select(doc, t('pivots.values', 'Values'), AGGREGATES.map((a) => [a, t(...AGGREGATE_TEXT[a])]), aggregate, (v) => update(setAggregate(s.layout, index, v as PivotAggregate))));
  }
  if (area === 'filters') {
    const filter = s.layout.filters[index];
    const options: [string, string][] = [['', t('pivots.all', 'All')], ...filterChoices(s, field).map((c): [string, string] => [c.key, c.label])];
    const current = filter && filter.allowed.length === 1 ? (filter.allowed[0] ?? '') : '';
    node.append(select(doc, name, options, current, (v) => update(setFilterAllowed(s.layout, index, v ? [v] : []))));
  }
  node.append(
    iconButton(doc, 'chevron-up', t('pivots.moveUp', 'Move up'), () => update(moveWithin(s.layout, area, index, -1))),
    iconButton(doc, 'chevron-down', t('pivots.moveDown', 'Move down'), () => update(moveWithin(s.layout, area, index, 1))),
    iconButton(doc, 'x', t('pivots.remove', 'Remove'), () => update(removeAt(s.layout, area, index))),
  );
  node.querySelectorAll('button')[0]?.toggleAttribute('disabled', index === 0);
  node.querySelectorAll('button')[1]?.toggleAttribute('disabled', index === count - 1);
  draggable(node, { kind: 'tavro-pivot-field', field, from: area, index, aggregate });
  wireDrop(s, node, area, index);
  return node;
}

function areaFields(layout: PivotLayout, area: PivotArea): number[] {
  if (area === 'values') return layout.values.map((v) => v.field);
  if (area === 'filters') return layout.filters.map((f) => f.field);
  return layout[area];
}

function previewBlock(s: BuilderState): HTMLElement {
  const doc = s.app.doc;
  const box = el(doc, 'section', { className: 'pivot-preview', attrs: { 'aria-live': 'polite' } });
  if (s.layout.values.length === 0) {
    box.append(el(doc, 'p', { className: 'pivot-note', text: t('pivots.needsValue', 'Add at least one Values field.') }));
    return box;
  }
  const answer = s.app.session.runner.run('pivotPreview', { sheet: s.sourceSheet, range: s.sourceRange, layout: s.layout });
  if (!answer.ok) {
    box.append(el(doc, 'p', { className: 'pivot-note', text: pivotRefusal(answer.error) }));
    return box;
  }
  const p = answer.result;
  box.append(el(doc, 'h3', { className: 'pivot-preview-title', text: `${t('pivots.preview', 'Result preview')} · ${p.aggregate.toUpperCase()} ${p.field}` }));
  if (p.groups.length === 0) box.append(el(doc, 'p', { className: 'pivot-note', text: t('pivots.noMatch', 'No matching data.') }));
  const list = el(doc, 'ul', { className: 'pivot-preview-list' });
  for (const g of p.groups) {
    const value = typeof g.value === 'number' ? Number(g.value.toPrecision(12)).toLocaleString('en-US', { maximumFractionDigits: 6 }) : g.value === null ? '' : String(g.value);
    list.append(el(doc, 'li', {}, [el(doc, 'span', { text: g.label === 'Total' ? t('pivots.total', 'Total') : g.label }), el(doc, 'strong', { text: value })]));
  }
  box.append(list);
  box.append(el(doc, 'p', { className: 'pivot-note', text: tf('pivots.previewNote', { read: p.rowsRead, total: p.dataRows }, 'First {read} / {total} source rows; first measure only.') }));
  return box;
}

function render(): void {
  const s = state;
  if (!s) return;
  const doc = s.app.doc;
  const body = s.panel.body;
  const scroll = body.scrollTop;
  body.replaceChildren();
  const sourceName = String(s.app.session.model.sheetById(s.sourceSheet)?.['name'] ?? '');
  body.append(el(doc, 'p', { className: 'pivot-source' }, [el(doc, 'span', { text: `${t('pivots.source', 'Source')}: ` }), el(doc, 'strong', { text: `${sourceName}!${rangeLabel(s.sourceRange)}` })]));

  const dest = select(doc, t('pivots.destination', 'Destination'), [['new', t('pivots.destNew', 'New sheet')], ['current', t('pivots.destCurrent', 'Current sheet')]], s.newSheet ? 'new' : 'current', (v) => {
    s.newSheet = v === 'new';
  });
  dest.disabled = s.editing !== null;
  const totals = el(doc, 'input', { attrs: { type: 'checkbox', 'aria-label': t('pivots.grandTotals', 'Grand totals') } });
  totals.checked = s.layout.showGrandTotals;
  totals.addEventListener('change', () => update({ ...s.layout, showGrandTotals: totals.checked }));
  body.append(
    el(doc, 'label', { className: 'pivot-row' }, [el(doc, 'span', { text: t('pivots.destination', 'Destination') }), dest]),
    el(doc, 'label', { className: 'pivot-row pivot-check' }, [totals, el(doc, 'span', { text: t('pivots.grandTotals', 'Grand totals') })]),
  );

  body.append(el(doc, 'h3', { className: 'pivot-heading', text: t('pivots.fieldList', 'Fields') }));
  const list = el(doc, 'ul', { className: 'pivot-field-list' });
  s.fields.forEach((f, field) => {
    const used = AREAS.some((a) => areaFields(s.layout, a).includes(field));
    const item = el(doc, 'li', { className: `pivot-field${used ? ' used' : ''}`, attrs: { 'data-field': field } });
    item.append(el(doc, 'span', { className: 'pivot-field-name', text: f.name }));
    item.append(
      select(doc, `${t('pivots.addTo', 'Add to')} ${f.name}`, [['', `${t('pivots.addTo', 'Add to')}…`], ...AREAS.map((a): [string, string] => [a, t(...AREA_TEXT[a])])], '', (v) => {
        if (v) update(placeField(s.layout, field, v as PivotArea, f.numeric));
      }),
    );
    draggable(item, { kind: 'tavro-pivot-field', field, from: 'list', index: -1 });
    list.append(item);
  });
  body.append(list);

  const grid = el(doc, 'div', { className: 'pivot-areas' });
  for (const area of AREAS) {
    const fields = areaFields(s.layout, area);
    const zone = el(doc, 'section', { className: 'pivot-area', attrs: { 'data-area': area, 'aria-label': t(...AREA_TEXT[area]) } });
    zone.append(el(doc, 'h4', { text: t(...AREA_TEXT[area]) }));
    fields.forEach((field, i) => zone.append(chip(s, area, i, field, fields.length)));
    if (fields.length === 0) zone.append(el(doc, 'p', { className: 'pivot-drop-hint', text: t('pivots.dropHere', 'Drag fields here') }));
    wireDrop(s, zone, area, -1);
    grid.append(zone);
  }
  body.append(grid);
  body.append(previewBlock(s));

  const actions = el(doc, 'div', { className: 'pivot-actions' });
  const apply = button(doc, t('pivots.apply', 'Apply'), 'tavro-ui-button tavro-ui-button-primary pivot-apply');
  apply.addEventListener('click', () => applyBuilder());
  actions.append(apply);
  if (s.editing) {
    const del = button(doc, t('pivots.delete', 'Delete'), 'tavro-ui-button pivot-delete');
    del.addEventListener('click', () => {
      const editing = s.editing;
      if (!editing) return;
      if (s.app.dispatch({ type: 'deletePivot', sheet: editing.sheet, id: editing.id }).ok) closePivotBuilder();
    });
    actions.append(del);
  }
  body.append(actions);
  body.scrollTop = scroll;
}

// Filters set by slicers and timelines since the panel opened stay as the controls left them.
function withControlFilters(app: SheetsApp, editing: { sheet: string; id: string }, layout: PivotLayout): PivotLayout {
  const record = sheetPivots(app.session.model, editing.sheet).find((p) => p.id === editing.id);
  if (!record) return layout;
  const driven = new Set(sheetControls(app.session.model, editing.sheet).filter((c) => c.pivotIds.includes(editing.id)).map((c) => c.field));
  if (driven.size === 0) return layout;
  const filters = layout.filters.filter((f) => !driven.has(f.field));
  for (const f of record.layout.filters) if (driven.has(f.field)) filters.push(f);
  return { ...layout, filters };
}

function applyBuilder(): void {
  const s = state;
  if (!s) return;
  if (s.layout.values.length === 0) {
    s.app.toast(t('pivots.needsValue', 'Add at least one Values field.'), 'error');
    return;
  }
  const result = s.app.dispatch({
    type: 'applyPivot',
    sheet: s.editing ? s.editing.sheet : s.sourceSheet,
    id: s.editing?.id ?? '',
    sourceRange: s.sourceRange,
    newSheet: s.newSheet,
    layout: s.editing ? withControlFilters(s.app, s.editing, s.layout) : s.layout,
  });
  if (!result.ok || s.editing) return;
  // The new pivot is the one the panel edits from now on.
  s.editing = { sheet: lastPivot.sheet, id: lastPivot.id };
  render();
}
