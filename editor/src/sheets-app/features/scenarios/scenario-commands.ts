// Saving and deleting a sheet's scenarios, each one history entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';

export interface ScenarioInput {
  ref: { row: number; col: number };
  value: string | number | boolean | null;
}

export interface ScenarioRecord {
  id?: string;
  name: string;
  inputs: ScenarioInput[];
}

export interface SaveScenarioCommand {
  type: 'saveScenario';
  sheet: string;
  scenario: ScenarioRecord;
}

export interface DeleteScenarioCommand {
  type: 'deleteScenario';
  sheet: string;
  id: string;
}

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

export const saveScenario: CommandHandler<SaveScenarioCommand> = {
  kind: 'workbook',
  label: () => t('scenario.saveLabel', 'Save scenario'),
  run: ({ model }, command) => (model.saveScenario(command.sheet, JSON.parse(JSON.stringify(command.scenario)) as JsonRecord) ? { ok: true } : failed()),
};

export const deleteScenario: CommandHandler<DeleteScenarioCommand> = {
  kind: 'workbook',
  label: () => t('scenario.deleteLabel', 'Delete scenario'),
  run: ({ model }, command) => (model.deleteScenario(command.sheet, command.id) ? { ok: true } : failed()),
};
