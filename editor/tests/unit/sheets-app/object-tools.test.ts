import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { JsonRecord } from '../../../src/engine/workbook-model';
import { arrange, stackOrder, type Stacked } from '../../../src/sheets-app/features/objects/arrange';
import { attachTarget, connectorPatches, endsOf } from '../../../src/sheets-app/features/objects/connectors';
import { cssUrl, fillPicture, svgFill } from '../../../src/sheets-app/features/objects/fill-source';
import { shapeSvg } from '../../../src/sheets-app/features/objects/shape-source';
import {
  angleAround,
  bounds,
  cropEdge,
  hitBox,
  normalizeCrop,
  pictureRect,
  resizeFromCorner,
  rotateAbout,
  scaleWithin,
  snapRotation,
  type Box,
} from '../../../src/sheets-app/features/objects/geometry';
import { drawnShape, snapLine } from '../../../src/sheets-app/features/objects/draw-geometry';
import { hyperlinkAddress, parsePlace, placeLink } from '../../../src/sheets-app/features/objects/hyperlink';
import { addInkPoint, inkBox, inkScale, MAX_INK_POINTS, strokeHit, strokePoints, type Point } from '../../../src/sheets-app/features/objects/ink-geometry';
import { groupPatches, pressSelection, ungroupPatches, withGroups } from '../../../src/sheets-app/features/objects/object-selection';
import { cropMaker, resizeMaker, rotateMaker } from '../../../src/sheets-app/features/objects/transform-gestures';
import { textCommands } from '../../../src/sheets-app/features/objects/text-edit';
import { useSessions } from './session-support';

const near = (a: number, b: number, eps = 1e-6): void => assert.ok(Math.abs(a - b) < eps, `${a} ≈ ${b}`);
const nearBox = (a: Box, b: Partial<Box>): void => {
  for (const [k, v] of Object.entries(b)) near(a[k as keyof Box], v as number);
};

describe('rotated boxes', () => {
  // 100 × 20 centred on (100, 100), turned 90°: it stands 20 wide and 100 tall.
  const bar: Box = { x: 50, y: 90, w: 100, h: 20, rotation: 90 };
  const cases: [string, number, number, boolean][] = [
    ['the centre', 100, 100, true],
    ['along the turned length', 100, 145, true],
    ['where the unturned bar was', 145, 100, false],
    ['just past the turned end', 100, 152, false],
  ];
  for (const [name, x, y, hit] of cases) test(`hit test: ${name}`, () => assert.equal(hitBox(bar, x, y), hit));

  test('slop widens the hit area by that much on every side', () => {
    assert.equal(hitBox(bar, 100, 152, 3), true);
    assert.equal(hitBox(bar, 113, 100, 2), false);
  });

  test('bounds of a 45° square and a plain box', () => {
    const r = bounds([
      { x: 0, y: 0, w: 10, h: 10, rotation: 45 },
      { x: 20, y: 20, w: 5, h: 5, rotation: 0 },
    ]);
    assert.ok(r);
    near(r.x, 5 - Math.SQRT2 * 5);
    near(r.y, 5 - Math.SQRT2 * 5);
    near(r.x + r.w, 25);
    near(r.y + r.h, 25);
    assert.equal(bounds([]), null);
  });

  test('the rotation handle angle: 0 above the centre, clockwise, Shift snaps to 15°', () => {
    near(angleAround(0, 0, 0, -10), 0);
    near(angleAround(0, 0, 10, 0), 90);
    near(angleAround(0, 0, -10, 0), 270);
    assert.equal(snapRotation(37.4, true), 30);
    assert.equal(snapRotation(37.6, true), 45);
    assert.equal(snapRotation(-7.6, true), 345);
    assert.equal(snapRotation(37.46, false), 37.5);
    assert.equal(snapRotation(360, true), 0);
  });

  test('resizing a turned box keeps the opposite corner where it is on the sheet', () => {
    const box: Box = { x: 0, y: 0, w: 100, h: 50, rotation: 90 };
    const before = pointOf(box, 0, 0);
    // Dragging the south-east corner: in a box turned 90° its local "right" points down the sheet.
    const next = resizeFromCorner(box, 'se', 0, 40, false);
    near(next.w, 140);
    near(next.h, 50);
    const after = pointOf(next, 0, 0);
    near(after[0], before[0]);
    near(after[1], before[1]);
  });

  test('resizing keeps proportions when asked and never goes under 20', () => {
    const box: Box = { x: 0, y: 0, w: 100, h: 50, rotation: 0 };
    nearBox(resizeFromCorner(box, 'se', 100, 0, true), { w: 200, h: 100, x: 0, y: 0 });
    nearBox(resizeFromCorner(box, 'nw', 500, 500, false), { w: 20, h: 20, x: 80, y: 30 });
  });

  test('a selection frame scales its members and turns them about its centre', () => {
    const a: Box = { x: 0, y: 0, w: 40, h: 40, rotation: 0 };
    const b: Box = { x: 60, y: 0, w: 40, h: 40, rotation: 30 };
    const from = { x: 0, y: 0, w: 100, h: 40 };
    nearBox(scaleWithin(b, from, { x: 0, y: 0, w: 200, h: 40 }), { x: 120, w: 80, h: 40, rotation: 30 });
    // Half a turn about the frame's centre swaps the two boxes' places.
    nearBox(rotateAbout(a, 50, 20, 180), { x: 60, y: 0, rotation: 180 });
  });
});

