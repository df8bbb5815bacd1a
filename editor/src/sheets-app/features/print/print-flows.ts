// Print, PDF and the print preview: the pages of the chosen sheets built into one document,
// handed to the platform adapter, or shown in a sandboxed frame without scripts.
import { createDialog, type Dialog } from '../../../ui/kit/dialog';
import { button } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { LOCALE_EVENT } from '../language/page-texts';
import { offers, type PrintOutcome } from '../../platform/adapter';
import { printDocument } from './print-html';
import { printJob, scopeSheets, visibleSheetIds, type PrintScope } from './print-sources';
import { countWord } from './print-texts';

// Editor state, reset on every workbook load.
export const printState: { scope: PrintScope; chosen: string[] } = { scope: 'active', chosen: [] };

export function resetPrintState(): void {
  printState.scope = 'active';
  printState.chosen = [];
}

function workbookTitle(app: SheetsApp): string {
  return app.session.model.title || 'Tavro Calculate';
}

export interface BuiltDocument {
  html: string;
  pages: number;
  sheets: number;
  scale: number;
}

export function buildPrintDocument(app: SheetsApp, preview: boolean): BuiltDocument | { error: string } {
  const sheets = scopeSheets(app, printState.scope, printState.chosen);
  if ('error' in sheets) return sheets;
  const job = printJob(app, sheets);
  if ('error' in job) return job;
  try {
    const info = { title: app.session.model.title || 'Book1', path: app.session.filePath, now: new Date(), totalPages: job.specs.length };
    return { html: printDocument(job.specs, info, preview), pages: job.specs.length, sheets: job.sheets, scale: job.scale };
  } finally {
    job.dispose();
  }
}

async function hand(app: SheetsApp, kind: 'print' | 'pdf'): Promise<void> {
  const adapter = app.adapter;
  const operation = kind === 'print' ? 'printHtml' : 'exportPdf';
  if (!offers(adapter, operation)) {
    app.toast(kind === 'print' ? t('print.unavailable', 'Printing is unavailable in this build.') : t('print.pdfUnavailable', 'PDF export is unavailable in this build.'), 'error');
    return;
  }
  const built = buildPrintDocument(app, false);
  if ('error' in built) {
    app.toast(built.error, 'error');
    return;
  }
  let outcome: PrintOutcome | null;
  try {
    outcome = await adapter[operation]({ html: built.html, title: workbookTitle(app) });
  } catch (error) {
    app.toast(error instanceof Error ? error.message : String(error), 'error');
    return;
  }
  if (outcome?.error) {
    app.toast(outcome.error, 'error');
    return;
  }
  if (kind === 'pdf' && !outcome?.canceled) {
    app.toast(outcome?.printDialog ? t('print.pdfDialog', 'Choose Save as PDF in the print dialog.') : t('print.pdfDone', 'PDF exported.'));
  }
}

export const printWorkbook = (app: SheetsApp): Promise<void> => hand(app, 'print');
export const exportPdf = (app: SheetsApp): Promise<void> => hand(app, 'pdf');

function summary(built: BuiltDocument): string {
  const parts = [countWord(built.pages, 'page'), countWord(built.sheets, 'sheet')];
  if (built.sheets === 1) parts.push(`${Math.round(built.scale * 100)} %`);
  return parts.join(' · ');
}

// Picks the sheets of the "selected" scope; resolves false when cancelled.
function chooseSheets(app: SheetsApp): Promise<boolean> {
  return new Promise((resolve) => {
    const boxes: [string, HTMLInputElement][] = [];
    let error: HTMLParagraphElement | null = null;
    const dialog = createDialog({
      document: app.doc,
      title: t('print.chooseSheets', 'Sheets to print'),
      cardClass: 'tavro-tool-dialog tavro-print-sheets',
      labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('tools.ok', 'OK'), close: t('dialog.close', 'Close') },
      onApply: () => {
        const picked = boxes.filter(([, b]) => b.checked).map(([id]) => id);
        if (!picked.length) {
          if (error) error.textContent = t('print.selectSheet', 'Select at least one sheet.');
          return false;
        }
        printState.chosen = picked;
        return true;
      },
      onClose: (reason) => resolve(reason === 'apply'),
    });
    for (const id of visibleSheetIds(app)) {
      const label = app.doc.createElement('label');
      label.className = 'tavro-tool-field';
      const box = app.doc.createElement('input');
      box.type = 'checkbox';
      box.checked = printState.chosen.includes(id) || (printState.chosen.length === 0 && id === app.session.selection.sheetId);
      box.dataset['sheet'] = id;
      const name = app.doc.createElement('span');
      name.textContent = String(app.session.model.sheetById(id)?.['name'] ?? id);
      label.append(box, name);
      dialog.body.append(label);
      boxes.push([id, box]);
    }
    error = app.doc.createElement('p');
    error.className = 'tavro-tool-error';
    error.setAttribute('role', 'alert');
    dialog.footer.prepend(error);
  });
}

