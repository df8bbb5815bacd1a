// Insert ▸ Symbol: the kit's symbol picker appends the chosen symbol to the active cell's text,
// committed like a typed edit ("Insert symbol"); a text starting with "=" stays a plain value.
// Formula cells, spilled results and pivot output are refused.
import { openSymbolPicker } from '../../../ui/kit/symbol-picker';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { inSheet } from '../../session/limits';
import { stopRefusal } from '../../session/validation-stop';
import type { SheetsApp } from '../feature';
import { oneCell, setPlainText } from './hyperlink-command';
import { activeLinkCell, linkCellRefusal } from './hyperlink-dialog';

export interface InsertSymbolCommand {
  type: 'insertSymbol';
  sheet: string;
  row: number;
  col: number;
  text: string;
}

export const insertSymbolCommand: CommandHandler<InsertSymbolCommand> = {
  kind: 'range',
  label: () => t('symbol.label', 'Insert symbol'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check({ runner }, command) {
    if (!inSheet(command.row, command.col)) return t('limits.outside', 'The range lies outside the sheet.');
    return stopRefusal(runner, { sheet: command.sheet, row: command.row, col: command.col }, command.text);
  },
  target: oneCell,
  run({ model, runner }, command) {
    if (command.text.startsWith('=')) {
      if (!setPlainText(model, command.sheet, command.row, command.col, command.text)) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    } else {
      const answer = runner.run('setCellInputs', { sheet: command.sheet, row: command.row, col: command.col, rows: [[command.text]] });
      if (!answer.ok) return { ok: false, reason: answer.error || t('command.failed', 'The change could not be made.') };
    }
    return { ok: true, range: oneCell(command) };
  },
};

export function insertSymbol(app: SheetsApp, symbol: string): boolean {
  const target = activeLinkCell(app);
  const cell = app.session.model.getCell(target.sheet, target.row, target.col);
  if (typeof cell?.f === 'string' && cell.f !== '') {
    app.toast(t('symbol.formula', 'Choose a cell without a formula to insert a symbol.'), 'error');
    return false;
  }
  const refusal = linkCellRefusal(app, target.sheet, target.row, target.col);
  if (refusal) {
    app.toast(refusal, 'error');
    return false;
  }
  const before = cell?.v === undefined || cell.v === null ? '' : String(cell.v);
  return app.dispatch({ type: 'insertSymbol', ...target, text: `${before}${symbol}`.slice(0, 32767) }).ok;
}

export function showSymbolDialog(app: SheetsApp, anchor: HTMLElement | null): void {
  const host = anchor ?? app.doc.body;
  openSymbolPicker(host, { title: t('symbol.title', 'Symbols'), insertLabel: t('symbol.label', 'Insert symbol'), onSelect: (symbol) => void insertSymbol(app, symbol) });
}
