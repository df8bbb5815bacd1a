// Data ▸ Data Tools: transpose, text to columns, delete empty rows, remove duplicates; and the
// CSV export dialog in front of the shell's export.
import { shellHooks } from '../../hooks';
import type { Feature } from '../feature';
import { showCsvExportDialog } from './csv-dialog';
import { runRowTool, showTextToColumns, transposeSelection } from './tools';
import './texts';

export const dataToolsFeature: Feature = {
  id: 'data-tools',
  actions: [
    { id: 'transpose', tab: 'data', group: 'data-tools', textKey: 'tools.transpose', fallback: 'Transpose', icon: 'rotate-cw-square', run: transposeSelection },
    { id: 'text-to-columns', tab: 'data', group: 'data-tools', textKey: 'tools.textToColumnsMenu', fallback: 'Text to Columns…', icon: 'columns-3', run: showTextToColumns },
    { id: 'delete-empty-rows', tab: 'data', group: 'data-tools', textKey: 'tools.deleteEmpty', fallback: 'Delete Empty Rows', icon: 'list-x', run: (app) => runRowTool(app, 'deleteEmptyRows') },
    { id: 'remove-duplicates', tab: 'data', group: 'data-tools', textKey: 'tools.removeDuplicates', fallback: 'Remove Duplicates', icon: 'copy-minus', run: (app) => runRowTool(app, 'removeDuplicates') },
  ],
  install(app) {
    shellHooks.csvExportDialog = (run) => showCsvExportDialog(app, run);
  },
};
