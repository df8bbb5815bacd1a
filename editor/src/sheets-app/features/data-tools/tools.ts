// The Data ▸ Data Tools actions: transpose, text to columns, delete empty rows, remove
// duplicates. The work is the core's; these pick the range, ask and report.
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { checkbox, openSmallDialog, selectInput } from '../menus/small-dialog';
import { lastOutcome, rowToolToast, type RowToolCommand } from './commands';

export function runRowTool(app: SheetsApp, type: RowToolCommand['type']): void {
  const sel = app.session.selection;
  lastOutcome.removed = 0;
  const result = app.session.dispatch({ type, sheet: sel.sheetId, range: sel.range });
  if (!result.ok && result.reason) {
    app.toast(result.reason, 'error');
    return;
  }
  app.toast(rowToolToast(type, result.ok ? lastOutcome.removed : 0), 'info');
}

export function transposeSelection(app: SheetsApp): void {
  const sel = app.session.selection;
  const result = app.dispatch({ type: 'transposeCells', sheet: sel.sheetId, range: sel.range });
  if (result.ok) app.grid?.select(app.session.selection, false);
}

const DELIMITERS: Record<string, string> = { comma: ',', semicolon: ';', tab: '\t', space: ' ' };

export function showTextToColumns(app: SheetsApp): void {
  const doc = app.doc;
  const sel = app.session.selection;
  const range = sel.range;
  const kind = selectInput(
    doc,
    [
      ['comma', t('tools.comma', 'Comma')],
      ['semicolon', t('tools.semicolon', 'Semicolon')],
      ['tab', t('tools.tab', 'Tab')],
      ['space', t('tools.space', 'Space')],
      ['custom', t('tools.custom', 'Other')],
    ],
    'comma',
  );
  const custom = doc.createElement('input');
  custom.maxLength = 8;
  const merge = checkbox(doc, false);
  const preview = doc.createElement('pre');
  preview.className = 'text-columns-preview';
  const delimiter = (): string => (kind.value === 'custom' ? custom.value || ',' : (DELIMITERS[kind.value] ?? ','));
  const refresh = (): void => {
    custom.disabled = kind.value !== 'custom';
    const answer = app.session.runner.run('previewTextToColumns', { sheet: sel.sheetId, range, delimiter: delimiter(), mergeDelimiters: merge.checked });
    preview.textContent = answer.ok ? answer.result.rows.map((parts) => parts.join('  |  ')).join('\n') : answer.error;
  };
  const dialog = openSmallDialog(doc, t('tools.textToColumns', 'Text to Columns'), () => {
    const answer = app.session.dispatch({ type: 'textToColumns', sheet: sel.sheetId, range, delimiter: delimiter(), mergeDelimiters: merge.checked });
    return answer.ok ? null : answer.reason;
  });
  dialog.field(t('tools.delimiter', 'Delimiter'), kind);
  dialog.field(t('tools.customDelimiter', 'Other delimiter'), custom);
  dialog.field(t('tools.merge', 'Treat consecutive delimiters as one'), merge);
  dialog.field(t('tools.preview', 'Preview'), preview);
  for (const el of [kind, custom, merge]) el.addEventListener('input', refresh);
  kind.addEventListener('change', refresh);
  merge.addEventListener('change', refresh);
  refresh();
}
