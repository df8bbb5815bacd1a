// Insert hyperlink as one range entry: the cell gets the link, the link colour and underline,
// and the display text as its value unless it holds a formula. A "stop" validation rule checks
// the new value first.
import type { WorkbookModel } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { inSheet } from '../../session/limits';
import { stopRefusal } from '../../session/validation-stop';

export const LINK_COLOR = '#0563c1';

// A text stored as it is (never read as a formula or number), keeping the cell's style.
export function setPlainText(model: WorkbookModel, sheet: string, row: number, col: number, text: string): boolean {
  const style = model.getCell(sheet, row, col)?.s;
  return model.setCellObject(sheet, row, col, text === '' ? (style ? { s: style } : null) : { v: text, ...(style ? { s: style } : {}) });
}

export interface InsertHyperlinkCommand {
  type: 'insertHyperlink';
  sheet: string;
  row: number;
  col: number;
  link: string;
  // The value to store, or null to keep the cell's content (formula cells).
  text: string | null;
}

// The one cell a command writes, as its range.
export function oneCell(command: { sheet: string; row: number; col: number }): { sheetId: string; range: { minRow: number; maxRow: number; minCol: number; maxCol: number } } {
  return { sheetId: command.sheet, range: { minRow: command.row, maxRow: command.row, minCol: command.col, maxCol: command.col } };
}

export const insertHyperlink: CommandHandler<InsertHyperlinkCommand> = {
  kind: 'range',
  label: () => t('link.insertLabel', 'Insert hyperlink'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check({ runner }, command) {
    if (!inSheet(command.row, command.col)) return t('limits.outside', 'The range lies outside the sheet.');
    if (command.link === '' || command.link.length > 2048) return t('link.invalid', 'Enter a valid HTTP, HTTPS or email address.');
    return command.text === null ? null : stopRefusal(runner, { sheet: command.sheet, row: command.row, col: command.col }, command.text);
  },
  target: oneCell,
  run({ model }, command) {
    const { range } = oneCell(command);
    // Stored as typed text, never read as a formula.
    if (command.text !== null && !setPlainText(model, command.sheet, command.row, command.col, command.text)) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    model.applyStyle(command.sheet, range, { link: command.link, textColor: LINK_COLOR, underline: true });
    return { ok: true, range: oneCell(command) };
  },
};