// The sheet point of a box's local (fx, fy) fraction.
function pointOf(box: Box, fx: number, fy: number): [number, number] {
  const cx = box.x + box.w / 2;
  const cy = box.y + box.h / 2;
  const r = (box.rotation * Math.PI) / 180;
  const lx = fx * box.w - box.w / 2;
  const ly = fy * box.h - box.h / 2;
  return [cx + lx * Math.cos(r) - ly * Math.sin(r), cy + lx * Math.sin(r) + ly * Math.cos(r)];
}

describe('drawing by dragging', () => {
  test('a box from corner to corner in any direction; Shift makes it square; at least the least size', () => {
    assert.deepEqual(drawnShape('rectangle', [100, 100], [40, 160], false, 20), { x: 40, y: 100, w: 60, h: 60 });
    assert.deepEqual(drawnShape('oval', [100, 100], [130, 190], true, 20), { x: 100, y: 100, w: 90, h: 90 });
    assert.deepEqual(drawnShape('text', [100, 100], [105, 150], false, 20), { x: 100, y: 100, w: 20, h: 50 });
    assert.equal(drawnShape('rectangle', [100, 100], [102, 103], false, 20), null);
  });

  test('a line keeps its direction in its ends; Shift snaps it to 45°; a flat line has the least height', () => {
    assert.deepEqual(drawnShape('arrow', [200, 100], [100, 150], false, 20), { x: 100, y: 100, w: 100, h: 50, ends: { startX: 100, startY: 0, endX: 0, endY: 100 } });
    assert.deepEqual(snapLine(0, 0, 100, 10), [100.499, 0]);
    const snapped = snapLine(0, 0, 100, 80);
    near(snapped[0], snapped[1], 0.001);
    assert.deepEqual(drawnShape('line', [0, 50], [100, 52], true, 20), { x: 0, y: 40, w: 100.02, h: 20, ends: { startX: 0, startY: 50, endX: 100, endY: 50 } });
  });
});

describe('handle gestures', () => {
  const a: Box = { x: 0, y: 0, w: 40, h: 20, rotation: 0 };
  const b: Box = { x: 60, y: 0, w: 40, h: 20, rotation: 10 };
  const boxesOf = (g: ReturnType<ReturnType<typeof rotateMaker>>): Map<string, Box> => (g.kind === 'boxes' ? g.boxes : new Map());

  test('one object turns in place with Shift snapping; several turn about their frame, the turn snapped', () => {
    const frame: Box = { x: 0, y: 0, w: 100, h: 20, rotation: 0 };
    // From straight above the centre (50, 10) to its right: a quarter turn, 88° without Shift.
    const one = rotateMaker(a, new Map([['a', a]]), true, [20, -40]);
    assert.equal(boxesOf(one(52, 48, { shiftKey: true })).get('a')?.rotation, 90);
    const many = rotateMaker(frame, new Map([['a', a], ['b', b]]), false, [50, -40]);
    const turned = boxesOf(many(50, 48, { shiftKey: true }));
    nearBox(turned.get('a') as Box, { rotation: 90, x: 30, y: -30 });
    nearBox(turned.get('b') as Box, { rotation: 100, x: 30, y: 30 });
  });

  test('a corner handle scales several objects inside their frame; a locked ratio holds for one', () => {
    const frame: Box = { x: 0, y: 0, w: 100, h: 20, rotation: 0 };
    const scaled = resizeMaker(frame, 'se', new Map([['a', a], ['b', b]]), false, false)(100, 0, { shiftKey: false });
    assert.ok(scaled.kind === 'boxes');
    nearBox(scaled.boxes.get('b') as Box, { x: 120, w: 80, h: 20 });
    const locked = resizeMaker(a, 'se', new Map([['a', a]]), true, true)(40, 0, { shiftKey: false });
    assert.ok(locked.kind === 'boxes');
    nearBox(locked.boxes.get('a') as Box, { w: 80, h: 40 });
  });

  test('a crop edge follows the travel along a turned picture’s own axis', () => {
    const upright: Box = { x: 0, y: 0, w: 200, h: 100, rotation: 90 };
    // Turned 90°, the picture's right edge faces down the sheet: moving the pointer up crops it.
    const g = cropMaker('p', upright, normalizeCrop({}), 'right')(0, -50, { shiftKey: false });
    assert.ok(g.kind === 'boxes');
    assert.deepEqual(g.crop, { left: 0, top: 0, right: 25, bottom: 0 });
  });
});

