import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { barcodeSvg, escapeSvgText } from '../../../src/ui/codes/barcode-svg';
import { gs1CheckDigit, numericDigits } from '../../../src/ui/codes/check-digits';
import { code128Check, symbolRuns, type BarcodeFormat, type Run } from '../../../src/ui/codes/linear-symbols';
import { qrMatrix, qrSvg } from '../../../src/ui/codes/qr-code';
import { createCodeGenerator } from '../../../src/ui/codes/service';

const dir = mkdtempSync(path.join(os.tmpdir(), 'tavro-codes-'));
after(() => rmSync(dir, { recursive: true, force: true }));

// A symbol drawn into a PNG and read by zbar, an independent barcode reader.
function scan(width: number, height: number, dark: (x: number, y: number) => boolean, binary = false): string {
  const png = new PNG({ width, height });
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const v = dark(x, y) ? 0 : 255;
      png.data[i] = v;
      png.data[i + 1] = v;
      png.data[i + 2] = v;
      png.data[i + 3] = 255;
    }
  const file = path.join(dir, `symbol-${Math.random().toString(36).slice(2)}.png`);
  writeFileSync(file, PNG.sync.write(png));
  // Raw bytes for QR Codes: the reader would otherwise guess the text encoding.
  const out = execFileSync('zbarimg', binary ? ['--raw', '-q', '-Sbinary', file] : ['--raw', '-q', file]);
  return new TextDecoder().decode(out).replace(/\n$/, '');
}

function scanRuns(runs: Run[], quiet: number, scale = 3): string {
  const columns: boolean[] = Array(quiet).fill(false);
  for (const run of runs) for (let i = 0; i < run.width; i++) columns.push(run.bar);
  columns.push(...Array(quiet).fill(false));
  return scan(columns.length * scale, 80, (x) => columns[Math.floor(x / scale)] === true);
}

describe('code generator', () => {
  test('GS1 check digits and the digit rules', () => {
    assert.equal(gs1CheckDigit('400638133393'), 1);
    assert.equal(numericDigits('EAN-13', '4006-381 33393', 13), '4006381333931');
    assert.equal(numericDigits('EAN-13', '4006381333931', 13), '4006381333931');
    assert.throws(() => numericDigits('EAN-13', '4006381333932', 13), { message: 'EAN-13 check digit is invalid.' });
    assert.throws(() => numericDigits('EAN-8', '12a4', 8), { message: 'EAN-8 requires digits only.' });
    assert.throws(() => numericDigits('UPC-A', '123', 12), { message: 'UPC-A requires 11 or 12 digits.' });
  });

  test('Code 128 check character and refusals', () => {
    assert.equal(code128Check('Ab1'), 11);
    assert.throws(() => symbolRuns('café', 'code128'), { message: 'Code 128 browser fallback supports printable ASCII characters.' });
    assert.throws(() => symbolRuns('a\tb', 'code128'));
    assert.throws(() => symbolRuns('', 'code128'), { message: 'Code 128 content is required.' });
    assert.throws(() => symbolRuns('A*B', 'code39'), { message: 'Code 39 contains unsupported characters.' });
    assert.throws(() => symbolRuns('x'.repeat(81), 'code128'), /too long/);
    assert.throws(() => barcodeSvg('1', 'pdf417'), { message: 'Unsupported barcode format: pdf417' });
  });

  test('every linear symbology is read back by an independent scanner', () => {
    const cases: [BarcodeFormat, string, string][] = [
      ['code128', 'Tavro 2027 / ok!', 'Tavro 2027 / ok!'],
      ['code39', 'ucenik-42', 'UCENIK-42'],
      ['ean13', '400638133393', '4006381333931'],
      ['ean8', '9638507', '96385074'],
      ['upca', '03600029145', '036000291452'],
      ['itf14', '1540014128876', '15400141288763'],
    ];
    for (const [format, text, read] of cases) {
      const { runs, label } = symbolRuns(text, format);
      const quiet = format === 'ean13' || format === 'ean8' || format === 'upca' ? 9 : 10;
      const scanned = scanRuns(runs, quiet);
      // zbar reports UPC-A as its EAN-13 form with the leading zero.
      assert.equal(format === 'upca' ? scanned.replace(/^0/, '') : scanned, read, format);
      assert.equal(label, read);
    }
  });

  test('QR codes of every level read back, with UTF-8 texts', () => {
    for (const level of ['L', 'M', 'Q', 'H'] as const) {
      const text = `Čvor ${level}: https://example.org/?q=šž`;
      const m = qrMatrix(text, level);
      const scale = 4;
      const quiet = 4;
      const side = (m.size + 2 * quiet) * scale;
      const read = scan(side, side, (x, y) => {
        const col = Math.floor(x / scale) - quiet;
        const row = Math.floor(y / scale) - quiet;
        return row >= 0 && col >= 0 && row < m.size && col < m.size && m.dark(row, col);
      }, true);
      assert.equal(read, text, level);
    }
  });

  test('QR drawing: version 1 for one character, 174 px with the defaults; refusals', async () => {
    assert.equal(qrMatrix('a').size, 21);
    assert.match(qrSvg('a'), /width="174" height="174"/);
    assert.throws(() => qrSvg(''), { message: 'QR Code content is required.' });
    assert.throws(() => qrMatrix('x'.repeat(3000)), /code length overflow/);
    const result = await createCodeGenerator().generateQrCode('hello');
    assert.equal(result.name, 'qr-code.svg');
    assert.match(result.dataUrl, /^data:image\/svg\+xml;base64,/);
  });

  test('labels are escaped in the drawing', () => {
    assert.equal(escapeSvgText('<b>&"x"'), '&lt;b&gt;&amp;&quot;x&quot;');
    const { svg, label } = barcodeSvg('<tag>&', 'code128');
    assert.equal(label, '<tag>&');
    assert.ok(svg.includes('&lt;tag&gt;&amp;') && !svg.includes('<tag>'));
  });
});
