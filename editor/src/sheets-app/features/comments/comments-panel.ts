// Review ▸ Show Comments: a non-modal panel listing the open comments of the active sheet with
// go-to, Edit, Resolve and Delete; each change is one history entry. Rebuilt after every change.
import { t } from '../../../ui/texts';
import { cellSelection } from '../../view/selection';
import { cellRef } from '../../view/formula-refs';
import type { SheetsApp } from '../feature';
import { showCommentEditor } from './comment-editor';
import { openComments } from './comment-records';

export class CommentsPanel {
  readonly #app: SheetsApp;
  #panel: HTMLElement | null = null;
  #list: HTMLElement | null = null;

  constructor(app: SheetsApp) {
    this.#app = app;
    const refresh = (): void => this.#render();
    app.session.events.on('changed', refresh);
    app.session.events.on('loaded', refresh);
    app.session.events.on('selection', () => {
      if (this.#panel && this.#panel.dataset['sheet'] !== app.session.selection.sheetId) this.#render();
    });
  }

  get open(): boolean {
    return this.#panel !== null;
  }

  show(): void {
    if (this.#panel) {
      this.#panel.querySelector('button')?.focus();
      return;
    }
    const doc = this.#app.doc;
    const panel = doc.createElement('section');
    panel.className = 'comments-panel';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', t('comments.list', 'Comments'));
    const head = doc.createElement('div');
    head.className = 'comments-panel-head';
    const heading = doc.createElement('h2');
    heading.textContent = t('comments.list', 'Comments');
    const close = doc.createElement('button');
    close.type = 'button';
    close.className = 'tavro-ui-button';
    close.textContent = t('dialog.close', 'Close');
    close.addEventListener('click', () => this.close());
    head.append(heading, close);
    this.#list = doc.createElement('ul');
    this.#list.className = 'comments-panel-list';
    panel.append(head, this.#list);
    panel.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') this.close();
    });
    doc.body.append(panel);
    this.#panel = panel;
    this.#render();
    close.focus();
  }

  close(): void {
    this.#panel?.remove();
    this.#panel = null;
    this.#list = null;
    this.#app.grid?.focus();
  }

  #render(): void {
    const list = this.#list;
    if (!list || !this.#panel) return;
    const app = this.#app;
    const doc = app.doc;
    const sheet = app.session.selection.sheetId;
    this.#panel.dataset['sheet'] = sheet;
    const comments = openComments(app.session.model.sheetById(sheet));
    list.replaceChildren();
    if (comments.length === 0) {
      const empty = doc.createElement('li');
      empty.className = 'comments-panel-empty';
      empty.textContent = t('comments.none', 'No open comments.');
      list.append(empty);
      return;
    }
    for (const comment of comments) {
      const item = doc.createElement('li');
      item.className = 'comments-panel-item';
      item.dataset['commentId'] = comment.id;
      const go = doc.createElement('button');
      go.type = 'button';
      go.className = 'comments-panel-cell';
      go.textContent = cellRef(comment.row, comment.col);
      go.title = t('comments.goTo', 'Go to cell');
      go.addEventListener('click', () => {
        app.session.select(cellSelection(sheet, comment.row, comment.col));
        app.grid?.focus();
      });
      const text = doc.createElement('p');
      text.className = 'comments-panel-text';
      text.textContent = comment.text;
      item.append(go, text);
      if (comment.author) {
        const author = doc.createElement('p');
        author.className = 'comments-panel-author';
        author.textContent = t('comments.author', 'Author: ') + comment.author;
        item.append(author);
      }
      const bar = doc.createElement('div');
      bar.className = 'comments-panel-actions';
      const action = (key: string, fallback: string, run: () => void): void => {
        const b = doc.createElement('button');
        b.type = 'button';
        b.className = 'tavro-ui-button';
        b.dataset['action'] = key;
        b.textContent = t(key, fallback);
        b.addEventListener('click', run);
        bar.append(b);
      };
      action('comments.editShort', 'Edit', () => showCommentEditor(app, { sheet, row: comment.row, col: comment.col }));
      action('comments.resolveShort', 'Resolve', () => void app.dispatch({ type: 'resolveComment', sheet, id: comment.id }));
      action('comments.deleteShort', 'Delete', () => void app.dispatch({ type: 'deleteComment', sheet, id: comment.id }));
      item.append(bar);
      list.append(item);
    }
  }
}
