// Workbook-wide records: title and document properties.
import type { WorkbookPropertiesCommand } from './command-types';
import type { CommandHandler } from './handler';

export const MAX_AUTHOR = 255;
export const MAX_DESCRIPTION = 5000;

export const workbookProperties: CommandHandler<WorkbookPropertiesCommand> = {
  kind: 'workbook',
  label: () => 'Workbook properties',
  run({ model }, command) {
    model.setTitle(String(command.title ?? '').trim() || 'Book1');
    model.setProperties({
      author: String(command.author ?? '').trim().slice(0, MAX_AUTHOR),
      description: String(command.description ?? '').trim().slice(0, MAX_DESCRIPTION),
    });
    return { ok: true };
  },
};
