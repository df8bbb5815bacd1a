// Insert ▸ QR Code and Insert ▸ Bar Code: a text (and a symbology for bar codes) made into an
// SVG picture by the code generator and placed at the active cell as one history entry.
import { createDialog } from '../../../ui/kit/dialog';
import { barcodeSvg } from '../../../ui/codes/barcode-svg';
import { MAX_LINEAR_TEXT } from '../../../ui/codes/linear-symbols';
import { createCodeGenerator } from '../../../ui/codes/service';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { actionButton, field, select, statusLine } from '../what-if/dialog-parts';

const FORMATS = [
  ['code128', 'Code 128'],
  ['ean13', 'EAN-13'],
  ['ean8', 'EAN-8'],
  ['upca', 'UPC-A'],
] as const;

export function openCodeDialog(app: SheetsApp, kind: 'qr' | 'barcode'): void {
  const doc = app.doc;
  const generator = createCodeGenerator();
  const dialog = createDialog({
    title: kind === 'qr' ? t('objects.qrCode', 'QR Code') : t('objects.barcode', 'Bar Code'),
    cardClass: 'what-if-dialog code-dialog',
    showApply: false,
    labels: { cancel: t('dialog.cancel', 'Cancel') },
    document: doc,
  });
  const input = field(doc, dialog.body, t('objects.codeText', 'Text'), '', kind === 'qr' ? 2000 : MAX_LINEAR_TEXT);
  const format = select(doc, FORMATS, 'code128');
  if (kind === 'barcode') {
    format.setAttribute('aria-label', t('objects.codeFormat', 'Format'));
    dialog.body.append(format);
  }
  const preview = doc.createElement('img');
  preview.className = 'code-preview';
  preview.alt = '';
  dialog.body.append(preview);
  const status = statusLine(doc, dialog.body);
  const refresh = (): void => {
    status.clear();
    if (input.value === '') {
      preview.removeAttribute('src');
      return;
    }
    void (kind === 'qr' ? generator.generateQrCode(input.value) : generator.generateBarcode(input.value, format.value)).then(
      (result) => {
        preview.src = result.dataUrl;
      },
      (error: unknown) => {
        preview.removeAttribute('src');
        status.error(error instanceof Error ? error.message : String(error));
      },
    );
  };
  input.addEventListener('input', refresh);
  format.addEventListener('change', refresh);
  actionButton(doc, dialog.footer, t('objects.insert', 'Insert'), () => {
    const done = kind === 'qr' ? generator.generateQrCode(input.value) : generator.generateBarcode(input.value, format.value);
    void done.then(
      (result) => {
        const { active, sheetId } = app.session.selection;
        const size = kind === 'qr' ? { width: 174, height: 174 } : barcodeSize(input.value, format.value);
        const outcome = app.dispatch({
          type: 'insertObject',
          sheet: sheetId,
          label: kind === 'qr' ? t('objects.insertQr', 'Insert QR Code') : t('objects.insertBarcode', 'Insert Bar Code'),
          object: { type: kind, text: input.value, format: result.format, src: result.dataUrl, anchor: { row: active.row, col: active.col }, ...size },
        });
        if (outcome.ok) dialog.close('apply');
        else status.error(outcome.reason);
      },
      (error: unknown) => status.error(error instanceof Error ? error.message : String(error)),
    );
  });
  input.focus();
}

function barcodeSize(text: string, format: string): { width: number; height: number } {
  const svg = barcodeSvg(text, format).svg;
  const width = Number(/width="(\d+)"/.exec(svg)?.[1] ?? 240);
  return { width: Math.min(1600, width), height: 120 };
}
