// Insert ▸ Link (Ctrl+K) on a cell: text to display, and either a web or mail address or a
// place in this workbook. The dialog edits the active cell (a merged range's top-left); spilled
// results and pivot output are refused, and so is a workbook or sheet that changed meanwhile.
// Following a link checks it again, opens it through the adapter, ignores a second open within
// 450 ms and reports a failure.
import { CELL_FLAG, type ViewportService } from '../../../engine/viewport';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { cellRef } from '../../view/formula-refs';
import { mergeAt, selectCell } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { field, statusLine } from '../what-if/dialog-parts';
import { hyperlinkAddress, parsePlace, placeLink } from './hyperlink';
import { followObjectLink } from './object-links';

function cellFlags(app: SheetsApp, sheet: string, row: number, col: number): number {
  const service: unknown = Reflect.get(app.win, 'TavroViewport');
  if (typeof service !== 'object' || service === null) return 0;
  const viewport = new (service as ViewportService).Viewport(app.session.calcEngine);
  try {
    return Number(viewport.read(sheet, { minRow: row, maxRow: row, minCol: col, maxCol: col })?.flags[0] ?? 0);
  } finally {
    viewport.dispose();
  }
}

function inPivotOutput(sheet: JsonRecord | null, row: number, col: number): boolean {
  const pivots = sheet?.['pivots'];
  if (!Array.isArray(pivots)) return false;
  return pivots.some((p) => {
    const r = (p as JsonRecord)?.['outputRange'] as RangeRecord | undefined;
    return !!r && typeof r === 'object' && row >= r.minRow && row <= r.maxRow && col >= r.minCol && col <= r.maxCol;
  });
}

export function activeLinkCell(app: SheetsApp): { sheet: string; row: number; col: number } {
  const { sheetId, active } = app.session.selection;
  const merges = app.session.model.sheetById(sheetId)?.['merges'];
  const merge = Array.isArray(merges) ? mergeAt(merges as unknown as RangeRecord[], active.row, active.col) : null;
  return { sheet: sheetId, row: merge ? merge.minRow : active.row, col: merge ? merge.minCol : active.col };
}

// Why the cell cannot take a link, or null.
export function linkCellRefusal(app: SheetsApp, sheet: string, row: number, col: number): string | null {
  if (cellFlags(app, sheet, row, col) & CELL_FLAG.SPILL_MEMBER || inPivotOutput(app.session.model.sheetById(sheet), row, col)) {
    return t('link.outputRefused', 'Choose a cell outside spilled results and Pivot Table output.');
  }
  return null;
}

function sheetNames(app: SheetsApp): { id: string; name: string }[] {
  return app.session.model.sheetIds().map((id) => ({ id, name: String(app.session.model.sheetById(id)?.['name'] ?? id) }));
}

export function showHyperlinkDialog(app: SheetsApp): void {
  const target = activeLinkCell(app);
  const refusal = linkCellRefusal(app, target.sheet, target.row, target.col);
  if (refusal) {
    app.toast(refusal, 'error');
    return;
  }
  const doc = app.doc;
  const cell = app.session.model.getCell(target.sheet, target.row, target.col);
  const formula = typeof cell?.f === 'string' && cell.f !== '';
  const stored = typeof cell?.s?.['link'] === 'string' ? (cell.s['link'] as string) : '';
  const revision = app.session.revision;
  const dialog = createDialog({
    title: t('link.title', 'Insert Hyperlink'),
    cardClass: 'what-if-dialog hyperlink-dialog',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('objects.linkApply', 'OK'), close: t('dialog.close', 'Close') },
    document: doc,
    onApply: () => apply(),
  });
  const display = field(doc, dialog.body, t('link.display', 'Text to display'), formula ? app.grid?.displayText(target.row, target.col) ?? '' : cell?.v === undefined || cell.v === null ? '' : String(cell.v), 1000);
  display.disabled = formula;
  display.classList.add('hyperlink-display');
  const address = field(doc, dialog.body, t('link.address', 'Address'), stored.startsWith('#') ? '' : stored, 2048);
  address.classList.add('hyperlink-address');
  address.placeholder = 'https://';
  // A place in this workbook: a sheet and a cell.
  const placeRow = doc.createElement('div');
  placeRow.className = 'hyperlink-place';
  const placeCaption = doc.createElement('span');
  placeCaption.className = 'tavro-ui-field-label';
  placeCaption.textContent = t('link.place', 'Place in this workbook');
  const sheetSelect = doc.createElement('select');
  sheetSelect.className = 'tavro-ui-input hyperlink-sheet';
  sheetSelect.setAttribute('aria-label', t('link.sheet', 'Sheet'));
  const none = doc.createElement('option');
  none.value = '';
  none.textContent = t('link.noPlace', '(none)');
  sheetSelect.append(none);
  const names = sheetNames(app);
  for (const { id, name } of names) {
    const option = doc.createElement('option');
    option.value = id;
    option.textContent = name;
    sheetSelect.append(option);
  }
  const refInput = doc.createElement('input');
  refInput.className = 'tavro-ui-input hyperlink-ref';
  refInput.type = 'text';
  refInput.maxLength = 12;
  refInput.value = 'A1';
  refInput.setAttribute('aria-label', t('link.cell', 'Cell reference'));
  const place = stored.startsWith('#') ? parsePlace(stored.slice(1)) : null;
  if (place) {
    const match = names.find((n) => n.name.toLowerCase() === place.sheet.toLowerCase());
    if (match) sheetSelect.value = match.id;
    refInput.value = cellRef(place.row, place.col);
  }
  placeRow.append(placeCaption, sheetSelect, refInput);
  dialog.body.append(placeRow);
  const status = statusLine(doc, dialog.body);

  function apply(): boolean {
    let link: string | null;
    if (sheetSelect.value !== '') {
      const name = names.find((n) => n.id === sheetSelect.value)?.name ?? '';
      link = parsePlace(`A!${refInput.value.trim()}`) ? placeLink(name, refInput.value.trim().toUpperCase().replace(/\$/g, '')) : null;
      if (!link) return status.error(t('link.badCell', 'Enter a cell reference such as B3.'));
    } else {
      link = hyperlinkAddress(address.value);
      if (!link) return status.error(t('link.invalid', 'Enter a valid HTTP, HTTPS or email address.'));
    }
    if (app.session.revision !== revision || app.session.selection.sheetId !== target.sheet) {
      return status.error(t('objects.destinationChanged', 'The insertion destination has changed. Start the command again.'));
    }
    const text = formula ? null : display.value !== '' ? display.value : sheetSelect.value !== '' ? link.slice(1) : link;
    const outcome = app.session.dispatch({ type: 'insertHyperlink', ...target, link, text });
    return outcome.ok ? true : status.error(outcome.reason);
  }
}

// Follows a cell's stored link: a place in this workbook selects that cell; anything else must
// pass the web and mail check at this moment.
export function followCellLink(app: SheetsApp, raw: string): void {
  if (raw.startsWith('#')) {
    const place = parsePlace(raw.slice(1));
    const id = place ? app.session.model.sheetIds().find((s) => String(app.session.model.sheetById(s)?.['name'] ?? '').toLowerCase() === place.sheet.toLowerCase()) : undefined;
    if (!place || !id) {
      app.toast(t('link.placeMissing', 'The linked place does not exist in this workbook.'), 'error');
      return;
    }
    const selection = app.session.selection;
    app.session.select(selectCell({ ...selection, sheetId: id }, place.row, place.col));
    app.grid?.scrollCellIntoView(place.row, place.col);
    return;
  }
  void followObjectLink(app, raw);
}
