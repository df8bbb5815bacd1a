// The code generator published as TavroCodeGenerator: QR Codes and linear barcodes as SVG
// pictures with their data URLs.
import { barcodeSvg } from './barcode-svg';
import { qrSvg, type QrOptions } from './qr-code';

export interface CodeResult {
  dataUrl: string;
  name: string;
  format: string;
  mime: 'image/svg+xml';
  svg: string;
}

function dataUrlOf(svg: string): string {
  const bytes = new TextEncoder().encode(svg);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  if (typeof btoa === 'function') return `data:image/svg+xml;base64,${btoa(binary)}`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export function createCodeGenerator() {
  return {
    version: '1.0.0',
    qrSvg,
    barcodeSvg,
    async generateQrCode(text: string, options: QrOptions = {}): Promise<CodeResult> {
      const svg = qrSvg(text, options);
      return { dataUrl: dataUrlOf(svg), name: 'qr-code.svg', format: 'qr', mime: 'image/svg+xml', svg };
    },
    async generateBarcode(text: string, key?: string): Promise<CodeResult> {
      const { svg, format } = barcodeSvg(text, key);
      return { dataUrl: dataUrlOf(svg), name: `barcode-${format}.svg`, format, mime: 'image/svg+xml', svg };
    },
  };
}

export type CodeGenerator = ReturnType<typeof createCodeGenerator>;
