// Replace and Replace All as history entries. The core finds and rewrites the cells (raw texts
// only; displayed texts are searched but never written) and refuses on protected sheets and
// beyond 100,000 cells.
import type { FindOptions } from '../../../engine/commands/range-commands';
import { t, tf } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';

export interface ReplaceCommand {
  type: 'replaceCells';
  mode: 'one' | 'all';
  options: FindOptions;
  replacement: string;
  row: number;
  col: number;
}

let lastCount = 0;

// Cells the last successful Replace All rewrote.
export function lastReplaceCount(): number {
  return lastCount;
}

const PROTECTED = 'The worksheet is protected against cell edits.';

function reason(error: string): string {
  if (error.includes('100,000')) return t('replaceAllLimitMessage', 'Replace All is limited to 100,000 cells per operation.');
  if (error.startsWith(PROTECTED)) return tf('replaceProtected', { sheet: error.slice(PROTECTED.length).trim() }, 'The worksheet is protected against cell edits. {sheet}');
  return error || t('command.failed', 'The change could not be made.');
}

export const replaceCells: CommandHandler<ReplaceCommand> = {
  kind: 'workbook',
  label: (command) => (command.mode === 'one' ? 'Replace' : 'Replace All'),
  protectedBy: (command) => ({ sheetId: command.options.sheet, action: 'editCells' }),
  run({ runner }, command) {
    if (command.mode === 'one') {
      const answer = runner.run('replaceOne', { options: command.options, replacement: command.replacement, row: command.row, col: command.col });
      if (!answer.ok) return { ok: false, reason: reason(answer.error) };
      return answer.result.replaced ? { ok: true } : { ok: false, reason: t('noMatches', 'No matches.') };
    }
    const answer = runner.run('replaceAll', { options: command.options, replacement: command.replacement });
    if (!answer.ok) return { ok: false, reason: reason(answer.error) };
    if (answer.result.cells === 0) return { ok: false, reason: t('noMatches', 'No matches.') };
    lastCount = answer.result.cells;
    return { ok: true };
  },
};
