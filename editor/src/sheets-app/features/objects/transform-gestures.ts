// What the selection's handles do with the pointer's travel: each maker is given the boxes at
// the press (layer pixels) and turns a travel (dx, dy) into the boxes to show, and on release to
// record. A selection of one object changes that object's own turned box; several change
// together inside their frame.
import type { JsonRecord } from '../../../engine/workbook-model';
import { angleAround, centre, cropEdge, resizeFromCorner, rotateAbout, scaleWithin, snapRotation, type Box, type Corner, type Crop, type CropEdge } from './geometry';

export type Gesture = { kind: 'move'; dx: number; dy: number } | { kind: 'boxes'; boxes: Map<string, Box>; crop?: JsonRecord };

export type GestureMaker = (dx: number, dy: number, modifiers: { shiftKey: boolean }) => Gesture;

// Corner handles: the opposite corner stays; Shift or a locked ratio keeps proportions.
export function resizeMaker(frame: Box, corner: Corner, start: ReadonlyMap<string, Box>, single: boolean, lockedRatio: boolean): GestureMaker {
  return (dx, dy, e) => {
    const next = resizeFromCorner(frame, corner, dx, dy, lockedRatio || e.shiftKey);
    const boxes = new Map<string, Box>();
    if (single) for (const id of start.keys()) boxes.set(id, next);
    else for (const [id, box] of start) boxes.set(id, scaleWithin(box, frame, next));
    return { kind: 'boxes', boxes };
  };
}

// The rotation handle: the turn is the pointer's angle about the frame's centre since the press
// (`press` in layer pixels); Shift snaps to 15°. Several objects turn about the frame's centre.
export function rotateMaker(frame: Box, start: ReadonlyMap<string, Box>, single: boolean, press: [number, number]): GestureMaker {
  const [cx, cy] = centre(frame);
  const begin = angleAround(cx, cy, press[0], press[1]);
  return (dx, dy, e) => {
    const turn = angleAround(cx, cy, press[0] + dx, press[1] + dy) - begin;
    const boxes = new Map<string, Box>();
    if (single) for (const [id, box] of start) boxes.set(id, { ...box, rotation: snapRotation(box.rotation + turn, e.shiftKey) });
    else {
      const step = snapRotation(turn, e.shiftKey);
      for (const [id, box] of start) boxes.set(id, rotateAbout(box, cx, cy, step));
    }
    return { kind: 'boxes', boxes };
  };
}

// A crop edge handle: the travel along the picture's own axis moves that edge.
export function cropMaker(id: string, box: Box, crop: Crop, edge: CropEdge): GestureMaker {
  const r = (-box.rotation * Math.PI) / 180;
  return (dx, dy) => {
    const local = edge === 'left' || edge === 'right' ? dx * Math.cos(r) - dy * Math.sin(r) : dx * Math.sin(r) + dy * Math.cos(r);
    const next = cropEdge(box, crop, edge, local);
    return { kind: 'boxes', boxes: new Map([[id, next.box]]), crop: { ...next.crop } };
  };
}
