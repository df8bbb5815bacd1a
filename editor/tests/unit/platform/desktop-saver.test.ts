import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { DocumentSource } from '../../../src/export/export-client';
import type { PackageRequest } from '../../../src/export/save-jobs';
import { createDesktopAdapter, MAX_WRITE_TEXT, TOO_LARGE, type PackageTools } from '../../../src/platform/desktop-adapter';
import type { AdapterDialogs } from '../../../src/platform/dialogs/adapter-dialogs';
import { fakeHost } from './fake-host';

// Saves whose heavy steps run off the page: the adapter takes the streamed document and the
// saver's results, and never builds the document or the package itself.
const stream: DocumentSource = async () => undefined;
const owner = async () => ({ firstName: 'Ana', lastName: 'Horvat' });
const refusedBuild = (): never => {
  throw new Error('the page built the package');
};

function setUp(options: { sizes?: { text?: number; base64?: number }; loses?: boolean; format?: 'tcalc' | 'xlsx' | 'ods' } = {}) {
  const host = fakeHost({ pick_save: (args: Record<string, unknown>) => ({ token: `t-${String(args['kind'])}`, path: `/home/ana/M.${String(args['kind'])}`, format: args['kind'] }) });
  const asked: string[] = [];
  const dialogs: AdapterDialogs = {
    chooseFormat: async () => options.format ?? 'tcalc',
    confirm: async (text) => (asked.push(text.split('\n')[0] ?? ''), true),
    unsavedChanges: async () => 'cancel',
  };
  const packs: PackageRequest[] = [];
  const documents: DocumentSource[] = [];
  const packages: PackageTools = { options: { schema: 'tavro.calculate' }, inspect: refusedBuild, build: refusedBuild, migrate: (c) => c };
  const adapter = createDesktopAdapter({
    call: host.call,
    doc: { title: '' } as unknown as Document,
    packages,
    dialogs,
    writeOds: async (document) => {
      documents.push(document);
      return { bytes: new Uint8Array(1), warnings: [], base64: 'A'.repeat(options.sizes?.base64 ?? 4) };
    },
    saver: {
      encode: async (text) => `utf8:${text}`,
      text: async (document) => {
        documents.push(document);
        return { text: 'x'.repeat(options.sizes?.text ?? 2), xlsxLoses: options.loses === true };
      },
      pack: async (document, request) => {
        documents.push(document);
        packs.push(request);
        return { buffer: new Uint8Array([1]), blob: new Blob([new Uint8Array([1])]), base64: 'B'.repeat(options.sizes?.base64 ?? 4), manifest: { projectId: 'p' }, authorship: { studentOwner: { firstName: 'Ana' } }, verification: { status: 'verified' } };
      },
    },
    language: () => 'en',
  });
  return { adapter, host, asked, packs, documents };
}

describe('desktop adapter: saves made off the page', () => {
  test('each format sends what the saver made, from the streamed document', async () => {
    const cases = [
      { format: 'tcalc' as const, field: 'bytesBase64', sent: 'BBBB' },
      { format: 'xlsx' as const, field: 'dataText', sent: 'xx' },
      { format: 'ods' as const, field: 'bytesBase64', sent: 'AAAA' },
    ];
    for (const c of cases) {
      const { adapter, host, documents } = setUp({ format: c.format });
      const result = (await adapter.saveWorkbook({ document: () => stream, title: 'M', saveAs: true, requestStudentOwner: owner })) as Record<string, unknown>;
      assert.equal(result['format'], c.format, c.format);
      assert.equal(host.named('write_workbook')[0]?.args[c.field], c.sent, c.format);
      assert.deepEqual(documents, [stream], c.format);
    }
  });

  test('a package saved again hands on the previous package as the Blob made with it, and names the save', async () => {
    const { adapter, packs } = setUp();
    await adapter.saveWorkbook({ document: () => stream, title: 'M', requestStudentOwner: owner });
    await adapter.saveWorkbook({ document: () => stream, title: 'M' });
    assert.deepEqual(packs.map((p) => [p.eventType, p.previousBytes?.length ?? 0, p.previousBlob?.size ?? 0, p.studentOwnerMode]), [
      ['create-and-save', 0, 0, 'required'],
      ['save', 0, 1, 'required'],
    ]);
    assert.equal('blob' in (adapter.currentFile() ?? {}), false);
  });

  test('a CSV copy is encoded by the saver, and refused when over the limit before a file is chosen', async () => {
    const { adapter, host } = setUp();
    await adapter.exportCsv({ text: 'a,b', title: 'Marks' });
    assert.equal(host.named('write_workbook')[0]?.args['bytesBase64'], 'utf8:a,b');
    const big = setUp();
    await assert.rejects(big.adapter.exportCsv({ text: 'x'.repeat(MAX_WRITE_TEXT), title: 'Marks' }), new RegExp(TOO_LARGE));
    assert.equal(big.host.named('pick_save').length, 0);
  });

  test("the XLSX question follows the saver's finding", async () => {
    for (const loses of [false, true]) {
      const { adapter, asked } = setUp({ format: 'xlsx', loses });
      const result = (await adapter.saveWorkbook({ document: () => stream, title: 'M', saveAs: true })) as Record<string, unknown>;
      assert.equal(asked.length, loses ? 1 : 0);
      assert.equal((result['warnings'] as string[]).length, loses ? 1 : 0);
    }
  });

  test('a file over the host limit is refused before it is sent, and ODS or XLSX before a file is chosen', async () => {
    const over = MAX_WRITE_TEXT + 1;
    const cases = [
      { format: 'ods' as const, sizes: { base64: over }, picked: 0 },
      { format: 'xlsx' as const, sizes: { text: over }, picked: 0 },
      { format: 'tcalc' as const, sizes: { base64: over }, picked: 1 },
    ];
    for (const c of cases) {
      const { adapter, host } = setUp({ format: c.format, sizes: c.sizes });
      await assert.rejects(adapter.saveWorkbook({ document: () => stream, title: 'M', saveAs: true, requestStudentOwner: owner }), new RegExp(TOO_LARGE), c.format);
      assert.equal(host.named('pick_save').length, c.picked, c.format);
      assert.equal(host.named('write_workbook').length, 0, c.format);
      assert.equal(adapter.currentFile(), null, c.format);
    }
    const { adapter, host } = setUp({ sizes: { base64: MAX_WRITE_TEXT } });
    await adapter.saveWorkbook({ document: () => stream, title: 'M', requestStudentOwner: owner });
    assert.equal(host.named('write_workbook').length, 1);
  });
});
