import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { WorkbookFormat } from '../../../src/platform/adapter-texts';
import { createDesktopAdapter, type PackageTools } from '../../../src/platform/desktop-adapter';
import type { AdapterDialogs } from '../../../src/platform/dialogs/adapter-dialogs';
import { fakeHost } from './fake-host';

const TOKEN = '6f1c1d1e-0000-4000-8000-000000000001';
const book = { title: 'Marks', sheets: [{ name: 'Sheet1', cells: [[0, 0, { v: 1, s: { bold: true, fillColor: '#ffee00' } }]] }] };

function scriptedDialogs(script: { format?: WorkbookFormat | null; confirms?: boolean[] } = {}) {
  const asked: string[] = [];
  const dialogs: AdapterDialogs = {
    chooseFormat: async (preset, note) => {
      asked.push(`format:${preset}${note ? ':note' : ''}`);
      return script.format === undefined ? preset : script.format;
    },
    confirm: async (text) => {
      asked.push(`confirm:${text.split('\n')[0]}`);
      return script.confirms?.shift() ?? true;
    },
    unsavedChanges: async () => 'cancel',
  };
  return { dialogs, asked };
}

function fakePackages(): PackageTools & { builds: Array<Record<string, unknown>> } {
  const builds: Array<Record<string, unknown>> = [];
  return {
    builds,
    options: { schema: 'tavro.calculate' },
    inspect: async () => ({
      manifest: { projectId: 'p1' },
      content: { sheets: [] },
      authorship: { studentOwner: { fullName: 'Ana Horvat' } },
      verification: { status: 'verified' },
    }),
    build: async (_content, options) => {
      builds.push(options as Record<string, unknown>);
      return { buffer: new Uint8Array([80, 75, 5, 6]), manifest: { projectId: 'p1' }, authorship: { studentOwner: {} }, verification: { status: 'verified' } };
    },
    migrate: (content) => content,
  };
}

function setUp(hostAnswers: Record<string, unknown> = {}, script: Parameters<typeof scriptedDialogs>[0] = {}) {
  const host = fakeHost({
    pick_save: (args: Record<string, unknown>) => ({ token: `save-${String(args['kind'])}`, path: `/home/ana/Marks.${String(args['kind'])}`, format: args['kind'] }),
    ...hostAnswers,
  });
  const { dialogs, asked } = scriptedDialogs(script);
  const packages = fakePackages();
  const odsWrites: string[] = [];
  const adapter = createDesktopAdapter({
    call: host.call,
    doc: { title: '' } as unknown as Document,
    packages,
    dialogs,
    writeOds: async (text) => {
      odsWrites.push(String(text));
      return { bytes: new Uint8Array([1, 2, 3]), warnings: [] };
    },
    language: () => 'en',
  });
  return { host, adapter, asked, packages, odsWrites };
}

const openXlsx = { token: TOKEN, path: '/home/ana/Marks.xlsx', format: 'xlsx', requiresCopy: true, dataText: JSON.stringify(book) };
const openPackage = { token: TOKEN, path: '/home/ana/Marks.tcalc', format: 'tcalc', requiresCopy: false, packageBase64: 'UEsFBg==' };
const owner = async () => ({ firstName: 'Ana', lastName: 'Horvat' });

describe('desktop adapter: open', () => {
  test('open results by host answer', async () => {
    const cases = [
      { answer: null, check: (r: Record<string, unknown>) => assert.equal(r['canceled'], true) },
      {
        answer: openXlsx,
        check: (r: Record<string, unknown>) => {
          assert.equal(r['data'], openXlsx.dataText);
          assert.equal(r['name'], 'Marks.xlsx');
          assert.match(String((r['warnings'] as string[])[0]), /^This preview shows the workbook/);
        },
      },
      {
        answer: openPackage,
        check: (r: Record<string, unknown>) => {
          assert.deepEqual(r['data'], { sheets: [] });
          assert.deepEqual(r['warnings'], []);
          assert.equal((r['verification'] as Record<string, unknown>)['status'], 'verified');
          assert.equal('bytes' in r, false, 'package bytes stay in the adapter');
        },
      },
    ];
    for (const c of cases) {
      const { adapter } = setUp({ pick_workbook: c.answer });
      c.check((await adapter.openWorkbook({ deferAdoption: true })) as Record<string, unknown>);
    }
  });

  test('deferred adoption makes the file current only when the editor adopts it', async () => {
    const { adapter } = setUp({ pick_workbook: openXlsx });
    const result = (await adapter.openWorkbook({ deferAdoption: true })) as { adopt?: () => void };
    assert.equal(adapter.currentFile(), null);
    result.adopt?.();
    assert.equal(adapter.currentFile()?.path, '/home/ana/Marks.xlsx');
  });
});

