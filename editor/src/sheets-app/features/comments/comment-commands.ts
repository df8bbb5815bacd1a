// Comments as commands: add, edit, resolve and delete, each one history entry. A protected
// sheet without the cell-editing permission refuses them all.
import type { WorkbookModel } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { sheetRefusal } from '../../session/protection';
import { MAX_COMMENT_TEXT } from './comment-records';

export interface AddCommentCommand {
  type: 'addComment';
  sheet: string;
  row: number;
  col: number;
  text: string;
  author: string;
}

export interface EditCommentCommand {
  type: 'editComment';
  sheet: string;
  id: string;
  text: string;
}

export interface ResolveCommentCommand {
  type: 'resolveComment';
  sheet: string;
  id: string;
}

export interface DeleteCommentCommand {
  type: 'deleteComment';
  sheet: string;
  id: string;
}

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

function refusal(model: WorkbookModel, sheet: string): string | null {
  return sheetRefusal(model, sheet, 'editCells') ? t('comments.protected', 'Editing comments is disabled on this protected sheet.') : null;
}

function textRefusal(text: string): string | null {
  if (text.trim() === '') return t('comments.empty', 'Enter a comment.');
  return text.length > MAX_COMMENT_TEXT ? t('comments.tooLong', 'A comment holds at most 10,000 characters.') : null;
}

function exists(model: WorkbookModel, sheet: string, id: string): boolean {
  const list = model.sheetById(sheet)?.['comments'];
  return Array.isArray(list) && list.some((c) => !!c && typeof c === 'object' && !Array.isArray(c) && c['id'] === id);
}

export const addComment: CommandHandler<AddCommentCommand> = {
  kind: 'workbook',
  label: () => t('comments.add', 'Add comment'),
  check: ({ model }, command) => refusal(model, command.sheet) ?? textRefusal(command.text),
  run: ({ model }, command) => (model.addComment(command.sheet, command.row, command.col, command.text, command.author) ? { ok: true } : failed()),
};

export const editComment: CommandHandler<EditCommentCommand> = {
  kind: 'workbook',
  label: () => t('comments.edit', 'Edit comment'),
  check: ({ model }, command) => refusal(model, command.sheet) ?? textRefusal(command.text) ?? (exists(model, command.sheet, command.id) ? null : failed().reason),
  run: ({ model }, command) => (model.updateComment(command.sheet, command.id, { text: command.text }) ? { ok: true } : failed()),
};

export const resolveComment: CommandHandler<ResolveCommentCommand> = {
  kind: 'workbook',
  label: () => t('comments.resolve', 'Resolve comment'),
  check: ({ model }, command) => refusal(model, command.sheet) ?? (exists(model, command.sheet, command.id) ? null : failed().reason),
  run: ({ model }, command) => (model.updateComment(command.sheet, command.id, { resolved: true }) ? { ok: true } : failed()),
};

export const deleteComment: CommandHandler<DeleteCommentCommand> = {
  kind: 'workbook',
  label: () => t('comments.delete', 'Delete comment'),
  check: ({ model }, command) => refusal(model, command.sheet),
  run: ({ model }, command) => (model.removeComment(command.sheet, command.id) ? { ok: true } : failed()),
};

export type CommentCommand = AddCommentCommand | EditCommentCommand | ResolveCommentCommand | DeleteCommentCommand;

export const COMMENT_HANDLERS = { addComment, editComment, resolveComment, deleteComment };
