// Connectors: lines whose ends may be attached to other objects' edges. An attached end keeps
// its place on that object (a fraction of its box) and follows it when it moves, resizes or
// turns; the connector's own box is the rectangle between its ends.
import type { JsonRecord } from '../../../engine/workbook-model';
import { lineBox } from './draw-geometry';
import { centre, hitBox, toLocal, type Box, type Rect } from './geometry';
import { objectId } from './object-selection';

// How near an end must come to an object's edge to attach, in screen pixels.
export const ATTACH_DISTANCE = 14;

export type End = 'start' | 'end';

export interface EdgePoint {
  id: string;
  fx: number;
  fy: number;
}

export function isConnector(object: JsonRecord): boolean {
  return object['type'] === 'line' && object['lineKind'] === 'connector';
}

function num(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

// The sheet point of a fraction of a (turned) box.
export function pointOn(box: Box, fx: number, fy: number): [number, number] {
  const [cx, cy] = centre(box);
  const lx = fx * box.w - box.w / 2;
  const ly = fy * box.h - box.h / 2;
  const r = (box.rotation * Math.PI) / 180;
  return [cx + lx * Math.cos(r) - ly * Math.sin(r), cy + lx * Math.sin(r) + ly * Math.cos(r)];
}

// The nearest edge point of the topmost box within `reach` of (px, py), skipping `skip`.
export function attachTarget(boxes: readonly { id: string; box: Box }[], px: number, py: number, reach: number, skip: ReadonlySet<string>): EdgePoint | null {
  for (let i = boxes.length - 1; i >= 0; i--) {
    const entry = boxes[i];
    if (!entry || skip.has(entry.id) || !hitBox(entry.box, px, py, reach)) continue;
    const { box } = entry;
    const [lx, ly] = toLocal(box, px, py);
    const x = Math.max(0, Math.min(box.w, lx));
    const y = Math.max(0, Math.min(box.h, ly));
    // Onto the nearest side.
    const sides = [
      [x, 0, y],
      [x, box.h, box.h - y],
      [0, y, x],
      [box.w, y, box.w - x],
    ] as const;
    const best = sides.reduce((a, b) => (b[2] < a[2] ? b : a));
    return { id: entry.id, fx: box.w > 0 ? best[0] / box.w : 0, fy: box.h > 0 ? best[1] / box.h : 0 };
  }
  return null;
}

// A connector's record fields for two end points (layer pixels): its box and the ends inside it.
export function connectorShape(start: [number, number], end: [number, number], place: (box: Rect) => JsonRecord, zoom: number): JsonRecord {
  const { box, ends } = lineBox(start, end, 20 * zoom);
  return { ...place(box), rotation: 0, content: { routing: 'straight', ...ends } };
}

export function endsOf(object: JsonRecord, box: Box): [[number, number], [number, number]] {
  const content = (object['content'] ?? {}) as JsonRecord;
  const f = (k: string, d: number): number => Math.max(0, Math.min(100, num(content[k], d))) / 100;
  return [pointOn(box, f('startX', 0), f('startY', 0)), pointOn(box, f('endX', 100), f('endY', 100))];
}

function attachment(content: JsonRecord, end: End): EdgePoint | null {
  const id = content[end === 'start' ? 'fromId' : 'toId'];
  const at = content[end === 'start' ? 'fromAnchor' : 'toAnchor'] as JsonRecord | undefined;
  if (typeof id !== 'string' || id === '' || !at || typeof at !== 'object') return null;
  return { id, fx: Math.max(0, Math.min(1, num(at['x'], 0.5))), fy: Math.max(0, Math.min(1, num(at['y'], 0.5))) };
}

// Patches that keep attached connectors on the objects a change moves. `changed` holds each
// changed object's patch; a connector moved by itself lets go of objects that stayed.
export function connectorPatches(
  objects: readonly JsonRecord[],
  changed: ReadonlyMap<string, JsonRecord>,
  boxOf: (object: JsonRecord) => Box | null,
  place: (box: Rect) => JsonRecord,
  zoom = 1,
): [string, JsonRecord][] {
  const byId = new Map(objects.map((o) => [objectId(o), o]));
  const after = (id: string): JsonRecord | undefined => {
    const o = byId.get(id);
    return o ? { ...o, ...(changed.get(id) ?? {}) } : undefined;
  };
  const out: [string, JsonRecord][] = [];
  for (const object of objects) {
    if (!isConnector(object)) continue;
    const id = objectId(object);
    const content = (object['content'] ?? {}) as JsonRecord;
    const ends = [attachment(content, 'start'), attachment(content, 'end')];
    if (changed.has(id)) {
      const stays = ends.filter((e) => e && !changed.has(e.id)).length > 0;
      if (stays) out.push([id, { content: { ...content, ...(ends[0] && !changed.has(ends[0].id) ? { fromId: null, fromAnchor: null } : {}), ...(ends[1] && !changed.has(ends[1].id) ? { toId: null, toAnchor: null } : {}) } }]);
      continue;
    }
    if (!ends.some((e) => e && changed.has(e.id))) continue;
    const box = boxOf(object);
    if (!box) continue;
    const current = endsOf(object, box);
    const points = ends.map((e, i) => {
      const target = e ? after(e.id) : undefined;
      const targetBox = target ? boxOf(target) : null;
      return e && targetBox ? pointOn(targetBox, e.fx, e.fy) : (current[i] as [number, number]);
    }) as [[number, number], [number, number]];
    const shape = connectorShape(points[0], points[1], place, zoom);
    out.push([id, { ...shape, content: { ...content, ...(shape['content'] as JsonRecord) } }]);
  }
  return out;
}

interface ConnectorHost {
  objects(): JsonRecord[];
  boxOf(object: JsonRecord): Box | null;
  boxes(): ReadonlyMap<string, Box>;
  layerPoint(event: { clientX: number; clientY: number }): [number, number];
  placement(box: Rect): JsonRecord;
  readonly zoom: number;
  connectorDraft: Map<string, JsonRecord> | null;
  draw(): void;
  dispatchConnector(id: string, patch: JsonRecord): void;
}

// Dragging one end of a line; a connector's end near another object's edge attaches there
// (Shift keeps it free). One entry on release ("Reconnect connector", or "Resize object" for a
// plain line or arrow).
export function beginConnectorDrag(host: ConnectorHost, handle: HTMLElement, down: PointerEvent, end: End, id: string): void {
  const object = host.objects().find((o) => objectId(o) === id);
  const box = object ? host.boxOf(object) : null;
  if (!object || !box) return;
  const fixed = endsOf(object, box)[end === 'start' ? 1 : 0];
  const others = host
    .objects()
    .filter((o) => !isConnector(o))
    .map((o) => ({ id: objectId(o), box: host.boxes().get(objectId(o)) }))
    .filter((e): e is { id: string; box: Box } => e.box !== undefined);
  const content = (object['content'] ?? {}) as JsonRecord;
  const patchAt = (e: PointerEvent): JsonRecord => {
    let point = host.layerPoint(e);
    // Only connectors attach; Shift keeps an end free.
    const target = e.shiftKey || !isConnector(object) ? null : attachTarget(others, point[0], point[1], ATTACH_DISTANCE, new Set([id]));
    const onto = target ? others.find((o) => o.id === target.id) : undefined;
    if (target && onto) point = pointOn(onto.box, target.fx, target.fy);
    const shape = end === 'start' ? connectorShape(point, fixed, (b) => host.placement(b), host.zoom) : connectorShape(fixed, point, (b) => host.placement(b), host.zoom);
    const key = end === 'start' ? ['fromId', 'fromAnchor'] : ['toId', 'toAnchor'];
    return {
      ...shape,
      content: {
        ...content,
        ...(shape['content'] as JsonRecord),
        [key[0] as string]: target ? target.id : null,
        [key[1] as string]: target ? { x: Math.round(target.fx * 10000) / 10000, y: Math.round(target.fy * 10000) / 10000 } : null,
      },
    };
  };
  handle.setPointerCapture(down.pointerId);
  let moved = false;
  const move = (e: PointerEvent): void => {
    moved = true;
    host.connectorDraft = new Map([[id, { ...object, ...patchAt(e) }]]);
    host.draw();
  };
  const finish = (e: PointerEvent, keep: boolean): void => {
    handle.removeEventListener('pointermove', move);
    handle.removeEventListener('pointerup', up);
    handle.removeEventListener('pointercancel', cancel);
    host.connectorDraft = null;
    if (keep && moved) host.dispatchConnector(id, patchAt(e));
    host.draw();
  };
  const up = (e: PointerEvent): void => finish(e, true);
  const cancel = (e: PointerEvent): void => finish(e, false);
  handle.addEventListener('pointermove', move);
  handle.addEventListener('pointerup', up);
  handle.addEventListener('pointercancel', cancel);
}
