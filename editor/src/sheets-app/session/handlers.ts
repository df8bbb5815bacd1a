// Every command type and the family that serves it.
import { clearContents, setCells } from './cells';
import type { HandlerTable } from './handler';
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
  addSheet,
  renameSheet,
  deleteSheet,
  workbookProperties,
};
