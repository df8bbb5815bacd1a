// Page layout changes as commands: one patch of the sheet's layout, one history entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { crampedMargin, readLayout, type PageLayout } from './page-layout';

export interface SetPageLayoutCommand {
  type: 'setPageLayout';
  sheet: string;
  patch: Partial<PageLayout>;
  label: string;
}

export type PageLayoutCommand = SetPageLayoutCommand;

const setPageLayout: CommandHandler<SetPageLayoutCommand> = {
  kind: 'workbook',
  label: (c) => c.label,
  protectedBy: () => null,
  check({ model }, c) {
    const sheet = model.sheetById(c.sheet) as Record<string, unknown> | null;
    if (!sheet) return t('command.failed', 'The change could not be made.');
    const next = { ...readLayout(sheet), ...c.patch };
    // Refused before it is recorded: a layout without room for content prints nothing.
    return crampedMargin(next) ? t('print.marginsNoRoom', 'Margins must leave room for content on the selected paper.') : null;
  },
  run({ model }, c) {
    // The model merges the patch into the stored layout and normalises it.
    const ok = model.setPageLayout(c.sheet, c.patch as unknown as JsonRecord);
    return ok ? { ok: true } : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

export const PAGE_LAYOUT_HANDLERS = { setPageLayout };