describe('crop', () => {
  test('insets are clamped and opposite sides never meet', () => {
    assert.deepEqual(normalizeCrop({ left: -5, top: 'x', right: 80, bottom: 200 }), { left: 0, top: 0, right: 80, bottom: 95 });
    assert.deepEqual(normalizeCrop({ left: 60, right: 60 }), { left: 60, top: 0, right: 35, bottom: 0 });
    assert.deepEqual(normalizeCrop(null), { left: 0, top: 0, right: 0, bottom: 0 });
  });

  test('the whole picture lies around the kept part at the same scale', () => {
    // A 100 × 50 box showing the middle half of the picture's width.
    assert.deepEqual(pictureRect(100, 50, { left: 25, top: 0, right: 25, bottom: 0 }), { x: -50, y: -0, w: 200, h: 50 });
  });

  test('dragging the right edge in crops that side and shrinks the box; the left edge stays', () => {
    const box: Box = { x: 10, y: 10, w: 200, h: 100, rotation: 0 };
    const { box: next, crop } = cropEdge(box, normalizeCrop({}), 'right', -50);
    assert.deepEqual(crop, { left: 0, top: 0, right: 25, bottom: 0 });
    nearBox(next, { x: 10, y: 10, w: 150, h: 100 });
  });

  test('dragging the left edge out again uncrops, but never past the picture', () => {
    const box: Box = { x: 60, y: 10, w: 100, h: 100, rotation: 0 };
    const crop = { left: 25, top: 0, right: 25, bottom: 0 };
    const back = cropEdge(box, crop, 'left', -30);
    near(back.crop.left, 10);
    nearBox(back.box, { x: 30, w: 130 });
    const past = cropEdge(box, crop, 'left', -500);
    assert.equal(past.crop.left, 0);
    nearBox(past.box, { x: 10, w: 150 });
  });
});

