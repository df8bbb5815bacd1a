// Writing an accepted what-if result: the found values, the solver model and report sheets,
// all as one history entry. Texts that must not be read as typed input (formula texts in a
// report) go into cells formatted as text first.
import type { CellInput } from '../../../engine/core-commands';
import type { SolverModelRecord } from '../../../engine/commands/analysis-commands';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { structureRefusal } from '../../session/protection';

export interface WhatIfBlock {
  row: number;
  col: number;
  rows: CellInput[][];
  // Stored as values (a text result stays a text) rather than read as typed input.
  values?: boolean;
}

export interface ReportSheet {
  name: string;
  rows: CellInput[][];
  // Rows drawn bold on the header colour, and the one bold title row.
  headerRows: number[];
  titleRow: number;
  widths: number[];
  // Cells whose text is stored as text, never read as a formula or number.
  textCells: [number, number][];
}

export interface WhatIfResultCommand {
  type: 'whatIfResult';
  label: string;
  sheet: string;
  blocks: WhatIfBlock[];
  solverModel?: SolverModelRecord;
  reports?: ReportSheet[];
}

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

const HEADER_FILL = '#eaf7f1';

export const whatIfResult: CommandHandler<WhatIfResultCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: ({ model }, command) => ((command.reports?.length ?? 0) > 0 ? structureRefusal(model) : null),
  run({ model, runner }, command) {
    if (!model.sheetById(command.sheet)) return failed();
    for (const block of command.blocks) {
      const answer = runner.run('setCellInputs', { sheet: command.sheet, row: block.row, col: block.col, rows: block.rows, values: block.values === true });
      if (!answer.ok) return { ok: false, reason: answer.error || t('command.failed') };
    }
    if (command.solverModel) {
      const answer = runner.run('setSolverModel', { sheet: command.sheet, solverModel: command.solverModel });
      if (!answer.ok) return failed();
    }
    for (const report of command.reports ?? []) {
      // Later runs make new sheets beside the old ones rather than writing over them.
      const id = model.addSheet(model.uniqueSheetName(report.name), { activate: false });
      if (!id) return failed();
      for (const [row, col] of report.textCells) model.applyStyle(id, { minRow: row, maxRow: row, minCol: col, maxCol: col }, { numFormat: 'text' });
      const answer = runner.run('setCellInputs', { sheet: id, row: 0, col: 0, rows: report.rows });
      if (!answer.ok) return failed();
      const width = Math.max(1, ...report.rows.map((r) => r.length));
      model.applyStyle(id, { minRow: report.titleRow, maxRow: report.titleRow, minCol: 0, maxCol: 0 }, { bold: true, fontSize: 16 });
      for (const row of report.headerRows) {
        model.applyStyle(id, { minRow: row, maxRow: row, minCol: 0, maxCol: width - 1 }, { bold: true, fillColor: HEADER_FILL });
      }
      report.widths.forEach((w, col) => model.setColumnWidth(id, col, w));
    }
    return { ok: true };
  },
};
