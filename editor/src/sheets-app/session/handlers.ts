// Every command type and the family that serves it.
import { CHART_HANDLERS } from '../features/charts/chart-commands';
import { COMMENT_HANDLERS } from '../features/comments/comment-commands';
import { arrangeObjects, removeObjects, updateObjects } from '../features/objects/object-commands';
import { insertHyperlink } from '../features/objects/hyperlink-command';
import { insertSymbolCommand } from '../features/objects/symbol-insert';
import { insertObjects } from '../features/objects/object-commands';
import { clearContents, setCells } from './cells';
import { fill, fillSteps, pasteBlock, pasteBlocks, pasteText } from '../features/clipboard/commands';
import type { HandlerTable } from './handler';
import { lineSizes } from './line-sizes';
import { addSheet, deleteSheet, renameSheet } from './sheets';
import { applyValidation, clearConditionalRules, clearValidation, setConditionalRules } from './rule-lists';
import { lines } from './structure';
import { workbookProperties } from './workbook';
import { insertObject, removeObject, updateObject } from '../features/objects/object-commands';
import { deleteScenario, saveScenario } from '../features/scenarios/scenario-commands';
import { whatIfResult } from '../features/what-if/what-if-command';
import { autoFitLines, clearRanges, enterWrapped, moveCells, toggleGroup } from './grid-edits';
import { applyStyle, changeCase } from '../features/formatting/style-command';
import { VIEW_HANDLERS } from '../features/view/view-commands';
import { NAME_HANDLERS } from '../features/names/name-commands';
import { PROTECTION_HANDLERS } from '../features/protection/protection-commands';
import { replaceCells } from '../features/find/replace-command';
import { SHEET_TAB_HANDLERS } from '../features/sheets/commands';
import { LINE_TOOL_HANDLERS } from '../features/lines/commands';
import { SORT_FILTER_HANDLERS } from '../features/sort-filter/commands';
import { TABLE_HANDLERS } from '../features/tables/commands';
import { DATA_TOOL_HANDLERS } from '../features/data-tools/commands';
import { PIVOT_HANDLERS } from '../features/pivots/commands';
import { PAGE_LAYOUT_HANDLERS } from '../features/print/layout-commands';

export const HANDLERS: HandlerTable = {
  setCells,
  clearContents,
  insertRows: lines,
  deleteRows: lines,
  insertCols: lines,
  deleteCols: lines,
  setLineSizes: lineSizes,
  addSheet,
  renameSheet,
  deleteSheet,
  workbookProperties,
  whatIfResult,
  saveScenario,
  deleteScenario,
  moveCells,
  enterWrapped,
  autoFitLines,
  toggleGroup,
  clearRanges,
  insertObject,
  updateObject,
  removeObject,
  ...CHART_HANDLERS,
  setConditionalRules,
  clearConditionalRules,
  applyValidation,
  clearValidation,
  pasteBlock,
  pasteBlocks,
  pasteText,
  fill,
  fillSteps,
  applyStyle,
  changeCase,
  ...VIEW_HANDLERS,
  ...NAME_HANDLERS,
  ...PROTECTION_HANDLERS,
  replaceCells,
  ...SHEET_TAB_HANDLERS,
  ...LINE_TOOL_HANDLERS,
  ...SORT_FILTER_HANDLERS,
  ...TABLE_HANDLERS,
  ...DATA_TOOL_HANDLERS,
  ...COMMENT_HANDLERS,
  arrangeObjects,
  ...PIVOT_HANDLERS,
  updateObjects,
  removeObjects,
  insertHyperlink,
  insertSymbol: insertSymbolCommand,
  insertObjects,
  ...PAGE_LAYOUT_HANDLERS,
};
