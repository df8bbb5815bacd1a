// The slicer and timeline dialog: field, caption, level (timelines) and the pivots of the sheet
// with the same source that the control filters.
import type { PivotFieldInfo } from '../../../engine/commands/pivots';
import type { JsonRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { el } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { pivotRefusal } from './commands';
import { pivotAtOrFirst, sameSource, sheetControls, sheetPivots, type PivotControlRecord, type PivotRecord } from './pivot-records';

export const CONTROL_WIDTH = 190;
export const CONTROL_HEIGHT = 240;

function fieldsOf(app: SheetsApp, pivot: PivotRecord): PivotFieldInfo[] | string {
  const answer = app.session.runner.run('pivotFields', { sheet: pivot.sourceSheetId, range: pivot.sourceRange });
  return answer.ok ? answer.result.fields : pivotRefusal(answer.error);
}

// Where a new control goes: two columns right of the pivot's output, eleven rows lower for each
// control already on the sheet.
function anchorFor(app: SheetsApp, sheet: string, pivot: PivotRecord): JsonRecord {
  const sel = app.session.selection;
  const out = pivot.outputRange;
  const count = sheetControls(app.session.model, sheet).length;
  return { row: Math.min(1048575, (out ? out.minRow : sel.active.row) + 11 * count), col: Math.min(16383, (out ? out.maxCol : sel.active.col) + 2), offsetX: 8, offsetY: 8 };
}

export function showPivotControlDialog(app: SheetsApp, type: 'slicer' | 'timeline', control: PivotControlRecord | null): void {
  const model = app.session.model;
  const sheet = app.session.selection.sheetId;
  const sel = app.session.selection;
  const primary = control ? sheetPivots(model, sheet).find((p) => p.id === control.pivotIds[0]) ?? null : pivotAtOrFirst(model, sheet, sel.active.row, sel.active.col);
  if (!primary) {
    app.toast(t('pivots.selectFirst', 'Create or select a Pivot Table first.'), 'error');
    return;
  }
  const fields = fieldsOf(app, primary);
  if (typeof fields === 'string') {
    app.toast(fields, 'error');
    return;
  }
  const choices = fields.map((f, i) => ({ ...f, index: i })).filter((f) => type === 'slicer' || f.date);
  if (choices.length === 0) {
    app.toast(t('pivots.noDateField', 'No date field is available for a Timeline.'), 'error');
    return;
  }
  const doc = app.doc;
  const error = el(doc, 'p', { className: 'pivot-dialog-error', attrs: { role: 'alert' } });
  const fieldSelect = el(doc, 'select', { className: 'tavro-ui-select', attrs: { 'aria-label': t('pivots.field', 'Field') } });
  for (const f of choices) fieldSelect.append(el(doc, 'option', { text: f.name, attrs: { value: f.index } }));
  fieldSelect.value = String(control ? control.field : choices[0]?.index ?? 0);
  const caption = el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'text', maxlength: 120, 'aria-label': t('pivots.caption', 'Caption') } });
  let captionEdited = Boolean(control?.caption);
  caption.value = control?.caption || (fields[Number(fieldSelect.value)]?.name ?? '');
  caption.addEventListener('input', () => {
    captionEdited = true;
  });
  fieldSelect.addEventListener('change', () => {
    if (!captionEdited) caption.value = fields[Number(fieldSelect.value)]?.name ?? '';
  });
  const level = el(doc, 'select', { className: 'tavro-ui-select', attrs: { 'aria-label': t('pivots.level', 'Level') } });
  for (const [v, key, text] of [['days', 'pivots.days', 'Days'], ['months', 'pivots.months', 'Months'], ['quarters', 'pivots.quarters', 'Quarters'], ['years', 'pivots.years', 'Years']] as const)
    level.append(el(doc, 'option', { text: t(key, text), attrs: { value: v } }));
  level.value = control?.level ?? 'months';
  const connections = el(doc, 'fieldset', { className: 'pivot-connections' }, [el(doc, 'legend', { text: t('pivots.connections', 'Connections') })]);
  const boxes: { id: string; box: HTMLInputElement }[] = [];
  for (const p of sheetPivots(model, sheet).filter((p) => sameSource(p, primary))) {
    const box = el(doc, 'input', { attrs: { type: 'checkbox', value: p.id } });
    box.checked = control ? control.pivotIds.includes(p.id) : p.id === primary.id;
    boxes.push({ id: p.id, box });
    connections.append(el(doc, 'label', { className: 'pivot-row pivot-check' }, [box, el(doc, 'span', { text: p.name })]));
  }
  const row = (label: string, input: HTMLElement): HTMLElement => el(doc, 'label', { className: 'pivot-row' }, [el(doc, 'span', { text: label }), input]);

  const dialog = createDialog({
    document: doc,
    title: control ? t('pivots.editControl', 'Pivot Control') : type === 'timeline' ? t('pivots.insertTimeline', 'Insert Timeline') : t('pivots.insertSlicer', 'Insert Slicer'),
    cardClass: 'pivot-control-dialog',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: control ? t('pivots.apply', 'Apply') : t('pivots.insertButton', 'Insert'), close: t('dialog.close', 'Close') },
    onApply: () => {
      const field = Number(fieldSelect.value);
      const pivotIds = boxes.filter((b) => b.box.checked).map((b) => b.id);
      if (pivotIds.length === 0) {
        error.textContent = t('pivots.selectFirst', 'Create or select a Pivot Table first.');
        return false;
      }
      const clash = sheetControls(model, sheet).some((c) => c.id !== control?.id && c.field === field && c.pivotIds.some((id) => pivotIds.includes(id)));
      if (clash) {
        error.textContent = t('pivots.duplicateControl', 'A connected control already exists for the selected Pivot field.');
        return false;
      }
      const settings: JsonRecord = { field, caption: caption.value.trim() || (fields[field]?.name ?? ''), level: type === 'timeline' ? level.value : 'months', pivotIds };
      const result = control
        ? app.dispatch({
            type: 'updatePivotControl',
            sheet,
            id: control.id,
            patch: field === control.field ? settings : { ...settings, selected: [], start: '', end: '' },
            label: 'Update Pivot Control',
            disconnected: control.pivotIds.filter((id) => !pivotIds.includes(id) || field !== control.field),
          })
        : app.dispatch({
            type: 'insertPivotControl',
            sheet,
            control: { ...settings, type, anchor: anchorFor(app, sheet, primary), width: CONTROL_WIDTH, height: CONTROL_HEIGHT },
          });
      return result.ok;
    },
  });
  dialog.body.append(row(t('pivots.field', 'Field'), fieldSelect), row(t('pivots.caption', 'Caption'), caption));
  if (type === 'timeline') dialog.body.append(row(t('pivots.level', 'Level'), level));
  dialog.body.append(connections, error);
}
