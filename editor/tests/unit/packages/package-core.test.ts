import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { deflateRawSync, inflateRawSync } from 'node:zlib';
import { crc32 } from '../../../src/packages/crc32';
import { createPackageCore } from '../../../src/packages/package-core';

const core = createPackageCore();
const nodeCore = createPackageCore({
  deflateRaw: (data) => new Uint8Array(deflateRawSync(data)),
  inflateRaw: (body) => new Uint8Array(inflateRawSync(body)),
});
const utf8 = new TextEncoder();

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

// Rewrites the central-directory fields of one entry, as a damaged or hostile archive would have.
function patchDirectory(bytes: Uint8Array, entry: number, patch: (v: DataView, at: number) => void): Uint8Array {
  const copy = bytes.slice();
  const v = view(copy);
  let at = v.getUint32(copy.length - 22 + 16, true);
  for (let i = 0; i < entry; i += 1) at += 46 + v.getUint16(at + 28, true);
  patch(v, at);
  return copy;
}

describe('normalizeName', () => {
  const cases: [string, string][] = [
    ['/a\\b/./c', 'a/b/c'],
    ['//x//y/', 'x/y'],
    ['mimetype', 'mimetype'],
  ];
  for (const [input, output] of cases) {
    test(`${JSON.stringify(input)} becomes ${output}`, () => assert.equal(core.normalizeName(input), output));
  }
  const refused: [string, string][] = [
    ['', 'Invalid package entry name.'],
    ['a\0b', 'Invalid package entry name.'],
    ['a/../b', 'Unsafe package entry path.'],
    ['..\\evil', 'Unsafe package entry path.'],
  ];
  for (const [input, message] of refused) {
    test(`${JSON.stringify(input)} is refused`, () => assert.throws(() => core.normalizeName(input), { message }));
  }
});

