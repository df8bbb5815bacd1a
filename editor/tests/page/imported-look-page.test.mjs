// @ts-check
// A formatted workbook that LibreOffice wrote opens in the grid looking as it does there: the
// file is made by LibreOffice from a script, imported by tavro-calc (the host's importer) and
// painted in headless Chromium; LibreOffice's own rendering of the sheet (its HTML export,
// shown in the same browser) is the other picture. Both are kept in the temporary folder to
// look at side by side, and the fills, borders and sizes are checked.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { frame, gridSession } from './support/grid-session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
const cli = path.join(root, 'build/native/cli/tavro-calc');
const { openGrid } = gridSession();

/** @param {string} command */
function installed(command) {
  try {
    execFileSync('sh', ['-c', `command -v ${command}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** @param {PNG} png @param {number} x @param {number} y */
function pixel(png, x, y) {
  const i = (png.width * Math.round(y) + Math.round(x)) * 4;
  return [png.data[i] ?? 0, png.data[i + 1] ?? 0, png.data[i + 2] ?? 0];
}

/** @param {number[]} got @param {string} hex */
function near(got, hex, tolerance = 24) {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return got.every((v, i) => Math.abs(v - (want[i] ?? 0)) <= tolerance);
}

/** Whether some pixel of the picture has this colour. @param {PNG} png @param {string} hex */
function contains(png, hex) {
  for (let y = 0; y < png.height; y += 2) for (let x = 0; x < png.width; x += 2) if (near(pixel(png, x, y), hex, 6)) return true;
  return false;
}

/** Start of each line from the document's sizes, hidden lines taking no room. */
function offsets(/** @type {Array<[number, number]>} */ sizes, /** @type {number[]} */ hidden, /** @type {number} */ fallback, /** @type {number} */ count) {
  const map = new Map(sizes);
  /** @type {number[]} */
  const out = [0];
  for (let i = 0; i < count; i++) out.push((out[i] ?? 0) + (hidden.includes(i) ? 0 : (map.get(i) ?? fallback)));
  return (/** @type {number} */ line) => out[line] ?? 0;
}

describe('an imported workbook looks as it did', () => {
  const ready = existsSync(cli) && installed('soffice');
  test('fills, borders, merges and sizes of a LibreOffice workbook reach the grid', { skip: !ready && 'needs tavro-calc and LibreOffice' }, async () => {
    const work = mkdtempSync(path.join(os.tmpdir(), 'tavro-look-'));
    execFileSync('python3', [path.join(root, 'formats/fidelity/make_fixtures.py'), work]);
    const xlsx = path.join(work, 'formatted.xlsx');
    const json = path.join(work, 'formatted.json');
    execFileSync(cli, ['convert', xlsx, json]);
    const doc = JSON.parse(readFileSync(json, 'utf8'));
    const sheet = doc.sheets[0];

    const { page, box } = await openGrid(doc);
    await frame(page);
    const ours = PNG.sync.read(await page.locator('.grid-cells').screenshot());
    const shown = path.join(os.tmpdir(), 'tavro-imported-look');
    mkdirSync(shown, { recursive: true });
    writeFileSync(path.join(shown, 'tavro.png'), PNG.sync.write(ours));
    execFileSync('soffice', [`-env:UserInstallation=file://${work}/lo`, '--headless', '--convert-to', 'html', '--outdir', work, xlsx], {
      stdio: 'ignore',
      timeout: 120000,
    });
    const rendered = readdirSync(work).find((f) => f.endsWith('.html'));
    assert.ok(rendered, 'LibreOffice rendered the sheet');
    const html = readFileSync(path.join(work, rendered), 'utf8');
    await page.setContent(html);
    const theirs = PNG.sync.read(await page.screenshot({ fullPage: true }));
    writeFileSync(path.join(shown, 'libreoffice.png'), PNG.sync.write(theirs));

    const x = offsets(sheet.colWidths, sheet.hiddenCols ?? [], 96, 6);
    const y = offsets(sheet.rowHeights, sheet.hiddenRows ?? [], 22, 14);
    assert.ok(box.width > x(4));
    // The merged title over A1:D1, its dark fill over the whole width.
    assert.ok(near(pixel(ours, x(3) + 4, y(0) + 4), '#1f4e79'), `title fill ${pixel(ours, x(3) + 4, y(0) + 4)}`);
    // Every second pupil's name on yellow (rows 4, 6, 8).
    for (const row of [3, 5, 7]) assert.ok(near(pixel(ours, x(0) + 3, y(row) + 3), '#ffff00'), `row ${row + 1} fill`);
    assert.ok(!near(pixel(ours, x(0) + 3, y(2) + 3), '#ffff00'), 'row 3 unfilled');
    // The thick red line under B10 (row 9 hidden above it takes no room).
    const bottom = y(10) - 1;
    assert.ok([-1, 0, 1].some((d) => near(pixel(ours, x(1) + x(1) / 4, bottom + d), '#ff0000', 40)), 'red border');
    // The wide first column and the tall title row came with the file.
    assert.ok(Math.abs(x(1) - 173) <= 1 && Math.abs(y(1) - 43.2) <= 1);
    // LibreOffice paints the same two fills.
    assert.ok(contains(theirs, '#1f4e79') && contains(theirs, '#ffff00'), 'reference fills');
  });
});
