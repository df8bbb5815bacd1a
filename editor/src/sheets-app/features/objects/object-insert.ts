// Inserting shapes and lines at the active cell, the stacking commands and the object link
// dialog. A new object goes one above the highest z of the sheet's objects and charts.
import type { JsonRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { followableLink } from '../../view/links';
import type { SheetsApp } from '../feature';
import { statusLine } from '../what-if/dialog-parts';
import { arrange, type ArrangeCommand, type Stacked } from './arrange';
import { withGroups } from './object-selection';
import { DEFAULT_FILL } from './shape-source';

function records(sheet: JsonRecord | null, key: 'objects' | 'charts'): JsonRecord[] {
  const list = sheet?.[key];
  return Array.isArray(list) ? (list.filter((r) => r && typeof r === 'object' && !Array.isArray(r)) as JsonRecord[]) : [];
}

export function stackedItems(sheet: JsonRecord | null): Stacked[] {
  const z = (r: JsonRecord): number => (typeof r['zIndex'] === 'number' && Number.isFinite(r['zIndex']) ? r['zIndex'] : 0);
  return [
    ...records(sheet, 'charts').map((r) => ({ id: String(r['id'] ?? ''), kind: 'chart' as const, z: z(r) })),
    ...records(sheet, 'objects').map((r) => ({ id: String(r['id'] ?? ''), kind: 'object' as const, z: z(r) })),
  ];
}

export function nextZ(sheet: JsonRecord | null): number {
  return stackedItems(sheet).reduce((m, item) => Math.max(m, item.z), 0) + 1;
}

export type InsertKind = 'rectangle' | 'oval' | 'line' | 'arrow' | 'connector' | 'text';

// Where a new object goes: drawn on the sheet, or at the active cell with the default size.
export interface Placement {
  anchor: JsonRecord;
  width?: number;
  height?: number;
  content?: JsonRecord;
}

export function newObjectRecord(kind: InsertKind, placement: Placement, z: number): JsonRecord {
  const base = { anchor: placement.anchor, zIndex: z };
  const size = (w: number, h: number): { width: number; height: number } => ({ width: placement.width ?? w, height: placement.height ?? h });
  if (kind === 'text') return { ...base, type: 'text', text: t('objects.textFrameText', 'Text'), ...size(180, 100), padding: 7 };
  if (kind === 'rectangle' || kind === 'oval') {
    return { ...base, type: 'shape', shape: kind, ...size(180, 100), fillType: 'solid', fillColor: DEFAULT_FILL, lineColor: '#1f7a55', lineWidth: 1 };
  }
  const content = placement.content ?? { startX: 0, startY: 0, endX: 100, endY: 100 };
  return { ...base, type: 'line', lineKind: kind, ...size(160, 60), lineColor: '#1f7a55', lineWidth: 2, content: { routing: 'straight', ...content } };
}

export function insertDrawn(app: SheetsApp, kind: InsertKind, placement: Placement): void {
  const sheetId = app.session.selection.sheetId;
  const object = newObjectRecord(kind, placement, nextZ(app.session.model.sheetById(sheetId)));
  app.dispatch({ type: 'insertObject', sheet: sheetId, object, label: t('objects.insertObject', 'Insert object') });
}

// At the active cell, offset 6, 6, with the default size.
export function insertShape(app: SheetsApp, kind: InsertKind): void {
  const { active } = app.session.selection;
  insertDrawn(app, kind, { anchor: { row: active.row, col: active.col, offsetX: 6, offsetY: 6 } });
}

const ARRANGE_LABELS: Record<ArrangeCommand, [string, string]> = {
  front: ['objects.front', 'Bring to Front'],
  forward: ['objects.forward', 'Bring Forward'],
  backward: ['objects.backward', 'Send Backward'],
  back: ['objects.back', 'Send to Back'],
};

export function arrangeLabel(command: ArrangeCommand): string {
  const [key, fallback] = ARRANGE_LABELS[command];
  return t(key, fallback);
}

export function arrangeSelected(app: SheetsApp, selected: readonly string[], command: ArrangeCommand): void {
  if (selected.length === 0) return;
  const sheetId = app.session.selection.sheetId;
  const sheet = app.session.model.sheetById(sheetId);
  const items = stackedItems(sheet);
  // A group stacks as one: every member moves with the selection.
  const z = arrange(items, new Set(withGroups(records(sheet, 'objects'), selected)), command);
  if (!z) return;
  const pick = (kind: Stacked['kind']): [string, number][] => items.filter((i) => i.kind === kind).map((i) => [i.id, z.get(i.id) ?? i.z]);
  app.dispatch({ type: 'arrangeObjects', sheet: sheetId, objects: pick('object'), charts: pick('chart'), label: arrangeLabel(command) });
}

export function showObjectLinkDialog(app: SheetsApp, selected: string | null): void {
  const sheetId = app.session.selection.sheetId;
  const object = records(app.session.model.sheetById(sheetId), 'objects').find((r) => r['id'] === selected);
  if (!object || !selected) {
    app.toast(t('objects.selectFirst', 'Select an object first.'), 'error');
    return;
  }
  const doc = app.doc;
  const input = doc.createElement('input');
  const dialog = createDialog({
    title: t('objects.link', 'Link'),
    cardClass: 'what-if-dialog object-link-dialog',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('objects.linkApply', 'OK'), close: t('dialog.close', 'Close') },
    document: doc,
    onApply: () => {
      const text = input.value.trim();
      if (text !== '' && !followableLink(text)) return status.error(t('objects.linkInvalid', 'Enter a valid HTTP, HTTPS or email address.'));
      const outcome = app.session.dispatch({ type: 'updateObject', sheet: sheetId, id: selected, patch: { link: text }, label: t('objects.linkLabel', 'Object link') });
      return outcome.ok ? true : status.error(outcome.reason);
    },
  });
  input.className = 'tavro-ui-input';
  input.type = 'text';
  input.maxLength = 2048;
  input.value = typeof object['link'] === 'string' ? object['link'] : '';
  input.setAttribute('aria-label', t('objects.linkAddress', 'Address'));
  dialog.body.append(input);
  const status = statusLine(doc, dialog.body);
}