describe('writing', () => {
  test('records carry the exact header fields', () => {
    const bytes = core.buildStored([{ name: 'a.txt', data: 'hi' }]);
    const v = view(bytes);
    assert.equal(v.getUint32(0, true), 0x04034b50);
    assert.equal(v.getUint16(4, true), 20);
    assert.equal(v.getUint16(6, true), 0x0800);
    assert.equal(v.getUint16(8, true), 0);
    assert.ok(v.getUint16(12, true) >> 9 >= 0, 'date field present');
    assert.equal(v.getUint32(14, true), crc32(utf8.encode('hi')));
    assert.equal(v.getUint32(18, true), 2);
    assert.equal(v.getUint32(22, true), 2);
    assert.equal(v.getUint16(28, true), 0);
    const dir = 30 + 5 + 2;
    assert.equal(v.getUint32(dir, true), 0x02014b50);
    assert.equal(v.getUint16(dir + 4, true), 20);
    assert.equal(v.getUint32(dir + 42, true), 0);
    const end = bytes.length - 22;
    assert.equal(v.getUint32(end, true), 0x06054b50);
    assert.equal(v.getUint16(end + 8, true), 1);
    assert.equal(v.getUint32(end + 12, true), 46 + 5);
    assert.equal(v.getUint32(end + 16, true), dir);
    assert.equal(v.getUint16(end + 20, true), 0);
  });

  test('CRC-32 matches the standard check value', () => {
    assert.equal(crc32(utf8.encode('123456789')), 0xcbf43926);
  });

  test('preserved entries keep body, method, size and CRC; others are stored', async () => {
    const source = nodeCore.buildZipSync([{ name: 'media/big.txt', data: 'x'.repeat(5000) }]);
    const session = await core.open(source);
    const preserved = session.compressedEntry('media/big.txt');
    assert.ok(preserved);
    assert.equal(preserved.method, 8);
    const rebuilt = core.buildHybrid([{ name: 'new.json', data: '{}' }, preserved]);
    const again = await core.open(rebuilt);
    assert.deepEqual(again.list(), ['new.json', 'media/big.txt']);
    const copy = again.compressedEntry('media/big.txt');
    assert.deepEqual(copy?.compressedData, preserved.compressedData);
    assert.equal(copy?.crc32, preserved.crc32);
    assert.equal(await again.text('media/big.txt'), 'x'.repeat(5000));
    assert.equal(again.entry('new.json')?.method, 0);
  });

  test('refuses preserved methods other than 0 and 8, and oversize builds', () => {
    assert.throws(
      () => core.buildHybrid([{ name: 'x', compressedData: new Uint8Array(1), method: 12, size: 1, crc32: 0 }]),
      { message: 'Unsupported preserved ZIP compression for x.' },
    );
    assert.throws(
      () => core.buildHybrid([{ name: 'x', compressedData: new Uint8Array(1), method: 8, size: core.MAX_ENTRY + 1 }]),
      { message: 'Package too large.' },
    );
    const half = { compressedData: new Uint8Array(1), method: 8, size: core.MAX_ENTRY };
    assert.throws(() => core.buildHybrid([{ name: 'a', ...half }, { name: 'b', ...half }, { name: 'c', ...half }]), {
      message: 'Package too large.',
    });
    const many = Array.from({ length: core.MAX_ENTRIES + 1 }, (_, i) => ({ name: `f${i}`, data: '' }));
    assert.throws(() => core.buildStored(many), { message: 'Package contains too many entries.' });
  });

  test('archives pass unzip -t and Python zipfile, stored and deflated', () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'tavro-zip-'));
    try {
      const entries = [
        { name: 'a.txt', data: 'alpha\n'.repeat(100) },
        { name: 'sub/č.json', data: '{"x":1}' },
        { name: 'empty', data: new Uint8Array(0) },
      ];
      for (const [label, bytes] of [
        ['stored', core.buildStored(entries)],
        ['deflated', nodeCore.buildZipSync(entries)],
      ] as const) {
        const file = path.join(dir, `${label}.zip`);
        writeFileSync(file, bytes);
        const unzip = spawnSync('unzip', ['-t', file], { encoding: 'utf8' });
        assert.equal(unzip.status, 0, unzip.stdout + unzip.stderr);
        assert.match(unzip.stdout, /No errors detected/);
        const script =
          'import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n' +
          'print("|".join(i.filename for i in z.infolist()))\nprint(z.read("a.txt").decode().count("alpha"))';
        const py = spawnSync('python3', ['-c', script, file], { encoding: 'utf8' });
        assert.equal(py.status, 0, py.stderr);
        assert.equal(py.stdout, 'a.txt|sub/č.json|empty\n100\n');
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('indexing and reading', () => {
  const sample = () => core.buildStored([{ name: 'one.txt', data: 'one' }, { name: 'two.txt', data: 'two' }]);

  test('index entries are frozen and ordered', () => {
    const index = core.indexZip(sample());
    assert.deepEqual(index.entries.map((e) => e.name), ['one.txt', 'two.txt']);
    assert.ok(Object.isFrozen(index.entries[0]));
    assert.equal(index.byName.get('two.txt')?.size, 3);
  });

  const damaged: [string, () => Uint8Array, string][] = [
    ['no end record', () => new Uint8Array(100), 'Invalid ZIP package.'],
    [
      'a 70,000-byte comment',
      () => {
        const bytes = sample();
        const out = new Uint8Array(bytes.length + 70000);
        out.set(bytes);
        view(out).setUint16(bytes.length - 2, 65535, true);
        return out;
      },
      'Invalid ZIP package.',
    ],
    ['a bad directory signature', () => patchDirectory(sample(), 1, (v, at) => v.setUint32(at, 0x12345678, true)), 'Damaged ZIP directory.'],
    ['a declared size over 128 MiB', () => patchDirectory(sample(), 0, (v, at) => v.setUint32(at + 24, 134217729, true)), 'Package entry too large.'],
    ['a duplicate name', () => core.buildStored([{ name: 'a/b', data: '1' }, { name: '/a/./b', data: '2' }]), 'Duplicate package entry: a/b'],
    ['a ".." name', () => patchDirectory(sample(), 0, (v, at) => { v.setUint8(at + 46, 0x2e); v.setUint8(at + 47, 0x2e); v.setUint8(at + 48, 0x2f); }), 'Unsafe package entry path.'],
  ];
  for (const [name, make, message] of damaged) {
    test(`refuses an archive with ${name}`, () => assert.throws(() => core.indexZip(make()), { message }));
  }

  test('a comment up to 65,536 bytes is still found', () => {
    const bytes = sample();
    const out = new Uint8Array(bytes.length + 65535);
    out.set(bytes);
    view(out).setUint16(bytes.length - 2, 65535, true);
    assert.equal(core.indexZip(out).entries.length, 2);
  });

  test('more than 20000 entries are refused', () => {
    const end = new Uint8Array(22);
    view(end).setUint32(0, 0x06054b50, true);
    view(end).setUint16(10, 20001, true);
    assert.throws(() => core.indexZip(end), { message: 'Package contains too many entries.' });
  });

  const unreadable: [string, (bytes: Uint8Array) => Uint8Array, string][] = [
    ['encrypted', (b) => patchDirectory(b, 0, (v, at) => v.setUint16(at + 8, 0x0801, true)), 'Encrypted packages are unsupported.'],
    ['a bad local header', (b) => { const c = b.slice(); view(c).setUint32(0, 0, true); return c; }, 'Damaged ZIP local header: one.txt'],
    ['a body past the end', (b) => patchDirectory(b, 0, (v, at) => v.setUint32(at + 20, 1_000_000, true)), 'Truncated ZIP entry: one.txt'],
    ['method 12', (b) => patchDirectory(b, 0, (v, at) => v.setUint16(at + 10, 12, true)), 'Compressed ZIP requires DecompressionStream.'],
  ];
  // Stored bodies (offset 30 + name) and directory CRC fields (offset 16) changed as a damaged copy would.
  const bodyByte = (b: Uint8Array) => { const c = b.slice(); c[30 + 'one.txt'.length] = 0x4f; return c; };
  unreadable.push(
    ['a changed byte of stored data', bodyByte, 'Damaged ZIP entry (checksum mismatch): one.txt'],
    ['a zeroed CRC field', (b) => patchDirectory(b, 0, (v, at) => v.setUint32(at + 16, 0, true)), 'Damaged ZIP entry (checksum mismatch): one.txt'],
  );
  for (const [name, damage, message] of unreadable) {
    test(`reading an entry with ${name} fails`, async () => {
      const session = await core.open(damage(sample()));
      await assert.rejects(session.read('one.txt'), { message });
      assert.throws(() => session.readSync('one.txt'), { message });
    });
  }

  test('Deflate needs the decompressor: async works, the editor has no sync inflate', async () => {
    const bytes = nodeCore.buildZipSync([{ name: 'z.txt', data: 'zz'.repeat(1000) }]);
    const session = await core.open(bytes);
    assert.equal(session.entry('z.txt')?.method, 8);
    assert.equal(await session.text('z.txt'), 'zz'.repeat(1000));
    const fresh = core.openSync(bytes);
    assert.throws(() => fresh.readSync('z.txt'), { message: 'Compressed ZIP requires DecompressionStream.' });
    assert.equal(nodeCore.openSync(bytes).textSync('z.txt'), 'zz'.repeat(1000));
  });

  test('a Deflate bomb stops at the entry ceiling', async () => {
    const bomb = deflateRawSync(Buffer.alloc(core.MAX_ENTRY + 1024));
    const bytes = core.buildHybrid([
      { name: 'bomb', compressedData: new Uint8Array(bomb), method: 8, size: 10, crc32: 0 },
    ]);
    const session = await core.open(bytes);
    await assert.rejects(session.read('bomb'), { message: 'Package entry too large.' });
  });

  test('the session decodes an entry once and caps the decoded total', async () => {
    const zeros = Buffer.alloc(100 * 1024 * 1024);
    const mib100 = deflateRawSync(zeros);
    // Declared sizes are small: the decoded total must be counted from what is really decoded.
    const body = { compressedData: new Uint8Array(mib100), method: 8, size: 1, crc32: crc32(zeros) };
    const bytes = core.buildHybrid([{ name: 'a', ...body }, { name: 'b', ...body }, { name: 'c', ...body }]);
    const session = await core.open(bytes);
    const [first, again] = await Promise.all([session.read('a'), session.read('/a')]);
    assert.equal(first, again);
    await session.read('a');
    assert.equal(session.stats().decodedBytes, 100 * 1024 * 1024);
    await session.read('b');
    await assert.rejects(session.read('c'), { message: 'Package decoded data exceeds safety limit.' });
  });

  test('session members: id, list, has, entry copy, text of a missing entry, readMany', async () => {
    const bytes = sample();
    const session = await core.open(bytes);
    assert.ok(Object.isFrozen(session));
    assert.equal(session.version, '0.1.0');
    // FNV-1a of "<length>|one.txt|two.txt", computed independently.
    let h = 2166136261;
    for (const ch of `${bytes.length}|one.txt|two.txt`) h = Math.imul(h ^ ch.charCodeAt(0), 16777619) >>> 0;
    assert.equal(session.id, `pkg-${h.toString(36)}`);
    assert.deepEqual(session.list(), ['one.txt', 'two.txt']);
    assert.equal(session.has('/two.txt'), true);
    assert.equal(await session.text('nope'), '');
    assert.equal(await session.read('nope'), undefined);
    assert.deepEqual([...(await session.readMany(['two.txt', 'nope'])).keys()], ['two.txt']);
    assert.deepEqual([...(await session.readMany((n) => n.startsWith('o'))).keys()], ['one.txt']);
    assert.deepEqual([...(await core.readZip(bytes, new Set(['one.txt']))).keys()], ['one.txt']);
    assert.deepEqual(session.stats(), { byteLength: bytes.length, entryCount: 2, decodedBytes: 6, cachedEntries: 2, unreadEntries: 0 });
    assert.deepEqual(session.sourceDescriptor.entries[0], { name: 'one.txt', size: 3, compressedSize: 3, method: 0 });
  });
});

describe('package formats and manifests', () => {
  test('ODF: mimetype is trimmed, media by folder or manifest type', async () => {
    const manifest = `<?xml version="1.0"?><manifest:manifest xmlns:manifest="x">
      <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
      <manifest:file-entry manifest:media-type='image/png' manifest:full-path='./Other/p&amp;q.png'/>
      <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>`;
    const bytes = core.buildStored([
      { name: 'mimetype', data: 'application/vnd.oasis.opendocument.spreadsheet\n' },
      { name: 'content.xml', data: '<x/>' },
      { name: 'META-INF/manifest.xml', data: manifest },
      { name: 'PICTURES/a.png', data: 'png' },
      { name: 'Other/p&q.png', data: 'png' },
      { name: 'pictures.txt', data: 'not media' },
    ]);
    const session = await core.open(bytes);
    assert.deepEqual(await session.format(), { family: 'odf', format: 'ods', mime: core.MIME.ods });
    assert.equal((await session.odfManifest()).get('Other/p&q.png'), 'image/png');
    assert.deepEqual(await session.mediaParts(), ['PICTURES/a.png', 'Other/p&q.png']);
  });

  test('OOXML: detection, content types, relationships and media', async () => {
    const types = `<Types><Default Extension="PNG" ContentType="image/png"/><Default Extension="xml" ContentType="application/xml"/>
      <Override PartName="/xl/workbook.xml" ContentType="wb"/><Override PartName="/xl/clip.bin" ContentType="video/mp4"/></Types>`;
    const rels = `<Relationships><Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/>
      <Relationship Type="no-id" Target="x"/><Relationship Id="rId2" Type="h" Target="https://e.example/a" TargetMode="External"/></Relationships>`;
    const bytes = core.buildStored([
      { name: '[Content_Types].xml', data: types },
      { name: 'word/other.xml', data: '' },
      { name: 'xl/workbook.xml', data: '<workbook/>' },
      { name: 'xl/_rels/workbook.xml.rels', data: rels },
      { name: 'xl/media/image1.emf', data: '' },
      { name: 'xl/a.png', data: '' },
      { name: 'xl/clip.bin', data: '' },
    ]);
    const session = await core.open(bytes);
    assert.deepEqual(await session.format(), { family: 'ooxml', format: 'xlsx', mime: core.MIME.xlsx });
    const found = await session.relationships('/xl/workbook.xml');
    assert.deepEqual(found.map((r) => [r.id, r.targetMode, r.sourcePart]), [
      ['rId1', 'Internal', 'xl/workbook.xml'],
      ['rId2', 'External', 'xl/workbook.xml'],
    ]);
    assert.equal((await session.contentTypes()).defaults.get('png'), 'image/png');
    assert.deepEqual(await session.mediaParts(), ['xl/media/image1.emf', 'xl/a.png', 'xl/clip.bin']);
  });

  test('an archive of neither kind has empty format texts', async () => {
    const session = await core.open(core.buildStored([{ name: 'manifest.json', data: '{}' }]));
    assert.deepEqual(await session.format(), { family: '', format: '', mime: '' });
  });

  const parts: [string, string][] = [
    ['', '_rels/.rels'],
    ['/', '_rels/.rels'],
    ['xl/workbook.xml', 'xl/_rels/workbook.xml.rels'],
    ['/doc.xml', '_rels/doc.xml.rels'],
  ];
  for (const [part, rels] of parts) {
    test(`relsPartFor(${JSON.stringify(part)})`, () => assert.equal(core.relsPartFor(part), rels));
  }

  const targets: [string, string, string][] = [
    ['xl/workbook.xml', 'worksheets/sheet1.xml', 'xl/worksheets/sheet1.xml'],
    ['xl/worksheets/sheet1.xml', '../media/./a.png', 'xl/media/a.png'],
    ['xl/workbook.xml', '/xl//styles.xml', 'xl/styles.xml'],
    ['xl/workbook.xml', 'https://example.org/x/../y', 'https://example.org/x/../y'],
    ['xl/workbook.xml', '#Sheet1!A1', '#Sheet1!A1'],
    ['', 'xl/workbook.xml', 'xl/workbook.xml'],
  ];
  for (const [source, target, resolved] of targets) {
    test(`resolveTarget(${source}, ${target})`, () => assert.equal(core.resolveTarget(source, target), resolved));
  }
});
