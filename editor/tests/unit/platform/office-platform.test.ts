import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { memoryStore } from '../../../src/platform/key-value-store';
import { createWebPrimitives, fileExt, mimeForExt, normalizeConfig, officePlatformCore } from '../../../src/platform/office-platform';
import { createFacade, UNSUPPORTED } from '../../../src/platform/platform-facade';

describe('platform core', () => {
  test('configuration defaults, the primary format first and no duplicates', () => {
    assert.deepEqual(normalizeConfig({}), {
      appName: 'Tavro', appId: 'tavro-app', projectType: 'project', extension: 'json', mime: 'application/json',
      storageNamespace: 'tavro-study', supportedFormats: ['json'], primaryFormat: 'json',
    });
    const sheets = normalizeConfig({ appName: 'Tavro Calculate', extension: '.TCALC', supportedFormats: ['ods', 'TCALC', 'xlsx', 'ods'] });
    assert.deepEqual(sheets.supportedFormats, ['tcalc', 'ods', 'xlsx']);
    assert.equal(sheets.extension, 'tcalc');
  });

  test('extensions, safe names and media types', () => {
    const exts: Array<[string, string]> = [['Marks.TCALC', 'tcalc'], ['a.b.ods', 'ods'], ['noext', ''], ['odd.t-x', ''], ['trailing.', '']];
    for (const [name, ext] of exts) assert.equal(fileExt(name), ext, name);
    const bases: Array<[string, string[], string]> = [
      ['a/b\\c:d*e?f"g<h>i|j', [], 'a-b-c-d-e-f-g-h-i-j'],
      ['  ', [], 'untitled'],
      ['Marks.tcalc.TCALC', ['tcalc'], 'Marks.tcalc'],
      ['C:\\\\x', [], 'C-x'],
    ];
    for (const [value, strip, want] of bases) assert.equal(officePlatformCore.safeBase(value, strip), want, value);
    assert.equal(mimeForExt('ODS'), 'application/vnd.oasis.opendocument.spreadsheet');
    assert.equal(mimeForExt('m4v'), 'video/x-m4v');
    assert.equal(mimeForExt('exe'), 'application/octet-stream');
  });

  test('Base64 both ways, with a data-URL prefix accepted', () => {
    const bytes = new Uint8Array(70000).map((_, i) => i % 251);
    const text = officePlatformCore.bytesBase64(bytes);
    assert.deepEqual(officePlatformCore.base64Bytes(text), bytes);
    assert.deepEqual(officePlatformCore.base64Bytes('data:application/octet-stream;base64,AAEC'), new Uint8Array([0, 1, 2]));
    assert.equal(officePlatformCore.bytesText(new TextEncoder().encode('Čedo')), 'Čedo');
  });
});

describe('platform facade', () => {
  const fakeWindow = { navigator: {}, document: {} } as unknown as Window;

  test('an operation calls the adapter member, else a fallback name, else the browser, else is unsupported', async () => {
    const calls: string[] = [];
    const desktop = createFacade({
      adapter: { openWorkbook: async () => (calls.push('openWorkbook'), { path: 'a' }), printHtml: async () => (calls.push('printHtml'), {}), saveProject: async () => (calls.push('saveProject'), {}) },
      config: { extension: 'tcalc' },
      web: null,
      desktop: true,
    });
    await desktop.openFile();
    await desktop.print('<p>x</p>');
    await desktop.saveFile({});
    assert.deepEqual(calls, ['openWorkbook', 'printHtml', 'saveProject']);
    assert.deepEqual(await desktop.pickMedia(), UNSUPPORTED);
    assert.deepEqual(await desktop.openExternal('https://example.org'), UNSUPPORTED);
    assert.equal(desktop.mode, 'desktop');
    assert.equal(desktop.capabilities.fileOpen, true);
    assert.equal(desktop.capabilities.mediaPicker, false);
  });

  test('Save As asks the adapter to save as; the recent list is the host\'s on the desktop', async () => {
    const saved: unknown[] = [];
    const facade = createFacade({
      adapter: { saveWorkbook: async (p: unknown) => (saved.push(p), {}), listRecentWorkbooks: async () => ['/home/ana/Marks.tcalc', 'C:\\x\\B.ods'] },
      config: {},
      web: null,
      desktop: true,
    });
    await facade.saveFileAs({ title: 'M' });
    assert.deepEqual(saved, [{ title: 'M', saveAs: true }]);
    assert.deepEqual(await facade.recentFiles.list(), [
      { name: 'Marks.tcalc', path: '/home/ana/Marks.tcalc' },
      { name: 'B.ods', path: 'C:\\x\\B.ods' },
    ]);
  });

  test('the browser keeps recent lists under the platform keys, newest first, unique by path, capped', async () => {
    const store = memoryStore();
    const web = createWebPrimitives(fakeWindow, { appId: 'tavro-calculate-orv' }, store);
    for (let i = 0; i < 25; i += 1) await web.recentFiles.record({ name: `B${i}.tcalc`, path: `id-${i % 22}` });
    const rows = await web.recentFiles.list();
    assert.equal(rows.length, 20);
    assert.equal(rows[0]?.path, 'id-2');
    assert.equal(new Set(rows.map((r) => r.path)).size, 20);
    assert.ok(store.data.has('tavro-study:platform:tavro-calculate-orv:recent-files'));
    await web.suiteRecentFiles.record({ path: 'x.ods' });
    assert.deepEqual((store.data.get('tavro-study:suite:recent-files') as Array<{ format: string }>).map((r) => r.format), ['ods']);
    await web.suiteStorage.set('settings', { a: 1 });
    assert.deepEqual(store.data.get('tavro-study:suite:settings'), { a: 1 });
  });
});
