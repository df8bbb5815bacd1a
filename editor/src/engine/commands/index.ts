// Operation families of the core, each adding its entries to CoreCommands.
import './range-commands';
import './range-edits';
import './function-list';
