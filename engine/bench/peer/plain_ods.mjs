// A plain ODS file of a workload's numbers and formulas, for the spreadsheet peers when the
// product's own ODS writer refuses a workload for its size (the million workload expands past
// its archive limit). Entries are stored, not compressed: the peers read them either way.
import { writeFileSync } from 'node:fs';

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A ZIP archive of stored entries, [name, Buffer] in order (the mimetype entry first).
function storedZip(entries) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const [name, data] of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(20, 6);
    entry.writeUInt32LE(crc, 16);
    entry.writeUInt32LE(data.length, 20);
    entry.writeUInt32LE(data.length, 24);
    entry.writeUInt16LE(nameBytes.length, 28);
    entry.writeUInt32LE(offset, 42);
    central.push(entry, nameBytes);
    parts.push(local, nameBytes, data);
    offset += local.length + nameBytes.length + data.length;
  }
  const centralSize = central.reduce((n, b) => n + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(centralSize, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, ...central, end]);
}

// "=A1*2+1" as OpenFormula: references in brackets with a leading dot.
function openFormula(f) {
  return 'of:' + f.replace(/(\$?[A-Z]{1,3}\$?\d+)(?::(\$?[A-Z]{1,3}\$?\d+))?/g, (_, a, b) => (b ? `[.${a}:.${b}]` : `[.${a}]`));
}

const escapeXml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

export function writePlainOds(w, file) {
  const rows = new Map();
  for (const [r, c, rec] of w.cells) {
    if (!rows.has(r)) rows.set(r, []);
    rows.get(r).push([c, rec]);
  }
  const out = [
    '<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" ' +
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"><office:body><office:spreadsheet>' +
      '<table:table table:name="Sheet1">',
  ];
  let nextRow = 0;
  for (const r of [...rows.keys()].sort((a, b) => a - b)) {
    if (r > nextRow) out.push(`<table:table-row table:number-rows-repeated="${r - nextRow}"><table:table-cell/></table:table-row>`);
    let row = '<table:table-row>';
    let nextCol = 0;
    for (const [c, rec] of rows.get(r).sort((a, b) => a[0] - b[0])) {
      if (c > nextCol) row += `<table:table-cell table:number-columns-repeated="${c - nextCol}"/>`;
      row += rec.f !== undefined
        ? `<table:table-cell table:formula="${escapeXml(openFormula(rec.f))}"/>`
        : `<table:table-cell office:value-type="float" office:value="${rec.v}"/>`;
      nextCol = c + 1;
    }
    out.push(row + '</table:table-row>');
    nextRow = r + 1;
  }
  out.push('</table:table></office:spreadsheet></office:body></office:document-content>');
  const manifest =
    '<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">' +
    '<manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>' +
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>';
  writeFileSync(
    file,
    storedZip([
      ['mimetype', Buffer.from('application/vnd.oasis.opendocument.spreadsheet')],
      ['content.xml', Buffer.from(out.join('\n'))],
      ['META-INF/manifest.xml', Buffer.from(manifest)],
    ]),
  );
}
