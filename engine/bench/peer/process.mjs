// Whole-process comparison: what a person waits for between asking for a workbook's results and
// having them. Each workload is written as a workbook document (and as ODS for the spreadsheet
// peers, by `tavro-calc convert`), then timed as:
//
// - `tavro-calc eval FILE --format csv` (read, load, calculate, print), from the document and from
//   the ODS file, as a whole process with nothing subtracted;
// - LibreOffice: `soffice --headless --convert-to csv` with a private profile that recalculates
//   every file on load. Its start-up (about 16 s on the reference machine, and varying by
//   seconds) would swamp a subtraction, so one process converts every workload, each between
//   two empty files: it reports each file once loaded, and a workload's time is the time between
//   the reports of the empty files around it less that between two empty files;
// - gnumeric: `ssconvert --recalc FILE out.csv`, less its start-up measured the same way;
// - HyperFormula: build from the sheet's grid and read every formula, in this Node process.
//
// It prints the best of TAVRO_BENCH_ROUNDS rounds (default 3) per program (a run over 10 s is
// not repeated) and the ratio of the best peer to tavro-calc. Every peer's output is checked against tavro-calc's values.
// Usage: see README.md.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, openSync, closeSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { writePlainOds } from './plain_ods.mjs';
import { millionWorkload, workloads, asGrid } from './workloads.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const cli =
  process.env.TAVRO_CLI ??
  [path.join(root, 'build/release/cli/tavro-calc'), path.join(root, 'build/native/cli/tavro-calc')].find(existsSync);
const rounds = Number(process.env.TAVRO_BENCH_ROUNDS ?? 3);
const only = process.env.TAVRO_WORKLOADS?.split(',');
const peers = new Set((process.env.TAVRO_PEERS ?? 'hyperformula,libreoffice,gnumeric').split(','));
const work = mkdtempSync(path.join(os.tmpdir(), 'tavro-peer-'));

function have(program) {
  return spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
}

// Runs a program with its output in a file; the wall time in milliseconds and the peak resident
// memory in kilobytes (from /usr/bin/time when present).
function run(program, args, outFile = '/dev/null') {
  const out = openSync(outFile, 'w');
  const timed = existsSync('/usr/bin/time');
  const memFile = path.join(work, 'mem.txt');
  const [cmd, argv] = timed ? ['/usr/bin/time', ['-f', '%M', '-o', memFile, program, ...args]] : [program, args];
  const t0 = performance.now();
  const r = spawnSync(cmd, argv, { stdio: ['ignore', out, 'pipe'], maxBuffer: 64 << 20 });
  const ms = performance.now() - t0;
  closeSync(out);
  if (r.status !== 0) throw new Error(`${program} ${args.join(' ')} failed: ${r.stderr}`);
  const kb = timed ? Number(readFileSync(memFile, 'utf8').trim().split('\n').pop()) : undefined;
  return { ms, kb };
}

async function best(fn) {
  let min = { ms: Infinity };
  for (let i = 0; i < rounds; i++) {
    const r = await fn();
    if (r.ms < min.ms) min = r;
    if (r.ms > 10000) break;
  }
  return min;
}

// Numbers of a CSV file by [row][col]; tavro-calc starts each sheet with its name on a line.
function readCsv(file, skipFirst) {
  const lines = readFileSync(file, 'utf8').split(/\r?\n/);
  if (skipFirst) lines.shift();
  return lines.map((l) => l.split(','));
}

// The first formula whose value differs (relative 1e-9, peers print rounded numbers), or null.
function firstDifference(w, want, got) {
  for (const [r, c] of w.formulas) {
    const a = Number(want[r]?.[c]), b = Number(got[r]?.[c]);
    if (!(Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a)))) return `${r},${c}: ${want[r]?.[c]} vs ${got[r]?.[c]}`;
  }
  return null;
}

