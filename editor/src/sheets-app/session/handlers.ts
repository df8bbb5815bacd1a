// Every command type and the family that serves it.
import { CHART_HANDLERS } from '../features/charts/chart-commands';
import { COMMENT_HANDLERS } from '../features/comments/comment-commands';
import { arrangeObjects } from '../features/objects/object-commands';
import { clearContents, setCells } from './cells';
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
  ...COMMENT_HANDLERS,
  arrangeObjects,
};
