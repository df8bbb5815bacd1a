// How a typed text becomes a cell edit: the data-validation rule of the cell is asked first
// ("stop" refuses with its alert; "warning" and "information" show it and store the value), then
// the text goes unchanged to the session as one command.
import type { DocumentSession, DispatchResult } from '../session/session';
import { textLanguage } from '../../ui/texts';

export interface ValidationAlert {
  style: 'stop' | 'warning' | 'information';
  title: string;
  message: string;
  sheet: string;
  row: number;
  col: number;
}

// The validation family shows alerts as cards beside the cell; until it is installed they are
// toasts.
let presentAlert: ((alert: ValidationAlert) => void) | null = null;

export function setValidationAlertPresenter(present: ((alert: ValidationAlert) => void) | null): void {
  presentAlert = present;
}

// Typed numbers compare with list items in the interface language's decimal sign.
export function inputDecimalSign(): '.' | ',' {
  const language = textLanguage();
  return language === 'hr' || language === 'sl' ? ',' : '.';
}

export interface CommitNotices {
  error(message: string): void;
  info(message: string): void;
}

export function commitCellText(
  session: DocumentSession,
  dispatch: (command: Parameters<DocumentSession['dispatch']>[0]) => DispatchResult,
  notices: CommitNotices,
  cell: { sheet: string; row: number; col: number },
  text: string,
  label: string,
  growRow?: number,
): boolean {
  const input = text === '' ? null : text;
  const verdict = session.runner.run('checkValidation', { ...cell, input, decimal: inputDecimalSign() });
  if (verdict.ok && !verdict.result.allowed) {
    const { style, showAlert, title, message } = verdict.result;
    const show = (): void => {
      if (presentAlert) presentAlert({ style, title, message, ...cell });
      else if (style === 'stop') notices.error(`${title}: ${message}`);
      else notices.info(`${title}: ${message}`);
    };
    if (style === 'stop') {
      show();
      return false;
    }
    if (showAlert) show();
  }
  // A wrapped cell whose text needs a taller row grows it in the same history entry.
  if (growRow !== undefined) return dispatch({ type: 'enterWrapped', ...cell, input, height: growRow, label }).ok;
  return dispatch({ type: 'setCells', sheet: cell.sheet, row: cell.row, col: cell.col, rows: [[input]], label }).ok;
}