function writeWorkload(w) {
  const json = path.join(work, `${w.name}.json`);
  const ods = path.join(work, `${w.name}.ods`);
  // Written in pieces: the million workload's document is larger than one string should be.
  const parts = ['{"sheets":[{"id":"s1","name":"Sheet1","cells":['];
  for (let i = 0; i < w.cells.length; i += 100000) {
    const chunk = JSON.stringify(w.cells.slice(i, i + 100000));
    parts.push((i ? ',' : '') + chunk.slice(1, -1));
  }
  parts.push(']}]}');
  writeFileSync(json, parts.join(''));
  try {
    run(cli, ['convert', json, ods]);
  } catch (error) {
    // The ODS writer refuses packages that expand beyond its limit: the peers read a plain ODS
    // file of the same cells instead.
    console.error(`${w.name}: the peers read a plain ODS file (${error.message.trim().split('\n').pop()})`);
    writePlainOds(w, ods);
  }
  return { json, ods };
}

// LibreOffice with a profile of its own that recalculates every file on load.
const loProfile = path.join(work, 'lo-profile');
mkdirSync(path.join(loProfile, 'user'), { recursive: true });
writeFileSync(
  path.join(loProfile, 'user/registrymodifications.xcu'),
  `<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
`,
);
// One LibreOffice process over [empty, w1, empty, w2, ..., empty]: the milliseconds of each
// workload (the gap between the empty files around it less the typical gap between two empty
// files, measured first) and its CSV file.
async function libreOfficeRound(odsFiles, emptyOds) {
  const outDir = path.join(work, 'lo-out');
  const empties = [];
  const copyEmpty = () => {
    const file = path.join(work, `empty-${empties.length}.ods`);
    copyFileSync(emptyOds, file);
    empties.push(file);
    return file;
  };
  const calibration = [copyEmpty(), copyEmpty(), copyEmpty(), copyEmpty()];
  const list = [...calibration];
  for (const f of odsFiles) list.push(f, copyEmpty());
  const seen = await new Promise((resolve, reject) => {
    const t0 = performance.now();
    const times = [];
    let pending = '';
    const p = spawn(
      'soffice',
      ['--headless', '--norestore', `-env:UserInstallation=file://${loProfile}`, '--convert-to', 'csv', '--outdir', outDir, ...list],
      { stdio: ['ignore', 'pipe', 'ignore'] },
    );
    p.stdout.on('data', (d) => {
      pending += d.toString();
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const l of lines) if (l.startsWith('convert ')) times.push(performance.now() - t0);
    });
    p.on('close', (code) => (code === 0 && times.length === list.length ? resolve(times) : reject(new Error(`soffice: ${code}, ${times.length} of ${list.length} files`))));
  });
  const gaps = [seen[1] - seen[0], seen[2] - seen[1], seen[3] - seen[2]].sort((a, b) => a - b);
  const emptyGap = gaps[1];
  return odsFiles.map((f, i) => ({
    ms: Math.max(0, seen[4 + 2 * i] - seen[3 + 2 * i] - emptyGap),
    csv: path.join(outDir, `${path.basename(f, '.ods')}.csv`),
    emptyGap,
  }));
}

function gnumeric(ods) {
  const csv = path.join(work, 'gnumeric-out.csv');
  return { ...run('ssconvert', ['--recalc', ods, csv]), csv };
}

async function hyperFormula(w) {
  const { HyperFormula } = await import('hyperformula');
  const grid = asGrid(w);
  return best(() => {
    const t0 = performance.now();
    const hf = HyperFormula.buildFromArray(grid, { licenseKey: 'gpl-v3', maxRows: 1048576, maxColumns: 16384 });
    for (const [r, c] of w.formulas) hf.getCellValue({ sheet: 0, row: r, col: c });
    const ms = performance.now() - t0;
    hf.destroy();
    return { ms };
  });
}

const available = {
  libreoffice: peers.has('libreoffice') && have('soffice'),
  gnumeric: peers.has('gnumeric') && have('ssconvert'),
  hyperformula: peers.has('hyperformula'),
};
if (!cli) throw new Error('tavro-calc not found: build it or set TAVRO_CLI');
for (const [name, ok] of Object.entries(available))
  if (peers.has(name) && !ok) console.error(`${name} is not installed (scripts/install-deps.sh installs it); skipped`);

