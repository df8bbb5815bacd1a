// File ▸ Export ▸ CSV: the field separator and the byte-order mark, pre-set from the stored
// choices; the export itself is the shell's.
import { t } from '../../../ui/texts';
import { csvChoices } from '../../session/export-flows';
import type { SheetsApp } from '../feature';
import { checkbox, openSmallDialog, selectInput } from '../menus/small-dialog';

export function showCsvExportDialog(app: SheetsApp, run: (choices: { delimiter: string; bom: boolean }) => Promise<boolean>): void {
  const doc = app.doc;
  const choices = csvChoices(app.storage);
  const delimiter = selectInput(
    doc,
    [
      ['comma', t('tools.comma', 'Comma')],
      ['semicolon', t('tools.semicolon', 'Semicolon')],
      ['tab', t('tools.tab', 'Tab')],
    ],
    choices.delimiter,
  );
  const bom = checkbox(doc, choices.bom);
  const dialog = openSmallDialog(doc, t('tools.csvTitle', 'Export CSV'), () => {
    void run({ delimiter: delimiter.value, bom: bom.checked });
    return null;
  });
  dialog.field(t('tools.separator', 'Field separator'), delimiter);
  dialog.field(t('tools.bom', 'Include UTF-8 BOM (for Excel)'), bom);
  const hint = doc.createElement('p');
  hint.className = 'tavro-tool-hint';
  hint.textContent = t('tools.csvHint', 'Exports the active sheet as values. Formulas become calculated results. Formatting, charts and other sheets are not exported.');
  dialog.body.append(hint);
}
