import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { SavePayload, SaveResult, SheetsAdapter } from '../../../src/sheets-app/platform/adapter';
import { DocumentFlows } from '../../../src/sheets-app/session/document-flows';
import { useSessions } from './session-support';

const sessions = useSessions();
const book = { title: 'Marks', sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] };

function deferred<T>(): { promise: Promise<T>; resolve(value: T): void } {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function setUp(adapter: SheetsAdapter | null, confirmAnswer = false) {
  const session = sessions.newSession(book);
  const toasts: string[] = [];
  const titles: string[] = [];
  const flows = new DocumentFlows(
    session,
    adapter,
    {
      toast: (message) => toasts.push(message),
      confirm: () => confirmAnswer,
      setDocumentTitle: (title) => titles.push(title),
    },
    {},
    true,
  );
  const edit = (value: string) => session.dispatch({ type: 'setCells', sheet: session.model.activeSheetId, row: 0, col: 0, rows: [[value]] });
  return { session, flows, toasts, titles, edit };
}

describe('save', () => {
  test('saving twice quickly performs one save and both callers get its result', async () => {
    const payloads: SavePayload[] = [];
    const reply = deferred<SaveResult>();
    const { flows, edit } = setUp({
      saveWorkbook: (payload) => {
        payloads.push(payload);
        return reply.promise;
      },
    });
    edit('1');
    const first = flows.saveWorkbook(false);
    const second = flows.saveWorkbook(true);
    reply.resolve({ path: '/home/ana/Marks.tcalc' });
    assert.deepEqual(await Promise.all([first, second]), [true, true]);
    assert.equal(payloads.length, 1);
    assert.equal(payloads[0]?.title, 'Marks');
    assert.equal(flows.workbookIsDirty(), false);
    assert.equal(flows.windowTitle(), 'Marks.tcalc');
  });

  test('an edit made while the save runs stays unsaved, and the title keeps the dirty mark', async () => {
    const reply = deferred<SaveResult>();
    const { flows, edit, titles, toasts } = setUp({ saveWorkbook: () => reply.promise });
    edit('1');
    const saving = flows.saveWorkbook(false);
    assert.match(titles.at(-1) ?? '', /— Saving…$/);
    edit('2');
    reply.resolve({ path: '/tmp/Marks.tcalc' });
    assert.equal(await saving, true);
    assert.equal(flows.workbookIsDirty(), true);
    assert.equal(titles.at(-1), '• Marks.tcalc — Tavro Calculate');
    assert.deepEqual(toasts, ['Saved']);
  });

  test('cancel, error and exception leave the workbook dirty', async () => {
    const answers: (() => Promise<SaveResult | null>)[] = [
      async () => ({ canceled: true }),
      async () => ({ error: 'Disk full.' }),
      async () => {
        throw '  No permission.  ';
      },
      async () => {
        throw new Error('');
      },
    ];
    const shown: string[][] = [];
    for (const answer of answers) {
      const { flows, edit, toasts } = setUp({ saveWorkbook: answer });
      edit('1');
      assert.equal(await flows.saveWorkbook(false), false);
      assert.equal(flows.workbookIsDirty(), true);
      assert.equal(flows.saving, false);
      shown.push(toasts);
    }
    assert.deepEqual(shown, [[], ['Disk full.'], ['No permission.'], ['Unable to save workbook.']]);
  });
});

describe('replace', () => {
  test('a clean workbook is replaced without a question; a dirty one follows the decision', async () => {
    const decisions: [string, boolean, number][] = [
      ['discard', true, 0],
      ['cancel', false, 0],
      ['save', true, 1],
    ];
    for (const [decision, replaced, saves] of decisions) {
      let saved = 0;
      const { flows, edit, session } = setUp({
        confirmReplace: async () => decision,
        saveWorkbook: async () => {
          saved++;
          return { path: '/tmp/x.tcalc' };
        },
      });
      edit('1');
      assert.equal(await flows.newWorkbook(), replaced, decision);
      assert.equal(saved, saves, decision);
      assert.equal(session.model.title === 'Book1', replaced, decision);
    }
  });

  test('without an adapter question the plain confirmation decides', async () => {
    const { flows, edit, session } = setUp({}, false);
    edit('1');
    assert.equal(await flows.newWorkbook(), false);
    assert.equal(session.model.title, 'Marks');
  });

  test('an edit made while the open dialog was up asks again', async () => {
    let asked = 0;
    const dialogShown = deferred<void>();
    const reply = deferred<{ data: unknown; path: string }>();
    const { flows, edit, session } = setUp({
      openWorkbook: () => {
        dialogShown.resolve();
        return reply.promise;
      },
      confirmReplace: async () => {
        asked++;
        return 'cancel';
      },
    });
    const opening = flows.openWorkbook();
    await dialogShown.promise;
    edit('typed meanwhile');
    reply.resolve({ data: { sheets: [{ id: 'n', name: 'New', cells: [] }] }, path: '/tmp/new.ods' });
    assert.equal(await opening, false);
    assert.equal(asked, 1);
    assert.equal(session.model.getCell('s1', 0, 0)?.v, 'typed meanwhile');
  });

  test('open loads the result, adopts it and records it; a second replace meanwhile is refused', async () => {
    const calls: string[] = [];
    const reply = deferred<{ data: unknown; path: string; adopt: () => void }>();
    const { flows, session } = setUp({
      openWorkbook: () => reply.promise,
      recordRecentWorkbook: () => calls.push('recent'),
      setPath: (path) => calls.push(`path ${path}`),
    });
    const opening = flows.openWorkbook();
    assert.equal(await flows.newWorkbook(), false);
    reply.resolve({ data: { sheets: [{ id: 'n', name: 'New', cells: [] }] }, path: '/tmp/new.ods', adopt: () => calls.push('adopt') });
    assert.equal(await opening, true);
    assert.deepEqual(calls, ['adopt', 'path /tmp/new.ods', 'recent']);
    assert.equal(session.filePath, '/tmp/new.ods');
    assert.equal(flows.windowTitle(), 'new.ods');
  });

  test('data without a sheets list is refused and the current workbook stays', () => {
    const { flows, session, toasts } = setUp(null);
    for (const data of [null, {}, { sheets: {} }, '{"sheets": 1}', 'not json']) {
      assert.equal(flows.loadWorkbookData(data, '/x'), false);
    }
    assert.deepEqual(new Set(toasts), new Set(['Workbook data is invalid.']));
    assert.equal(session.model.title, 'Marks');
  });

  test('save is refused while a replace runs', async () => {
    const reply = deferred<null>();
    let saves = 0;
    const { flows } = setUp({
      openWorkbook: () => reply.promise,
      saveWorkbook: async () => {
        saves++;
        return {};
      },
    });
    const opening = flows.openWorkbook();
    assert.equal(await flows.saveWorkbook(false), false);
    reply.resolve(null);
    assert.equal(await opening, false);
    assert.equal(saves, 0);
  });
});
