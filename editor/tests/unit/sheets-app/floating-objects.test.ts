import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { arrange, stackOrder, type ArrangeCommand, type Stacked } from '../../../src/sheets-app/features/objects/arrange';
import { followObjectLink } from '../../../src/sheets-app/features/objects/object-links';
import { allowedStyle, tagDecision } from '../../../src/sheets-app/features/objects/rich-text';
import { shapeSvg } from '../../../src/sheets-app/features/objects/shape-source';
import type { SheetsApp } from '../../../src/sheets-app/features/feature';

const item = (id: string, z: number, kind: Stacked['kind'] = 'object'): Stacked => ({ id, kind, z });

// Bottom to top as ids, after applying the new z values.
function orderAfter(items: Stacked[], selected: string[], command: ArrangeCommand): string[] | null {
  const z = arrange(items, new Set(selected), command);
  if (!z) return null;
  return stackOrder(items.map((i) => ({ ...i, z: z.get(i.id) ?? -1 }))).map((i) => i.id);
}

describe('stacking order', () => {
  test('ties go charts first, then list order', () => {
    const items = [item('o1', 1), item('c1', 1, 'chart'), item('o2', 0), item('o3', 1)];
    assert.deepEqual(stackOrder(items).map((i) => i.id), ['o2', 'c1', 'o1', 'o3']);
  });

  const items = [item('a', 1), item('b', 2), item('chart', 3, 'chart'), item('c', 4), item('d', 5)];
  const cases: [string, string[], ArrangeCommand, string[] | null][] = [
    ['front above a chart', ['b'], 'front', ['a', 'chart', 'c', 'd', 'b']],
    ['back keeps the inner order', ['c', 'b'], 'back', ['b', 'c', 'a', 'chart', 'd']],
    ['forward swaps with the next one above', ['b'], 'forward', ['a', 'chart', 'b', 'c', 'd']],
    ['forward moves a block past one item', ['a', 'b'], 'forward', ['chart', 'a', 'b', 'c', 'd']],
    ['backward swaps with the next one below', ['c'], 'backward', ['a', 'b', 'c', 'chart', 'd']],
    ['front on the top item changes nothing', ['d'], 'front', null],
    ['forward on the top block changes nothing', ['c', 'd'], 'forward', null],
    ['back on the bottom item changes nothing', ['a'], 'back', null],
    ['nothing selected', [], 'front', null],
  ];
  for (const [name, selected, command, expected] of cases) test(name, () => assert.deepEqual(orderAfter(items, selected, command), expected));

  test('every item is renumbered 1, 2, … charts included', () => {
    const z = arrange([item('a', 7), item('c', 7, 'chart'), item('b', 40)], new Set(['a']), 'front');
    assert.deepEqual(z && [...z.entries()].sort(), [['a', 3], ['b', 2], ['c', 1]]);
  });
});

describe('shapes', () => {
  test('colours and sizes from a record are checked before they enter the drawing', () => {
    const svg = shapeSvg({ type: 'shape', shape: 'rectangle', width: 100, height: 50, fillColor: '"/><script>alert(1)</script>', lineColor: 'red;x', lineWidth: 99 }) ?? '';
    assert.ok(!svg.includes('script') && !svg.includes('red;x'));
    assert.match(svg, /fill="#e7f4ee"/);
    assert.match(svg, /stroke-width="8"/);
    assert.match(shapeSvg({ type: 'shape', shape: 'oval', width: 80, height: 40, fillColor: '#FF0000', lineWidth: 0 }) ?? '', /^<svg[^>]*><ellipse cx="40" cy="20" rx="40" ry="20" fill="#ff0000"\/><\/svg>$/);
    assert.match(shapeSvg({ type: 'line', width: 'x', height: -3 }) ?? '', /width="180" height="100"/);
    assert.equal(shapeSvg({ type: 'image' }), null);
  });
});

describe('object links', () => {
  function fakeApp(open: ((url: string) => Promise<boolean>) | null) {
    const toasts: string[] = [];
    const opened: string[] = [];
    const app = {
      adapter: open ? { openExternal: async (url: string) => (opened.push(url), open(url)) } : null,
      toast: (message: string) => toasts.push(message),
      win: { open: (url: string) => (opened.push(url), null) },
    } as unknown as SheetsApp;
    return { app, toasts, opened };
  }

  test('links are checked when followed; failures to open are reported; a double open is one', async () => {
    const refused = fakeApp(async () => true);
    for (const raw of ['javascript:alert(1)', 'https://', 'mailto:nobody', 'file:///etc/passwd', 'https://exa mple.org']) {
      assert.equal(await followObjectLink(refused.app, raw), false, raw);
    }
    assert.deepEqual(refused.opened, []);
    assert.equal(refused.toasts.length, 5);
    const failing = fakeApp(async () => false);
    assert.equal(await followObjectLink(failing.app, 'https://example.org/a'), false);
    assert.deepEqual(failing.toasts, ['Could not open hyperlink.']);
    await new Promise((resolve) => setTimeout(resolve, 460));
    const fine = fakeApp(async () => true);
    assert.equal(await followObjectLink(fine.app, 'mailto:ana@skola.hr'), true);
    assert.equal(await followObjectLink(fine.app, 'mailto:ana@skola.hr'), false);
    // Another link at once is a click of its own.
    assert.equal(await followObjectLink(fine.app, 'https://skola.hr/'), true);
    assert.deepEqual(fine.opened, ['mailto:ana@skola.hr', 'https://skola.hr/']);
  });
});

describe('rich text allow-list', () => {
  test('tags are kept, unwrapped to their text, or dropped with their content', () => {
    const cases: [string, string][] = [
      ['b', 'keep'],
      ['STRONG', 'keep'],
      ['li', 'keep'],
      ['a', 'unwrap'],
      ['font', 'unwrap'],
      ['table', 'unwrap'],
      ['script', 'drop'],
      ['img', 'drop'],
      ['svg', 'drop'],
      ['iframe', 'drop'],
      ['style', 'drop'],
    ];
    for (const [tag, expected] of cases) assert.equal(tagDecision(tag), expected, tag);
  });

  test('only plain values of listed style properties pass', () => {
    const cases: [string, string, string | null][] = [
      ['color', '#C00000', '#c00000'],
      ['color', 'rgb(1, 2, 3)', 'rgb(1, 2, 3)'],
      ['color', 'red', null],
      ['background-color', 'url(https://evil.example/x)', null],
      ['background-image', 'url(x)', null],
      ['font-size', '18px', '18px'],
      ['font-size', '2px', null],
      ['font-size', 'calc(100vw)', null],
      ['font-weight', 'bold', 'bold'],
      ['text-decoration', 'underline', 'underline'],
      ['position', 'fixed', null],
      ['text-align', 'center', 'center'],
      ['text-align', 'expression(alert(1))', null],
    ];
    for (const [property, value, expected] of cases) assert.equal(allowedStyle(property, value), expected, `${property}: ${value}`);
  });
});
