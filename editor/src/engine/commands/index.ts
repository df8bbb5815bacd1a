// Operation families of the core, each adding its entries to CoreCommands.
import './range-commands';
import './range-edits';
import './export-commands';
import './document-parts';
import './function-list';
import './analysis-commands';
import './selection-commands';
import './chart-data';
import './rule-lists';
import './cell-formats';
import './row-tools';
import './table-options';
import './pivots';
import './print-pages';