describe('selection and groups', () => {
  const objects: JsonRecord[] = [{ id: 'a', groupId: 'g1' }, { id: 'b' }, { id: 'c', groupId: 'g1' }, { id: 'd', groupId: 'g2' }, { id: 'e', groupId: 'g2' }];

  test('a press selects the whole group; a press inside the selection keeps it', () => {
    assert.deepEqual(pressSelection(objects, [], 'c', false), ['a', 'c']);
    assert.deepEqual(pressSelection(objects, ['a', 'c', 'b'], 'b', false), ['a', 'c', 'b']);
    assert.deepEqual(pressSelection(objects, ['a', 'c'], 'b', false), ['b']);
  });

  test('Ctrl or Shift toggles one object only', () => {
    assert.deepEqual(pressSelection(objects, ['b'], 'c', true), ['b', 'c']);
    assert.deepEqual(pressSelection(objects, ['a', 'c'], 'a', true), ['c']);
  });

  test('grouping needs two objects; members of other groups join the new one', () => {
    assert.equal(groupPatches(objects, ['b'], 1), null);
    assert.deepEqual(groupPatches(objects, ['b', 'd'], 36 ** 2), [
      ['b', { groupId: 'group-100' }],
      ['d', { groupId: 'group-100' }],
      ['e', { groupId: 'group-100' }],
    ]);
  });

  test('ungrouping clears every member of the selected objects’ groups', () => {
    assert.deepEqual(ungroupPatches(objects, ['c']), [
      ['a', { groupId: null }],
      ['c', { groupId: null }],
    ]);
    assert.equal(ungroupPatches(objects, ['b']), null);
  });

  test('a group stacks as one: Bring to Front moves every member and keeps their order', () => {
    const items: Stacked[] = ['a', 'b', 'c', 'd', 'e'].map((id, i) => ({ id, kind: 'object', z: i + 1 }));
    const selected = new Set(withGroups(objects, ['a']));
    const z = arrange(items, selected, 'front');
    assert.ok(z);
    assert.deepEqual(stackOrder(items.map((i) => ({ ...i, z: z.get(i.id) ?? 0 }))).map((i) => i.id), ['b', 'd', 'e', 'a', 'c']);
    const back = arrange(items, new Set(withGroups(objects, ['e'])), 'backward');
    assert.ok(back);
    assert.deepEqual(stackOrder(items.map((i) => ({ ...i, z: back.get(i.id) ?? 0 }))).map((i) => i.id), ['a', 'b', 'd', 'e', 'c']);
  });
});

describe('ink', () => {
  test('points closer than 1 px are skipped; at the cap every second point goes', () => {
    let points: Point[] = [[0, 0]];
    points = addInkPoint(points, [0.5, 0.5]);
    assert.equal(points.length, 1);
    for (let i = 1; i < MAX_INK_POINTS; i++) points = addInkPoint(points, [i * 2, 0]);
    assert.equal(points.length, MAX_INK_POINTS / 2);
    assert.deepEqual(points.slice(0, 2), [
      [0, 0],
      [4, 0],
    ]);
  });

  test('the saved box is the bounds plus half the width plus 2, at least 20 × 20', () => {
    assert.deepEqual(inkBox([[10, 10], [110, 60]], 8), { x: 4, y: 4, w: 112, h: 62 });
    // A dot grows about its centre.
    assert.deepEqual(inkBox([[50, 50]], 2), { x: 40, y: 40, w: 20, h: 20 });
    assert.equal(inkBox([], 2), null);
    assert.equal(inkScale(100, 40), 2);
    assert.equal(inkScale(5000, 40), 0.5);
  });

  test('the eraser hits within 5 + half the zoomed width of the stroke, rotation included', () => {
    const box: Box = { x: 0, y: 0, w: 100, h: 20, rotation: 0 };
    const stroke = { width: 4, points: [[0, 0.5], [1, 0.5]] as Point[] };
    assert.equal(strokeHit(box, stroke, 50, 10 + 6.9, 1), true);
    assert.equal(strokeHit(box, stroke, 50, 10 + 7.1, 1), false);
    // At 200 % the reach is 5 + 4.
    assert.equal(strokeHit({ ...box, w: 200, h: 40 }, stroke, 100, 20 + 8.9, 2), true);
    // Turned upright, the stroke runs down the sheet through the box's centre.
    assert.equal(strokeHit({ ...box, rotation: 90 }, stroke, 50, 50, 1), true);
    assert.equal(strokeHit({ ...box, rotation: 90 }, stroke, 80, 10, 1), false);
  });

  test('stored points from a file are checked', () => {
    assert.deepEqual(strokePoints([[0.5, 2], 'x', [NaN, 1], [-1, 0.2], [0.1]]), [
      [0.5, 1],
      [0, 0.2],
    ]);
    assert.deepEqual(strokePoints('nope'), []);
  });
});

