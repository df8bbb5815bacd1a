// The sheet's conditional-format and validation rule lists: each change is one entry. Whole
// lists are replaced for the rule dialog and the manager; cuts around ranges run in the core.
import type { JsonRecord, RangeRecord } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import type { CommandHandler } from './handler';
import { rangeInSheet } from './limits';

export interface SetConditionalRulesCommand {
  type: 'setConditionalRules';
  sheet: string;
  rules: JsonRecord[];
  // "Conditional formatting", "Edit conditional formatting" or "Manage conditional formatting".
  label: string;
}

export interface ClearConditionalRulesCommand {
  type: 'clearConditionalRules';
  sheet: string;
  ranges: RangeRecord[];
}

export interface ApplyValidationCommand {
  type: 'applyValidation';
  sheet: string;
  range: RangeRecord;
  rule: JsonRecord;
}

export interface ClearValidationCommand {
  type: 'clearValidation';
  sheet: string;
  ranges: RangeRecord[];
}

const failed = (): string => t('command.failed', 'The change could not be made.');
const outside = (ranges: readonly RangeRecord[]): string | null =>
  ranges.length > 0 && ranges.every(rangeInSheet) ? null : t('limits.outside', 'The range lies outside the sheet.');

export const setConditionalRules: CommandHandler<SetConditionalRulesCommand> = {
  kind: 'range',
  label: (command) => command.label || 'Conditional formatting',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'formatCells' }),
  check: (_context, command) => (Array.isArray(command.rules) && command.rules.length <= 200 ? null : failed()),
  run({ model }, command) {
    return model.setConditionalFormats(command.sheet, command.rules) ? { ok: true } : { ok: false, reason: failed() };
  },
};

export const clearConditionalRules: CommandHandler<ClearConditionalRulesCommand> = {
  kind: 'range',
  label: () => 'Clear conditional formatting',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'formatCells' }),
  check: (_context, command) => outside(command.ranges),
  run({ runner }, command) {
    const answer = runner.run('clearConditionalFormats', { sheet: command.sheet, ranges: command.ranges });
    return answer.ok ? { ok: true } : { ok: false, reason: answer.error || failed() };
  },
};

export const applyValidation: CommandHandler<ApplyValidationCommand> = {
  kind: 'range',
  label: () => 'Data validation',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'formatCells' }),
  check: (_context, command) => outside([command.range]),
  run({ runner }, command) {
    const answer = runner.run('applyDataValidation', { sheet: command.sheet, range: command.range, rule: command.rule });
    return answer.ok ? { ok: true } : { ok: false, reason: answer.error || failed() };
  },
};

export const clearValidation: CommandHandler<ClearValidationCommand> = {
  kind: 'range',
  label: () => 'Clear data validation',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'formatCells' }),
  check: (_context, command) => outside(command.ranges),
  run({ runner }, command) {
    const answer = runner.run('clearDataValidation', { sheet: command.sheet, ranges: command.ranges });
    return answer.ok ? { ok: true } : { ok: false, reason: answer.error || failed() };
  },
};
