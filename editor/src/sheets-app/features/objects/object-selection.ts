// Which objects a press selects, and the records of grouping. A group is the set of objects
// sharing a `groupId`; pressing one member selects them all, and they move, resize, rotate and
// stack together. Ctrl, Cmd or Shift toggles a single object instead.
import type { JsonRecord } from '../../../engine/workbook-model';

export function objectId(object: JsonRecord): string {
  return String(object['id'] ?? '');
}

export function groupOf(object: JsonRecord | undefined): string | null {
  const id = object?.['groupId'];
  return typeof id === 'string' && id !== '' ? id : null;
}

// The ids with every member of their groups, in list order.
export function withGroups(objects: readonly JsonRecord[], ids: readonly string[]): string[] {
  const wanted = new Set(ids);
  const groups = new Set(objects.filter((o) => wanted.has(objectId(o))).map(groupOf).filter((g): g is string => g !== null));
  return objects.filter((o) => wanted.has(objectId(o)) || (groupOf(o) !== null && groups.has(groupOf(o) as string))).map(objectId);
}

// The selection after a press on `id`.
export function pressSelection(objects: readonly JsonRecord[], current: readonly string[], id: string, toggle: boolean): string[] {
  if (toggle) return current.includes(id) ? current.filter((c) => c !== id) : [...current, id];
  // A press inside the selection keeps it, so that the whole selection can be dragged.
  if (current.includes(id)) return [...current];
  return withGroups(objects, [id]);
}

export function isLocked(object: JsonRecord | undefined): boolean {
  return object?.['locked'] === true;
}

// Grouping gives the selection (at least two objects) one new group id; members of other groups
// join the new one.
export function groupPatches(objects: readonly JsonRecord[], selected: readonly string[], now: number): [string, JsonRecord][] | null {
  const ids = withGroups(objects, selected);
  if (ids.length < 2) return null;
  const groupId = `group-${now.toString(36)}`;
  return ids.map((id) => [id, { groupId }]);
}

// Ungrouping clears the group of every member of the selected objects' groups.
export function ungroupPatches(objects: readonly JsonRecord[], selected: readonly string[]): [string, JsonRecord][] | null {
  const picked = new Set(selected);
  const groups = new Set(objects.filter((o) => picked.has(objectId(o))).map(groupOf).filter((g): g is string => g !== null));
  if (groups.size === 0) return null;
  return objects.filter((o) => groups.has(groupOf(o) ?? '')).map((o) => [objectId(o), { groupId: null }]);
}