describe('connectors', () => {
  const box = (x: number, y: number): Box => ({ x, y, w: 100, h: 50, rotation: 0 });
  const place = (b: { x: number; y: number; w: number; h: number }): JsonRecord => ({ anchor: { row: 0, col: 0, offsetX: b.x, offsetY: b.y }, width: b.w, height: b.h });
  const boxOf = (o: JsonRecord): Box => {
    const a = o['anchor'] as { offsetX: number; offsetY: number };
    return { x: a.offsetX, y: a.offsetY, w: o['width'] as number, h: o['height'] as number, rotation: (o['rotation'] as number) ?? 0 };
  };

  test('an end near an edge attaches to the nearest side of the topmost object', () => {
    const boxes = [
      { id: 'under', box: box(0, 0) },
      { id: 'over', box: box(50, 0) },
    ];
    assert.deepEqual(attachTarget(boxes, 160, 25, 14, new Set()), { id: 'over', fx: 1, fy: 0.5 });
    assert.equal(attachTarget(boxes, 170, 25, 14, new Set()), null);
    assert.deepEqual(attachTarget(boxes, 160, 25, 14, new Set(['over'])), null);
    assert.deepEqual(attachTarget(boxes, 25, 10, 14, new Set(['over'])), { id: 'under', fx: 0.25, fy: 0 });
  });

  test('an attached connector follows the object that moved; one moved alone lets go', () => {
    const objects: JsonRecord[] = [
      { id: 'a', ...place(box(0, 0)) },
      { id: 'b', ...place(box(300, 200)) },
      { id: 'k', type: 'line', lineKind: 'connector', ...place({ x: 100, y: 25, w: 200, h: 200 }), content: { startX: 0, startY: 0, endX: 100, endY: 100, fromId: 'a', fromAnchor: { x: 1, y: 0.5 }, toId: 'b', toAnchor: { x: 0, y: 0.5 } } },
    ];
    const moved = new Map<string, JsonRecord>([['b', place(box(300, 400))]]);
    const [patch] = connectorPatches(objects, moved, boxOf, place);
    assert.ok(patch);
    assert.equal(patch[0], 'k');
    const next = { ...objects[2], ...patch[1] } as JsonRecord;
    const [start, end] = endsOf(next, boxOf(next));
    assert.deepEqual(start.map((v) => Math.round(v)), [100, 25]);
    assert.deepEqual(end.map((v) => Math.round(v)), [300, 425]);
    assert.equal((next['content'] as JsonRecord)['toId'], 'b');
    const alone = connectorPatches(objects, new Map([['k', place({ x: 0, y: 0, w: 50, h: 50 })]]), boxOf, place);
    assert.deepEqual(alone.map(([id, p]) => [id, (p['content'] as JsonRecord)['fromId'], (p['content'] as JsonRecord)['toId']]), [['k', null, null]]);
    assert.deepEqual(connectorPatches(objects, new Map([['a', place(box(0, 0))], ['b', place(box(300, 200))], ['k', {}]]), boxOf, place), []);
  });
});

describe('connector drawing', () => {
  test('a straight connector is one line between its ends; an elbow turns halfway across', () => {
    const base = { type: 'line', lineKind: 'connector', width: 100, height: 40 };
    const straight = shapeSvg({ ...base, content: { routing: 'straight', startX: 0, startY: 100, endX: 100, endY: 0 } });
    assert.match(straight ?? '', /<line x1="0" y1="40" x2="100" y2="0" /);
    const elbow = shapeSvg({ ...base, content: { routing: 'elbow', startX: 0, startY: 0, endX: 100, endY: 100 } });
    assert.match(elbow ?? '', /<path d="M0 0H50V40H100" fill="none"/);
    // Ends from a file are clamped into the box.
    assert.match(shapeSvg({ ...base, content: { startX: -50, startY: 'x', endX: 900, endY: 100 } }) ?? '', /<line x1="0" y1="0" x2="100" y2="40" /);
  });
});

describe('fills', () => {
  test('a picture fill must be a Base64 raster data URL', () => {
    const png = 'data:image/png;base64,iVBORw0KGgo=';
    assert.equal(fillPicture({ fillType: 'image', fillImageDataUrl: png }), png);
    for (const bad of ['data:image/svg+xml;base64,PHN2Zz4=', 'https://example.org/a.png', 'data:image/png;base64,AAA")', 'data:image/png;base64,AA\nAA']) {
      assert.equal(fillPicture({ fillType: 'image', fillImageDataUrl: bad }), null, bad);
    }
    assert.equal(fillPicture({ fillType: 'solid', fillImageDataUrl: png }), null);
    assert.equal(cssUrl('a"b\\c'), 'url("a\\22 b\\5c c")');
  });

  test('gradient stops reach the drawing only as checked colours and offsets', () => {
    const fill = svgFill({ fillType: 'gradient', gradientAngle: 90, gradientStops: [{ color: '#ff0000', offset: -20 }, { color: 'red"/><script>', offset: 100 }] }, 100, 50);
    assert.ok(fill);
    assert.equal(fill.paint, 'url(#f)');
    assert.match(fill.defs, /^<linearGradient id="f" x1="0%" y1="50%" x2="100%" y2="50%"><stop offset="0%" stop-color="#ff0000"\/><stop offset="100%" stop-color="#000000"\/><\/linearGradient>$/);
    assert.equal(svgFill({ fillType: 'solid' }, 10, 10), null);
  });
});