describe('desktop adapter: save flow', () => {
  test('a new workbook with the default format "ods" goes straight to the save dialog', async () => {
    const { adapter, asked, host } = setUp({ preferences_read: { files: { defaultWorkbookFormat: 'ods' } } });
    const result = await adapter.saveWorkbook({ data: book, title: 'Marks', saveAs: false });
    assert.deepEqual(asked, []);
    assert.equal(host.named('pick_save')[0]?.args['kind'], 'ods');
    assert.equal(host.named('write_workbook')[0]?.args['bytesBase64'], 'AQID');
    assert.equal((result as Record<string, unknown>)['format'], 'ods');
  });

  test('Save on an opened XLSX asks for a copy and protects the source', async () => {
    const { adapter, asked, host } = setUp({ pick_workbook: openXlsx });
    await adapter.openWorkbook({ deferAdoption: false });
    await adapter.saveWorkbook({ data: book, title: 'Marks', saveAs: false });
    assert.deepEqual(asked, ['confirm:The original ODS or XLSX is preserved in this preview. Choose a path for the edited copy.']);
    assert.deepEqual(host.named('pick_save')[0]?.args, { kind: 'xlsx', title: 'Marks', protectToken: TOKEN });
    assert.equal(typeof host.named('write_workbook')[0]?.args['dataText'], 'string', 'the host exports XLSX from the document');
    assert.equal(adapter.currentFile()?.requiresCopy, false);
  });

  test('the host refusing the source as target rejects the save', async () => {
    const { adapter } = setUp({ pick_workbook: openXlsx, pick_save: new Error('Choose a different file name to preserve the original workbook.') });
    await adapter.openWorkbook({ deferAdoption: false });
    await assert.rejects(adapter.saveWorkbook({ data: book, title: 'Marks', saveAs: false }), /preserve the original workbook/);
    assert.equal(adapter.currentFile()?.path, '/home/ana/Marks.xlsx');
  });

  test('saving a .tcalc as ODS asks the evidence question; declining changes nothing', async () => {
    const { adapter, asked, host } = setUp({ pick_workbook: openPackage }, { format: 'ods', confirms: [false] });
    await adapter.openWorkbook({ deferAdoption: false });
    const result = await adapter.saveWorkbook({ data: book, title: 'Marks', saveAs: true });
    assert.deepEqual(result, { canceled: true });
    assert.deepEqual(asked, ['format:tcalc', 'confirm:The Tavro evidence of authorship is kept in the original .tcalc file. Save a copy without that evidence?']);
    assert.equal(host.named('pick_save').length, 0);
    assert.equal(adapter.currentFile()?.format, 'tcalc');
  });

  test('the XLSX question follows what the copy would lose', async () => {
    const commented = { sheets: [{ name: 'S', cells: [], comments: [{ id: 'c1' }] }] };
    const cases: Array<[string, unknown, string[]]> = [
      ['bold and a fill', book, ['format:tcalc']],
      ['a comment', commented, ['format:tcalc', 'confirm:The XLSX copy may omit formatting, graphs and other advanced features. Save the supported content?']],
    ];
    for (const [name, data, wanted] of cases) {
      const { adapter, asked } = setUp({}, { format: 'xlsx' });
      const result = (await adapter.saveWorkbook({ data, title: 'Marks', saveAs: true })) as Record<string, unknown>;
      assert.deepEqual(asked, wanted, name);
      assert.equal((result['warnings'] as string[]).length, wanted.length - 1, name);
    }
  });

  test('a package save: the student is asked only without an owner, and the event names the kind of save', async () => {
    const cases = [
      { name: 'first save', open: null, saveAs: false, owner, event: 'create-and-save', canceled: false },
      { name: 'first save, prompt cancelled', open: null, saveAs: false, owner: async () => null, event: null, canceled: true },
      { name: 'same package', open: openPackage, saveAs: false, owner: undefined, event: 'save', canceled: false },
      { name: 'copy of a package', open: openPackage, saveAs: true, owner: undefined, event: 'save-as', canceled: false },
    ];
    for (const c of cases) {
      const { adapter, packages, host } = setUp({ pick_workbook: c.open }, { format: 'tcalc' });
      if (c.open) await adapter.openWorkbook({ deferAdoption: false });
      const result = (await adapter.saveWorkbook({
        data: book,
        title: 'Marks',
        saveAs: c.saveAs,
        ...(c.owner ? { requestStudentOwner: c.owner } : {}),
      })) as Record<string, unknown>;
      assert.equal(result['canceled'] === true, c.canceled, c.name);
      assert.equal(packages.builds[0]?.['eventType'] ?? null, c.event, c.name);
      if (!c.canceled) {
        assert.equal(host.named('write_workbook')[0]?.args['bytesBase64'], 'UEsFBg==', c.name);
        assert.equal(packages.builds[0]?.['studentOwnerMode'], 'required', c.name);
      }
    }
  });

  test('ODS warnings are asked about, at most ten of them', async () => {
    const host = fakeHost({ pick_save: { token: 't', path: '/x/M.ods', format: 'ods' } });
    const { dialogs, asked } = scriptedDialogs({ confirms: [false] });
    const texts: string[] = [];
    const adapter = createDesktopAdapter({
      call: host.call,
      doc: { title: '' } as unknown as Document,
      packages: fakePackages(),
      dialogs: { ...dialogs, confirm: async (text) => (texts.push(text), dialogs.confirm(text)) },
      writeOds: async () => ({ bytes: new Uint8Array(1), warnings: Array.from({ length: 12 }, (_, i) => `w${i}`) }),
      language: () => 'en',
    });
    const result = await adapter.exportOds({ data: book, title: 'Marks' });
    assert.deepEqual(result, { canceled: true });
    assert.equal(asked.length, 1);
    assert.equal(texts[0], `Some features may change in the ODS copy. Save the supported content?\n\n${Array.from({ length: 10 }, (_, i) => `w${i}`).join('\n')}`);
    assert.equal(host.named('pick_save').length, 0);
  });
});