let openPreview: Dialog | null = null;

export function showPrintPreview(app: SheetsApp): void {
  if (openPreview?.open) return;
  const first = buildPrintDocument(app, true);
  if ('error' in first) {
    app.toast(first.error, 'error');
    return;
  }
  const doc = app.doc;
  const dialog = createDialog({
    document: doc,
    title: t('print.preview', 'Print Preview'),
    cardClass: 'tavro-tool-dialog tavro-print-preview',
    showApply: false,
    showCancel: false,
    labels: { close: t('dialog.close', 'Close') },
    onClose: () => {
      app.win.removeEventListener(LOCALE_EVENT, relabel);
      openPreview = null;
    },
  });
  openPreview = dialog;
  Object.assign(dialog.card.style, { width: 'min(92vw, 980px)', maxWidth: '92vw' });
  const bar = doc.createElement('div');
  bar.className = 'tavro-print-bar';
  Object.assign(bar.style, { display: 'flex', gap: '8px', alignItems: 'center', flexWrap: 'wrap', marginBottom: '8px' });
  const scope = doc.createElement('select');
  scope.className = 'tavro-print-scope';
  const sheetsButton = button(doc, '', 'tavro-ui-button tavro-print-sheets-button');
  const info = doc.createElement('span');
  info.className = 'tavro-print-summary';
  info.setAttribute('role', 'status');
  Object.assign(info.style, { flex: '1', minWidth: '12em' });
  const printButton = button(doc, '', 'tavro-ui-button tavro-ui-button-primary tavro-print-print');
  const pdfButton = button(doc, '', 'tavro-ui-button tavro-print-pdf');
  bar.append(scope, sheetsButton, info, printButton, pdfButton);
  const frame = doc.createElement('iframe');
  // No scripts, no same origin: the pages are inert text and pictures.
  frame.setAttribute('sandbox', '');
  frame.className = 'tavro-print-frame';
  Object.assign(frame.style, { width: '100%', height: 'min(70vh, 720px)', border: '1px solid #c9d1cc', background: '#e8ebe9' });
  dialog.body.append(bar, frame);

  const relabelControls = (): void => {
    dialog.setTitle(t('print.preview', 'Print Preview'));
    const options: [PrintScope, string][] = [
      ['active', t('print.scopeActive', 'Active sheet')],
      ['selected', t('print.scopeSelected', 'Selected sheets')],
      ['workbook', t('print.scopeWorkbook', 'Entire workbook')],
    ];
    scope.replaceChildren(
      ...options.map(([value, label]) => {
        const o = doc.createElement('option');
        o.value = value;
        o.textContent = label;
        return o;
      }),
    );
    scope.value = printState.scope;
    scope.setAttribute('aria-label', t('print.preview', 'Print Preview'));
    sheetsButton.textContent = t('print.sheetsButton', 'Sheets…');
    sheetsButton.disabled = printState.scope !== 'selected';
    printButton.textContent = t('print.print', 'Print');
    pdfButton.textContent = t('print.pdf', 'PDF');
  };
  const show = (built: BuiltDocument | { error: string }): void => {
    if ('error' in built) {
      app.toast(built.error, 'error');
      frame.srcdoc = '';
      info.textContent = '';
      return;
    }
    info.textContent = summary(built);
    frame.srcdoc = built.html;
  };
  const relabel = (): void => {
    relabelControls();
    show(buildPrintDocument(app, true));
  };
  scope.addEventListener('change', () => {
    printState.scope = scope.value as PrintScope;
    sheetsButton.disabled = printState.scope !== 'selected';
    if (printState.scope === 'selected' && printState.chosen.length === 0) printState.chosen = [app.session.selection.sheetId];
    show(buildPrintDocument(app, true));
  });
  sheetsButton.addEventListener('click', () => {
    void chooseSheets(app).then((changed) => {
      if (changed) show(buildPrintDocument(app, true));
    });
  });
  printButton.addEventListener('click', () => void printWorkbook(app));
  pdfButton.addEventListener('click', () => void exportPdf(app));
  app.win.addEventListener(LOCALE_EVENT, relabel);
  relabelControls();
  show(first);
}