describe('formatting text being edited', () => {
  test('the Home tab’s text formats become editing commands; anything else is not for a frame', () => {
    assert.deepEqual(textCommands({ bold: true }), [['bold', undefined]]);
    assert.deepEqual(textCommands({ strike: false, textColor: '#C00000' }), [['strikeThrough', undefined], ['foreColor', '#C00000']]);
    assert.deepEqual(textCommands({ textColor: null }), [['foreColor', '#000000']]);
    assert.equal(textCommands({ textColor: 'red;background:url(x)' }), null);
    assert.equal(textCommands({ numFormat: '0.00' }), null);
    assert.equal(textCommands({}), null);
  });
});

describe('hyperlink addresses', () => {
  const cases: [string, string | null][] = [
    ['https://example.org/plan', 'https://example.org/plan'],
    ['  http://school.hr  ', 'http://school.hr'],
    ['https://', null],
    ['https:///path', null],
    ['https://user@evil.example', null],
    ['mailto:teacher@school.hr', 'mailto:teacher@school.hr'],
    ['mailto:teacher@school.hr?subject=Marks', 'mailto:teacher@school.hr?subject=Marks'],
    ['mailto:a@b@school.hr', null],
    ['mailto:teacher', null],
    ['mailto:teacher@school.hr%0ABcc:x', null],
    ['mailto:teacher@school.hr\nBcc:x@y.z', null],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['ftp://example.org', null],
  ];
  for (const [raw, expected] of cases) test(JSON.stringify(raw), () => assert.equal(hyperlinkAddress(raw), expected));

  test('places in this workbook', () => {
    assert.deepEqual(parsePlace('Sheet2!B3'), { sheet: 'Sheet2', row: 2, col: 1 });
    assert.deepEqual(parsePlace("'Marks ''24'!$AA$10"), { sheet: "Marks '24", row: 9, col: 26 });
    assert.equal(parsePlace('Sheet2!XFE1'), null);
    assert.equal(parsePlace('Sheet2!A0'), null);
    assert.equal(parsePlace('B3'), null);
    assert.equal(placeLink("Marks '24", 'B3'), "#'Marks ''24'!B3");
    assert.equal(placeLink('Sheet1', 'B3'), '#Sheet1!B3');
  });
});

