// Commands on the selected objects shared by the ribbon and the quick toolbar: group, ungroup,
// rotate by 90°, crop, edit text, duplicate, lock and delete. Each is one history entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { normalizeDegrees } from './geometry';
import { nextZ } from './object-insert';
import type { ObjectLayer } from './object-layer';
import { groupOf, groupPatches, isLocked, objectId, ungroupPatches } from './object-selection';

export function selectedRecords(layer: ObjectLayer | null): JsonRecord[] {
  const ids = new Set(layer?.selection() ?? []);
  return (layer?.objects() ?? []).filter((o) => ids.has(objectId(o)));
}

export function groupSelected(app: SheetsApp, layer: ObjectLayer | null): void {
  const patches = layer ? groupPatches(layer.objects(), layer.selection(), Date.now()) : null;
  if (!patches) return app.toast(t('objects.groupTwo', 'Select at least two objects to group.'), 'error');
  app.dispatch({ type: 'updateObjects', sheet: app.session.selection.sheetId, patches, label: t('objects.group', 'Group') });
}

export function ungroupSelected(app: SheetsApp, layer: ObjectLayer | null): void {
  const patches = layer ? ungroupPatches(layer.objects(), layer.selection()) : null;
  if (patches) app.dispatch({ type: 'updateObjects', sheet: app.session.selection.sheetId, patches, label: t('objects.ungroup', 'Ungroup') });
}

export function rotateSelected(app: SheetsApp, layer: ObjectLayer | null, degrees: number): void {
  const patches = selectedRecords(layer)
    .filter((o) => !isLocked(o))
    .map((o): [string, JsonRecord] => [objectId(o), { rotation: normalizeDegrees((typeof o['rotation'] === 'number' ? o['rotation'] : 0) + degrees) }]);
  if (patches.length === 0) return app.toast(t('objects.selectFirst', 'Select an object first.'), 'error');
  const label = degrees < 0 ? t('objects.rotateLeft', 'Rotate left') : t('objects.rotateRight', 'Rotate right');
  app.dispatch({ type: 'updateObjects', sheet: app.session.selection.sheetId, patches, label });
}

export function cropSelected(app: SheetsApp, layer: ObjectLayer | null): void {
  if (!layer?.beginCrop()) app.toast(t('objects.cropSelect', 'Select one unlocked picture to crop.'), 'error');
}

export function editSelectedText(app: SheetsApp, layer: ObjectLayer | null): void {
  const object = selectedRecords(layer)[0];
  const element = object ? app.doc.querySelector<HTMLElement>(`.text-frame[data-object-id="${CSS.escape(objectId(object))}"]`) : null;
  if (!object || object['type'] !== 'text' || !element || isLocked(object)) return app.toast(t('objects.textSelect', 'Select a text box first.'), 'error');
  layer?.textEditor.begin(element, object);
}

// Copies 10 units right and down, above everything, as a new group when a group was copied;
// the copies become the selection.
export function duplicateSelected(app: SheetsApp, layer: ObjectLayer | null): void {
  const picked = selectedRecords(layer);
  if (!layer || picked.length === 0) return app.toast(t('objects.selectFirst', 'Select an object first.'), 'error');
  const sheet = app.session.selection.sheetId;
  let z = nextZ(app.session.model.sheetById(sheet));
  const stamp = Date.now().toString(36);
  const copies = picked.map((o): JsonRecord => {
    const anchor = (o['anchor'] ?? {}) as JsonRecord;
    const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
    const group = groupOf(o);
    const copy: JsonRecord = { ...o, anchor: { ...anchor, offsetX: num(anchor['offsetX']) + 10, offsetY: num(anchor['offsetY']) + 10 }, zIndex: z++, locked: false };
    delete copy['id'];
    delete copy['pictureRefs'];
    if (group) copy['groupId'] = `${group}-${stamp}`;
    // A copied connector starts free: its ends belong to the originals.
    if (copy['content'] && typeof copy['content'] === 'object') copy['content'] = { ...(copy['content'] as JsonRecord), fromId: null, fromAnchor: null, toId: null, toAnchor: null };
    return copy;
  });
  const label = picked.length === 1 ? t('objects.duplicate', 'Duplicate object') : t('objects.duplicateMany', 'Duplicate objects');
  if (!app.dispatch({ type: 'insertObjects', sheet, objects: copies, label }).ok) return;
  const list = layer.objects();
  layer.select(list.slice(list.length - copies.length).map(objectId));
}

export function toggleLock(app: SheetsApp, layer: ObjectLayer | null): void {
  const frames = selectedRecords(layer).filter((o) => o['type'] === 'text');
  if (frames.length === 0) return app.toast(t('objects.textSelect', 'Select a text box first.'), 'error');
  const lock = !frames.every(isLocked);
  app.dispatch({ type: 'updateObjects', sheet: app.session.selection.sheetId, patches: frames.map((o) => [objectId(o), { locked: lock }]), label: t('objects.lock', 'Toggle object lock') });
}

export function deleteSelected(layer: ObjectLayer | null): void {
  layer?.deleteSelection();
}

// Straight connectors become elbows and elbows straight again.
export function toggleRouting(app: SheetsApp, layer: ObjectLayer | null): void {
  const connectors = selectedRecords(layer).filter((o) => o['type'] === 'line' && o['lineKind'] === 'connector' && !isLocked(o));
  if (connectors.length === 0) return app.toast(t('objects.connectorSelect', 'Select a connector first.'), 'error');
  const content = (o: JsonRecord): JsonRecord => (o['content'] && typeof o['content'] === 'object' ? (o['content'] as JsonRecord) : {});
  const elbow = !connectors.every((o) => content(o)['routing'] === 'elbow');
  const patches = connectors.map((o): [string, JsonRecord] => [objectId(o), { content: { ...content(o), routing: elbow ? 'elbow' : 'straight' } }]);
  app.dispatch({ type: 'updateObjects', sheet: app.session.selection.sheetId, patches, label: t('objects.routing', 'Connector routing') });
}
