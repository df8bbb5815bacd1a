// Cell comments: Review ▸ New Comment, Edit Comment, Delete Comment and Show Comments, the red
// corner markers with their hover card, and the list panel with Resolve.
import type { Feature, SheetsApp } from '../feature';
import { CommentLayer } from './comment-layer';
import { commentTarget, showCommentEditor } from './comment-editor';
import { commentAt, openComments, type CommentRecord } from './comment-records';
import { CommentsPanel } from './comments-panel';
import './comments-texts';

let panel: CommentsPanel | null = null;

function activeComment(app: SheetsApp): CommentRecord | null {
  const target = commentTarget(app);
  return commentAt(openComments(app.session.model.sheetById(target.sheet)), target.row, target.col);
}

export const commentsFeature: Feature = {
  id: 'comments',
  actions: [
    { id: 'comment-new', tab: 'review', group: 'comments', textKey: 'comments.new', fallback: 'New Comment', icon: 'plus', run: (app) => showCommentEditor(app) },
    {
      id: 'comment-edit',
      tab: 'review',
      group: 'comments',
      textKey: 'comments.editAction',
      fallback: 'Edit Comment',
      icon: 'pencil',
      run: (app) => showCommentEditor(app),
      enabled: (app) => activeComment(app) !== null,
    },
    {
      id: 'comment-delete',
      tab: 'review',
      group: 'comments',
      textKey: 'comments.deleteAction',
      fallback: 'Delete Comment',
      icon: 'trash',
      run: (app) => {
        const comment = activeComment(app);
        if (comment) app.dispatch({ type: 'deleteComment', sheet: app.session.selection.sheetId, id: comment.id });
      },
      enabled: (app) => activeComment(app) !== null,
    },
    {
      id: 'comment-show-all',
      tab: 'review',
      group: 'comments',
      textKey: 'comments.showAll',
      fallback: 'Show Comments',
      icon: 'list',
      run: () => panel?.show(),
      pressed: () => panel?.open === true,
    },
  ],
  install(app) {
    panel = new CommentsPanel(app);
    if (app.grid) new CommentLayer(app);
  },
};