describe('desktop adapter: copies and the rest', () => {
  test('a CSV copy is written as UTF-8 and does not become the current file', async () => {
    const { adapter, host } = setUp({ pick_workbook: openPackage, pick_save: { token: 'csv-1', path: '/home/ana/Marks.csv', format: 'csv' } });
    await adapter.openWorkbook({ deferAdoption: false });
    const result = await adapter.exportCsv({ text: 'Čedo,1', title: 'Marks' });
    assert.deepEqual(result, { token: 'csv-1', path: '/home/ana/Marks.csv', format: 'csv' });
    assert.deepEqual(host.named('pick_save')[0]?.args, { kind: 'csv', title: 'Marks', protectToken: TOKEN });
    assert.equal(Buffer.from(String(host.named('write_workbook')[0]?.args['bytesBase64']), 'base64').toString('utf8'), 'Čedo,1');
    assert.equal(adapter.currentFile()?.format, 'tcalc');
  });

  test('evidence of the current file', async () => {
    const { adapter } = setUp({ pick_workbook: openPackage });
    assert.deepEqual(adapter.getCurrentEvidence(), { available: false, reason: 'unsaved' });
    await adapter.openWorkbook({ deferAdoption: false });
    const evidence = adapter.getCurrentEvidence() as Record<string, unknown>;
    assert.equal(evidence['available'], true);
    assert.equal('bytes' in evidence, false);
    adapter.newIdentity();
    assert.equal(adapter.getCurrentEvidence().available, false);
  });

  test('preferences bridge', async () => {
    const cases: Array<[unknown, unknown]> = [
      [null, { ui: { appearance: 'light' } }],
      [{ ui: { appearance: 'dark', language: 'hr' } }, { ui: { appearance: 'dark', language: 'hr' } }],
      [new Error('unreadable'), { ui: { appearance: 'light' } }],
    ];
    for (const [stored, wanted] of cases) {
      const { adapter } = setUp({ preferences_read: stored });
      assert.deepEqual(await adapter.suiteStorageGet('settings'), wanted);
    }
    const { adapter, host } = setUp();
    assert.equal(await adapter.suiteStorageGet('other'), null);
    assert.equal(await adapter.suiteStorageSet('other', 1), false);
    assert.equal(await adapter.suiteStorageDelete('settings'), true);
    assert.deepEqual(host.named('preferences_write')[0]?.args, { settings: {} });
  });

  test('openExternal is true only when the host opened the address', async () => {
    const opened = setUp();
    assert.equal(await opened.adapter.openExternal('https://example.org'), true);
    assert.deepEqual(opened.host.named('open_url')[0]?.args, { url: 'https://example.org' });
    const refused = setUp({ open_url: new Error('Only web and e-mail addresses can be opened.') });
    assert.equal(await refused.adapter.openExternal('file:///etc/passwd'), false);
  });
});