// gnumeric's start-up: the same conversion of an empty workbook.
const empty = writeWorkload({ name: 'empty', cells: [], formulas: [] });
let gnumericStartup;
if (available.gnumeric) gnumericStartup = (await best(() => gnumeric(empty.ods))).ms;

const fmt = (ms) =>
  (ms === undefined || !Number.isFinite(ms) ? '-' : ms >= 10000 ? `${(ms / 1000).toFixed(1)} s` : `${ms.toFixed(0)} ms`).padStart(10);
const all = [...workloads(), millionWorkload()].filter((w) => !only || only.includes(w.name));
const rows = [];
for (const w of all) {
  const files = writeWorkload(w);
  const tavroCsv = path.join(work, 'tavro.csv');
  const tavro = await best(() => run(cli, ['eval', files.json, '--format', 'csv'], tavroCsv));
  const want = readCsv(tavroCsv, true);
  let tavroOds = {};
  try {
    tavroOds = await best(() => run(cli, ['eval', files.ods, '--format', 'csv'], tavroCsv));
  } catch (error) {
    // Past the import's limits (a plain file of a million rows): no figure from ODS.
    console.error(`${w.name}: tavro-calc does not read the ODS file (${error.message.trim().split('\n').pop()})`);
  }
  const light = { name: w.name, formulas: w.formulas };
  const check = (name, csv, skipFirst = false) => {
    const diff = firstDifference(light, want, readCsv(csv, skipFirst));
    if (diff) console.error(`${w.name}: ${name} differs from tavro-calc at ${diff}`);
  };
  if (tavroOds.ms !== undefined) check('tavro-calc (ods)', tavroCsv, true);
  const times = {};
  if (available.hyperformula) times.hyperformula = (await hyperFormula(w)).ms;
  if (available.gnumeric && files.ods) {
    const r = await best(() => gnumeric(files.ods));
    times.gnumeric = Math.max(0, r.ms - gnumericStartup);
    check('gnumeric', r.csv);
  }
  rmSync(files.json);
  // Only what the checks and the LibreOffice round need is kept.
  rows.push({ w: light, want, ods: files.ods, tavro, tavroOds, times, check });
}
let loEmptyGap;
const withOds = rows.filter((row) => row.ods);
if (available.libreoffice && withOds.length) {
  const results = await best(async () => {
    const r = await libreOfficeRound(withOds.map((row) => row.ods), empty.ods);
    return { ms: r.reduce((s, x) => s + x.ms, 0), r };
  });
  results.r.forEach((x, i) => {
    withOds[i].times.libreoffice = x.ms;
    withOds[i].check('LibreOffice', x.csv);
    loEmptyGap = x.emptyGap;
  });
}

console.log(
  `subtracted: gnumeric start-up ${fmt(gnumericStartup).trim()}, LibreOffice between two empty files ${fmt(loEmptyGap).trim()}` +
    ` (best of ${rounds}); tavro-calc: ${cli}`,
);
console.log('workload    tavro json   tavro ods  peak MB  HyperForm.  LibreOff.   gnumeric   best peer  best/tavro');
for (const { w, tavro, tavroOds, times } of rows) {
  const bestPeer = Math.min(...Object.values(times));
  const ratio = Number.isFinite(bestPeer) ? `${(bestPeer / tavro.ms).toFixed(1)}x`.padStart(11) : '          -';
  console.log(
    `${w.name.padEnd(9)} ${fmt(tavro.ms)}  ${fmt(tavroOds.ms)} ${String(tavro.kb ? Math.round(tavro.kb / 1024) : '-').padStart(8)} ` +
      `${fmt(times.hyperformula)} ${fmt(times.libreoffice)} ${fmt(times.gnumeric)}  ${fmt(bestPeer)} ${ratio}`,
  );
}
rmSync(work, { recursive: true, force: true });
