// QR Code symbols: the text's UTF-8 bytes in one byte-mode segment, the smallest version that
// holds them, the package's mask choice, drawn as one SVG path of module squares.
import qrcode from 'qrcode-generator';

export type QrLevel = 'L' | 'M' | 'Q' | 'H';

export interface QrOptions {
  module?: number;
  quiet?: number;
  level?: QrLevel;
}

export interface QrMatrix {
  size: number;
  dark(row: number, col: number): boolean;
}

export function qrMatrix(text: string, level: QrLevel = 'M'): QrMatrix {
  if (typeof text !== 'string' || text === '') throw new Error('QR Code content is required.');
  // The package reads one byte per character: hand it the UTF-8 bytes as such characters.
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  const code = qrcode(0, level);
  code.addData(binary, 'Byte');
  try {
    code.make();
  } catch (error) {
    // The package throws plain texts ("code length overflow. (…)").
    throw error instanceof Error ? error : new Error(String(error));
  }
  return { size: code.getModuleCount(), dark: (row, col) => code.isDark(row, col) };
}

export function qrSvg(text: string, options: QrOptions = {}): string {
  const matrix = qrMatrix(text, options.level ?? 'M');
  const module = Math.max(1, Math.floor(options.module ?? 6));
  const quiet = Math.max(0, Math.floor(options.quiet ?? 4));
  const side = (matrix.size + 2 * quiet) * module;
  let path = '';
  for (let row = 0; row < matrix.size; row++)
    for (let col = 0; col < matrix.size; col++)
      if (matrix.dark(row, col)) path += `M${(col + quiet) * module} ${(row + quiet) * module}h${module}v${module}h-${module}z`;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${side}" height="${side}" viewBox="0 0 ${side} ${side}" shape-rendering="crispEdges">` +
    `<rect width="${side}" height="${side}" fill="#ffffff"/><path d="${path}" fill="#000000"/></svg>`
  );
}
