// Drawing a linear symbol: 2 px modules, 96 px bars, the quiet zone, and the label under it.
import { formatOf, symbolRuns, type BarcodeFormat, type Run } from './linear-symbols';

const MODULE = 2;
const BAR_HEIGHT = 96;

export function escapeSvgText(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[ch] ?? ch);
}

export function runsSvg(runs: readonly Run[], quiet: number, label: string): string {
  const modules = runs.reduce((sum, run) => sum + run.width, 0);
  const width = (modules + 2 * quiet) * MODULE;
  const height = BAR_HEIGHT + 24;
  let x = quiet;
  let bars = '';
  for (const run of runs) {
    if (run.bar) bars += `<rect x="${x * MODULE}" y="0" width="${run.width * MODULE}" height="${BAR_HEIGHT}"/>`;
    x += run.width;
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" shape-rendering="crispEdges">` +
    `<rect width="${width}" height="${height}" fill="#ffffff"/><g fill="#000000">${bars}</g>` +
    `<text x="${width / 2}" y="${BAR_HEIGHT + 18}" text-anchor="middle" font-family="Arial, sans-serif" font-size="14">${escapeSvgText(label)}</text></svg>`
  );
}

export function barcodeSvg(text: string, key?: string): { svg: string; format: BarcodeFormat; label: string } {
  const format = formatOf(key);
  const { runs, label } = symbolRuns(String(text ?? ''), format);
  const quiet = format === 'ean13' || format === 'ean8' || format === 'upca' ? 9 : 10;
  return { svg: runsSvg(runs, quiet, label), format, label };
}