describe('object and cell commands in the session', () => {
  const { newSession } = useSessions();
  const workbook = {
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [
          [0, 0, { v: 'Plan' }],
          [1, 0, { f: '=1+1' }],
        ],
        objects: [
          { id: 'a', type: 'shape', anchor: { row: 0, col: 0 } },
          { id: 'b', type: 'shape', anchor: { row: 3, col: 3 } },
        ],
      },
    ],
  };

  test('grouping several objects is one entry, and undo takes it all back', () => {
    const session = newSession(workbook);
    const outcome = session.dispatch({ type: 'updateObjects', sheet: 's1', patches: [['a', { groupId: 'g' }], ['b', { groupId: 'g', rotation: 30 }]], label: 'Group' });
    assert.ok(outcome.ok);
    const objects = () => (session.model.sheetById('s1')?.['objects'] as JsonRecord[]).map((o) => [o['id'], o['groupId'] ?? null, o['rotation'] ?? null]);
    assert.deepEqual(objects(), [['a', 'g', null], ['b', 'g', 30]]);
    assert.equal(session.history.undoEntries.length, 1);
    session.undo();
    assert.deepEqual(objects(), [['a', null, null], ['b', null, null]]);
  });

  test('turns, crops, groups, ink, connector ends and fills survive saving and reopening', () => {
    const picture = `data:image/png;base64,${'A'.repeat(2000)}`;
    const objects = [
      { id: 'p', type: 'image', src: picture, anchor: { row: 2, col: 1, offsetX: 4, offsetY: 5 }, width: 100, height: 50, rotation: 45, crop: { left: 10, top: 0, right: 20, bottom: 5 }, groupId: 'group-1' },
      { id: 'i', type: 'image', src: picture, anchor: { row: 0, col: 0 }, width: 30, height: 20, inkStroke: { width: 8, color: '#dc2626', tool: 'marker', points: [[0, 0.5], [1, 0.25]] }, groupId: 'group-1' },
      { id: 'k', type: 'line', lineKind: 'connector', anchor: { row: 1, col: 1 }, width: 40, height: 40, content: { routing: 'straight', startX: 0, startY: 100, endX: 100, endY: 0, fromId: 'p', fromAnchor: { x: 1, y: 0.5 } } },
      { id: 's', type: 'shape', shape: 'oval', anchor: { row: 5, col: 5 }, fillType: 'gradient', gradientType: 'radial', gradientStops: [{ color: '#ff0000', offset: 0 }, { color: '#0000ff', offset: 100 }] },
      { id: 't', type: 'text', html: '<b>Hi</b>', anchor: { row: 7, col: 1 }, fillType: 'image', fillImageDataUrl: picture, fillImageFit: 'contain', locked: true },
    ];
    const session = newSession({ sheets: [{ id: 's1', name: 'Sheet1', cells: [], objects }] });
    const saved = JSON.parse(session.model.serialize());
    const reopened = newSession(saved);
    const keys = ['rotation', 'crop', 'groupId', 'inkStroke', 'content', 'gradientStops', 'gradientType', 'fillImageDataUrl', 'fillImageFit', 'locked', 'src', 'html'];
    const pick = (list: JsonRecord[]) => list.map((o) => Object.fromEntries(keys.filter((k) => o[k] !== undefined).map((k) => [k, o[k]])));
    assert.deepEqual(pick(reopened.model.sheetById('s1')?.['objects'] as JsonRecord[]), pick(objects as unknown as JsonRecord[]));
  });

  test('a change naming a missing object changes nothing', () => {
    const session = newSession(workbook);
    const outcome = session.dispatch({ type: 'updateObjects', sheet: 's1', patches: [['a', { groupId: 'g' }], ['nope', { groupId: 'g' }]], label: 'Group' });
    assert.equal(outcome.ok, false);
    assert.equal((session.model.sheetById('s1')?.['objects'] as JsonRecord[])[0]?.['groupId'], undefined);
    assert.equal(session.history.undoEntries.length, 0);
  });

  test('a hyperlink styles the cell and stores the display text as typed text', () => {
    const session = newSession(workbook);
    assert.ok(session.dispatch({ type: 'insertHyperlink', sheet: 's1', row: 0, col: 0, link: 'https://example.org', text: '=SUM(1)' }).ok);
    const cell = session.model.getCell('s1', 0, 0);
    assert.equal(cell?.v, '=SUM(1)');
    assert.equal(cell?.f, undefined);
    assert.deepEqual([cell?.s?.['link'], cell?.s?.['textColor'], cell?.s?.['underline']], ['https://example.org', '#0563c1', true]);
    assert.equal(session.history.undoEntries.at(-1)?.label, 'Insert hyperlink');
    // A formula cell keeps its formula.
    assert.ok(session.dispatch({ type: 'insertHyperlink', sheet: 's1', row: 1, col: 0, link: 'mailto:a@b.hr', text: null }).ok);
    assert.equal(session.model.getCell('s1', 1, 0)?.f, '=1+1');
  });

  test('a symbol is typed into the cell; a text starting with "=" stays a value', () => {
    const session = newSession(workbook);
    assert.ok(session.dispatch({ type: 'insertSymbol', sheet: 's1', row: 2, col: 0, text: 'Plan✓' }).ok);
    assert.equal(session.model.getCell('s1', 2, 0)?.v, 'Plan✓');
    // Like typing it: a number with a currency sign is a number.
    assert.ok(session.dispatch({ type: 'insertSymbol', sheet: 's1', row: 4, col: 0, text: '12€' }).ok);
    assert.equal(session.model.getCell('s1', 4, 0)?.v, 12);
    assert.ok(session.dispatch({ type: 'insertSymbol', sheet: 's1', row: 3, col: 0, text: '=π' }).ok);
    assert.deepEqual([session.model.getCell('s1', 3, 0)?.v, session.model.getCell('s1', 3, 0)?.f], ['=π', undefined]);
    assert.equal(session.history.undoEntries.at(-1)?.label, 'Insert symbol');
  });
});
