import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { activityConfigUrl, identity, randomUuid, safeId } from '../../../src/activity/runtime/ids';
import { eventsCsv } from '../../../src/activity/runtime/log-export';
import { MediaResolver } from '../../../src/activity/runtime/media';
import type { ActivityEvent } from '../../../src/activity/runtime/state';
import { createActivityBridge } from '../../../src/sheets-app/activity/bridge';
import { DocumentFlows } from '../../../src/sheets-app/session/document-flows';
import { useSessions } from '../sheets-app/session-support';

const sessions = useSessions();

describe('activityConfig', () => {
  const page = new URL('https://school.example/study/editor/index-study.html?activity=1');
  const cases: [string | null, string | null][] = [
    [null, 'https://school.example/study/activity-content/example-basic.json'],
    ['vjezba.json', 'https://school.example/study/editor/vjezba.json'],
    ['../activity-content/a.json?v=2', 'https://school.example/study/activity-content/a.json?v=2'],
    ['https://evil.example/a.json', null],
    ['//evil.example/a.json', null],
    ['/study/activity-content/a.json', null],
    ['../../secret.json', null],
    ['%2e%2e/%2e%2e/secret.json', null],
    ['javascript:alert(1)', null],
    ['data:application/json,{}', null],
    ['..\\..\\secret.json', null],
    ['a\n.json', null],
  ];
  for (const [raw, expected] of cases) {
    test(`${JSON.stringify(raw)} → ${expected ?? 'refused'}`, () => {
      assert.equal(activityConfigUrl(raw, page)?.href ?? null, expected);
    });
  }
});

describe('identifiers', () => {
  const memory = () => {
    const map = new Map<string, string>();
    return { getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v) };
  };

  test('a UUID without randomUUID', () => {
    const bare = { getRandomValues: (a: Uint8Array) => globalThis.crypto.getRandomValues(a) } as unknown as Crypto;
    assert.match(randomUuid(bare), /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  test('unsafe characters, length and empty names', () => {
    assert.equal(safeId('Ana Horvat/7'), 'Ana-Horvat-7');
    assert.equal(safeId(''), 'default');
    assert.equal(safeId('x'.repeat(200)).length, 96);
  });

  test('the default session survives midnight UTC; a participant change is noticed', () => {
    const storage = memory();
    const q = new URLSearchParams('');
    const before = identity(q, storage, () => 'abcdef123456789', new Date('2026-11-09T23:59:00Z'));
    const after = identity(q, storage, () => 'zzzz', new Date('2026-11-10T00:01:00Z'));
    assert.equal(before.participantId, 'P-abcdef123456');
    assert.equal(after.participantId, before.participantId);
    assert.equal(after.sessionId, before.sessionId);
    assert.equal(after.previousParticipant, null);
    const other = identity(new URLSearchParams('participant=ivo'), storage, () => 'x', new Date('2026-11-10T08:00:00Z'));
    assert.equal(other.previousParticipant, before.participantId);
    assert.equal(other.sessionId, 'S-2026-11-10', 'a new participant gets a session of their own');
    assert.equal(identity(new URLSearchParams('participant=ivo&session=sat 2'), storage, () => 'x', new Date()).sessionId, 'sat-2');
  });
});

describe('CSV export', () => {
  const event = (fields: Record<string, unknown>): ActivityEvent => ({ id: 'e1', timestamp: '2026-11-10T08:00:00.000Z', elapsedMs: 5, type: 'workbook_action', ...fields });

  test('every field quoted, records as JSON, the cell from the active cell', () => {
    const csv = eventsCsv([event({ label: 'Unos "B2"', activeCell: { row: 1, col: 1, a1: 'B2' }, success: false, stepIndex: 0 })]);
    const [header, row] = csv.split('\n');
    assert.equal(header, '"id","timestamp","elapsedMs","type","stepId","stepIndex","attempt","success","durationMs","label","sheetName","cell","reason"');
    assert.equal(row, '"e1","2026-11-10T08:00:00.000Z","5","workbook_action","","0","","false","","Unos ""B2""","","B2",""');
  });

  test('texts a spreadsheet would read as formulas get an apostrophe', () => {
    for (const lead of ['=', '+', '-', '@']) {
      const row = eventsCsv([event({ label: `${lead}HYPERLINK("x")` })]).split('\n')[1] ?? '';
      assert.ok(row.includes(`"'${lead}HYPERLINK(""x"")"`), row);
    }
    const negative = eventsCsv([event({ durationMs: -5 })]).split('\n')[1] ?? '';
    assert.ok(negative.includes('"-5"'), 'a number stays a number');
  });
});

describe('media sources', () => {
  const resolver = new MediaResolver({
    media: [
      { id: 'clip', kind: 'audio', dataUrl: 'data:audio/wav;base64,UklGRg==' },
      { id: 'page', kind: 'file', dataUrl: 'data:text/html;base64,PHNjcmlwdD4=' },
    ],
    readStored: async (id) => (id === 'stored' ? { mime: 'video/webm', blob: new Blob(['x'], { type: 'video/webm' }) } : id === 'html' ? { mime: 'text/html', blob: new Blob(['x']) } : null),
    createObjectUrl: () => 'blob:test/1',
  });
  const cases: [string, string | null][] = [
    ['media:clip', 'data:audio/wav;base64,UklGRg=='],
    ['media:stored', 'blob:test/1'],
    ['media:page', null],
    ['media:html', null],
    ['media:missing', null],
    ['data:image/png;base64,iVBORw0KGgo=', 'data:image/png;base64,iVBORw0KGgo='],
    ['data:text/html,<script>alert(1)</script>', null],
    ['https://cdn.example/a.mp3', null],
    ['javascript:alert(1)', null],
    ['blob:https://x/1', null],
  ];
  for (const [src, expected] of cases) test(`${src.slice(0, 40)} → ${expected ? 'played' : 'not available'}`, async () => assert.equal(await resolver.resolve(src), expected));
});

describe('bridge', () => {
  test('loadWorkbook answers false for an invalid document and keeps the workbook', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Data', cells: [[0, 0, { v: 'keep' }]] }] });
    const flows = new DocumentFlows(session, null, { toast: () => undefined, confirm: () => true, setDocumentTitle: () => undefined }, {}, false);
    const bridge = createActivityBridge(session, flows, 'test');
    for (const bad of [null, 'not json', '{"sheets": 3}', [], { title: 'no sheets' }]) assert.equal(bridge.loadWorkbook(bad), false);
    assert.equal(bridge.cell('Data', 0, 0)?.v, 'keep');
    assert.equal(bridge.loadWorkbook({ sheets: [{ id: 'n', name: 'Novo', cells: [] }] }), true);
    assert.deepEqual(bridge.sheetNames(), ['Novo']);
  });
});
