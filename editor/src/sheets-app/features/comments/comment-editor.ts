// Review ▸ New Comment / Edit Comment: the cell reference and a text box; saving records
// "Add comment" or "Edit comment", and nothing when the text is unchanged.
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { cellRef } from '../../view/formula-refs';
import type { SheetsApp } from '../feature';
import { statusLine } from '../what-if/dialog-parts';
import { MAX_COMMENT_TEXT, commentAt, openComments } from './comment-records';

// The cell a comment command acts on: the active cell, or the top-left cell of its merge.
export function commentTarget(app: SheetsApp): { sheet: string; row: number; col: number } {
  const { sheetId, active } = app.session.selection;
  const merge = app.session.model.mergedRangeAt(sheetId, active.row, active.col);
  return merge ? { sheet: sheetId, row: merge.minRow, col: merge.minCol } : { sheet: sheetId, row: active.row, col: active.col };
}

export function showCommentEditor(app: SheetsApp, target = commentTarget(app)): void {
  const doc = app.doc;
  const existing = commentAt(openComments(app.session.model.sheetById(target.sheet)), target.row, target.col);
  const dialog = createDialog({
    title: existing ? t('comments.editTitle', 'Edit Comment') : t('comments.newTitle', 'New Comment'),
    cardClass: 'what-if-dialog comment-dialog',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('comments.save', 'Save'), close: t('dialog.close', 'Close') },
    document: doc,
    onApply: () => {
      const text = input.value;
      if (existing && text === existing.text) return true;
      const outcome = existing
        ? app.session.dispatch({ type: 'editComment', sheet: target.sheet, id: existing.id, text })
        : app.session.dispatch({ type: 'addComment', sheet: target.sheet, row: target.row, col: target.col, text, author: authorName(app) });
      if (!outcome.ok) return status.error(outcome.reason);
      app.grid?.focus();
      return true;
    },
  });
  const ref = doc.createElement('p');
  ref.className = 'comment-dialog-cell';
  ref.textContent = cellRef(target.row, target.col);
  const input = doc.createElement('textarea');
  input.className = 'tavro-ui-input comment-dialog-text';
  input.rows = 5;
  input.maxLength = MAX_COMMENT_TEXT;
  input.value = existing?.text ?? '';
  input.setAttribute('aria-label', t('comments.text', 'Comment'));
  dialog.body.append(ref, input);
  const status = statusLine(doc, dialog.body);
}

function authorName(app: SheetsApp): string {
  try {
    const author = app.session.model.properties.author;
    return typeof author === 'string' ? author.trim() : '';
  } catch {
    return '';
  }
}
