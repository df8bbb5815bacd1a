// Operation families of the core, each adding its entries to CoreCommands.
import './range-commands';
import './range-edits';
import './export-commands';
import './document-parts';
import './function-list';
import './row-tools';
import './table-options';
