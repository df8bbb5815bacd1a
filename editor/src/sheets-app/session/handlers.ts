// Every command type and the family that serves it.
import { clearContents, setCells } from './cells';
import { fill, fillSteps, pasteBlock, pasteBlocks, pasteText } from '../features/clipboard/commands';
import type { HandlerTable } from './handler';
import { lineSizes } from './line-sizes';
import { addSheet, deleteSheet, renameSheet } from './sheets';
import { lines } from './structure';
import { workbookProperties } from './workbook';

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
  pasteBlock,
  pasteBlocks,
  pasteText,
  fill,
  fillSteps,
};
