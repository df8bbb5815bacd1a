// The participant's panel beside the grid. Every text from the activity is set as text; media
// play through media elements whose sources the resolver has accepted.
import type { ActivityRuntime } from './engine';
import { feedbackItems } from './engine';
import type { MediaResolver } from './media';
import type { InstructorMessage } from './state';

type Rec = Record<string, unknown>;

export interface PanelActions {
  exportFile(kind: 'json' | 'csv'): void;
  backToAuthor?: () => void;
  admin: boolean;
}

const str = (value: unknown): string => (typeof value === 'string' ? value : '');

function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className = '', text?: string): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// A text with its line breaks kept, as text nodes and <br> elements.
function multiline(doc: Document, parent: HTMLElement, text: string): void {
  text.split(/\r?\n/).forEach((line, i) => {
    if (i > 0) parent.append(doc.createElement('br'));
    parent.append(doc.createTextNode(line));
  });
}

export class ActivityPanel {
  readonly root: HTMLElement;
  readonly #doc: Document;
  readonly #runtime: ActivityRuntime;
  readonly #resolver: MediaResolver;
  readonly #actions: PanelActions;
  readonly #head: HTMLElement;
  readonly #title: HTMLElement;
  readonly #ids: HTMLElement;
  readonly #collapse: HTMLButtonElement;
  readonly #storage: HTMLElement;
  readonly #progress: HTMLElement;
  readonly #body: HTMLElement;
  readonly #feedback: HTMLElement;
  readonly #actionsRow: HTMLElement;
  #collapsed = false;
  #feedbackToken = -1;
  #viewerFor = '';
  #viewerReopened = false;
  #actionButtons: Record<'check' | 'next' | 'json' | 'csv' | 'author' | 'reset', HTMLButtonElement> | null = null;
  #announced = '';
  readonly #live: HTMLElement;

  constructor(doc: Document, runtime: ActivityRuntime, resolver: MediaResolver, actions: PanelActions) {
    this.#doc = doc;
    this.#runtime = runtime;
    this.#resolver = resolver;
    this.#actions = actions;
    const root = el(doc, 'aside', 'tavro-activity-panel');
    root.id = 'tavroActivityPanel';
    root.setAttribute('aria-label', 'Praćenje aktivnosti');
    this.#head = el(doc, 'header', 'tavro-activity-head');
    const headText = el(doc, 'div', 'tavro-activity-head-text');
    this.#title = el(doc, 'h2', 'tavro-activity-title');
    this.#ids = el(doc, 'div', 'tavro-activity-ids');
    headText.append(this.#title, this.#ids);
    this.#collapse = this.#button('collapse', '–', () => {
      this.#collapsed = !this.#collapsed;
      this.render();
    });
    this.#collapse.setAttribute('aria-expanded', 'true');
    this.#head.append(headText, this.#collapse);
    this.#storage = el(doc, 'p', 'tavro-activity-storage');
    this.#storage.setAttribute('role', 'alert');
    this.#storage.hidden = true;
    this.#progress = el(doc, 'div', 'tavro-activity-progress');
    this.#body = el(doc, 'div', 'tavro-activity-body');
    this.#feedback = el(doc, 'div', 'tavro-activity-feedback');
    this.#feedback.setAttribute('aria-live', 'polite');
    this.#actionsRow = el(doc, 'div', 'tavro-activity-actions');
    // Changes of the step's status are announced from one lasting region.
    this.#live = el(doc, 'p', 'tavro-activity-live');
    this.#live.setAttribute('aria-live', 'polite');
    root.append(this.#head, this.#storage, this.#progress, this.#body, this.#feedback, this.#actionsRow, this.#live);
    this.root = root;
    this.#makeActions();
  }

  #button(action: string, label: string, run: () => void, className = 'tavro-activity-button'): HTMLButtonElement {
    const button = el(this.#doc, 'button', className, label);
    button.type = 'button';
    button.dataset['action'] = action;
    button.addEventListener('click', run);
    return button;
  }

  storageProblem(error: unknown): void {
    const shown = error !== null;
    if (shown === !this.#storage.hidden) return;
    this.#storage.hidden = !shown;
    this.#storage.textContent = shown ? 'Napredak se ne može spremiti u ovom pregledniku. Ne zatvarajte stranicu i javite se nastavniku.' : '';
    if (this.#runtime.messageMode) this.render();
  }

  render(): void {
    const r = this.#runtime;
    const settings = r.settings;
    const messageMode = r.messageMode;
    this.root.classList.toggle('tavro-activity-messages', messageMode);
    this.root.classList.toggle('tavro-activity-hide-validation', settings['visibleValidation'] === false);
    if (messageMode) return this.#renderMessages();
    this.#head.hidden = false;
    this.#title.textContent = str(r.loaded.definition['title']) || 'Vođena aktivnost';
    this.#ids.textContent = `${r.state.participantId} · ${r.state.sessionId}`;
    this.#collapse.textContent = this.#collapsed ? '+' : '–';
    this.#collapse.setAttribute('aria-label', this.#collapsed ? 'Proširi' : 'Sažmi');
    this.#collapse.setAttribute('aria-expanded', String(!this.#collapsed));
    this.root.classList.toggle('tavro-activity-collapsed', this.#collapsed);
    for (const part of [this.#progress, this.#body, this.#feedback, this.#actionsRow]) part.hidden = this.#collapsed;
    this.#renderProgress();
    this.#renderBody();
    this.#renderFeedback();
    this.#renderActions();
  }

  #renderProgress(): void {
    const r = this.#runtime;
    this.#progress.replaceChildren();
    if (r.settings['showProgress'] === false) {
      this.#progress.hidden = true;
      return;
    }
    const total = r.steps.length;
    const done = r.completedCount();
    const percent = total === 0 ? 100 : Math.round((100 * done) / total);
    const label = el(this.#doc, 'div', 'tavro-activity-progress-label');
    label.append(el(this.#doc, 'span', '', 'Napredak'), el(this.#doc, 'span', '', `${done}/${total}`));
    const bar = el(this.#doc, 'div', 'tavro-activity-bar');
    bar.setAttribute('role', 'progressbar');
    bar.setAttribute('aria-label', 'Napredak');
    bar.setAttribute('aria-valuemin', '0');
    bar.setAttribute('aria-valuemax', '100');
    bar.setAttribute('aria-valuenow', String(percent));
    const fill = el(this.#doc, 'div', 'tavro-activity-bar-fill');
    fill.style.width = `${percent}%`;
    bar.append(fill);
    this.#progress.append(label, bar);
  }

  #completeView(): boolean {
    const r = this.#runtime;
    if (r.observe) return r.state.displayFinished;
    return (r.state.completedAt !== '' || r.state.flowFinished || (r.steps.length > 0 && r.completedCount() === r.steps.length)) && r.settings['revealValidationCompletion'] !== false;
  }

  #renderBody(): void {
    const r = this.#runtime;
    const doc = this.#doc;
    const body = this.#body;
    body.replaceChildren();
    if (this.#completeView()) {
      body.append(el(doc, 'h3', 'tavro-activity-step-title', str(r.loaded.definition['completeTitle']) || 'Aktivnost je dovršena'));
      const text = el(doc, 'p', 'tavro-activity-instruction');
      multiline(doc, text, str(r.loaded.definition['completeText']) || 'Aktivnost je završena.');
      body.append(text);
      this.#announce(str(r.loaded.definition['completeTitle']) || 'Aktivnost je dovršena');
      return;
    }
    const nodeId = r.state.activeFlowNodeId;
    const node = nodeId ? r.loaded.flowNodes.find((n) => n['id'] === nodeId) : undefined;
    if (node) {
      body.append(el(doc, 'div', 'tavro-activity-kicker', 'Tok aktivnosti'), el(doc, 'h3', 'tavro-activity-step-title', str(node['title']) || nodeId));
      const wait = node['type'] === 'wait';
      if (wait) {
        const seconds = Math.max(0, typeof node['delayMs'] === 'number' ? node['delayMs'] : 0) / 1000;
        body.append(el(doc, 'p', 'tavro-activity-instruction', `Čekanje ${seconds.toFixed(1)} s…`));
      } else body.append(el(doc, 'p', 'tavro-activity-instruction', node['type'] === 'message' ? 'Prikazuje se poruka.' : 'Provjerava se uvjet.'));
      body.append(el(doc, 'p', 'tavro-activity-status', wait ? 'Čekanje je aktivno' : 'Obrada toka'));
      return;
    }
    const index = r.visibleStepIndex();
    const step = r.steps[index];
    if (!step) {
      body.append(el(doc, 'p', 'tavro-activity-instruction', 'Nema definiranih koraka.'));
      return;
    }
    const n = index + 1;
    body.append(el(doc, 'div', 'tavro-activity-kicker', `Korak ${n} od ${r.steps.length}`), el(doc, 'h3', 'tavro-activity-step-title', str(step['title']) || `Korak ${n}`));
    const instruction = el(doc, 'p', 'tavro-activity-instruction');
    multiline(doc, instruction, str(step['instruction']));
    body.append(instruction);
    if (str(step['hint'])) {
      const hint = el(doc, 'p', 'tavro-activity-hint');
      multiline(doc, hint, str(step['hint']));
      body.append(hint);
    }
    const s = r.state.steps[String(step['id'])];
    const status = s?.status === 'completed' ? '✓ Korak evidentiran' : r.settings['visibleValidation'] === false ? 'Praćenje je aktivno' : `Pokušaji: ${s?.attempts ?? 0}`;
    const line = el(doc, 'p', 'tavro-activity-status', status);
    this.#announce(`${str(step['title']) || `Korak ${n}`}: ${status}`);
    if (s?.status === 'completed') line.classList.add('tavro-activity-done');
    body.append(line);
  }

  #announce(text: string): void {
    if (text === this.#announced) return;
    this.#announced = text;
    this.#live.textContent = text;
  }

  #renderFeedback(): void {
    const f = this.#runtime.feedback;
    if (!f) {
      this.#feedbackToken = -1;
      this.#feedback.replaceChildren();
      this.#feedback.hidden = true;
      return;
    }
    this.#feedback.hidden = this.#collapsed;
    if (f.token === this.#feedbackToken) return;
    this.#feedbackToken = f.token;
    const token = f.token;
    void this.#drawItems(this.#feedback, f.items, () => this.#runtime.feedback?.token === token, null).then((types) => {
      if (types && types.length > 0) this.#runtime.feedbackDrawn(token, types);
    });
  }

  // Draws feedback items into a box; resolves with the drawn item types, or null when abandoned.
  async #drawItems(box: HTMLElement, items: Rec[], current: () => boolean, message: InstructorMessage | null): Promise<string[] | null> {
    const doc = this.#doc;
    const parts: HTMLElement[] = [];
    const types: string[] = [];
    const media: { element: HTMLMediaElement; autoplay: boolean }[] = [];
    let texts = false;
    let images = false;
    for (const [index, item] of items.entries()) {
      const type = str(item['type']) || 'text';
      if (type === 'text') {
        const wrap = el(doc, 'div', 'tavro-activity-item');
        if (str(item['title'])) wrap.append(el(doc, 'h4', 'tavro-activity-item-title', str(item['title'])));
        const p = el(doc, 'p', 'tavro-activity-item-text');
        multiline(doc, p, str(item['message']) || str(item['text']));
        wrap.append(p);
        parts.push(wrap);
        types.push('text');
        texts = true;
        continue;
      }
      if (!str(item['src'])) continue;
      const src = await this.#resolver.resolve(item['src']);
      if (!current()) return null;
      types.push(type);
      const wrap = el(doc, 'div', 'tavro-activity-item');
      if (str(item['title'])) wrap.append(el(doc, 'h4', 'tavro-activity-item-title', str(item['title'])));
      if (src === null) {
        wrap.append(el(doc, 'p', 'tavro-activity-missing', 'Medij nije dostupan.'));
      } else if (type === 'image') {
        const img = el(doc, 'img', 'tavro-activity-image');
        img.src = src;
        img.alt = str(item['alt']);
        wrap.append(img);
        images = true;
      } else if (type === 'audio' || type === 'video') {
        const element = el(doc, type, `tavro-activity-${type}`);
        element.controls = true;
        element.preload = 'metadata';
        if (element instanceof HTMLVideoElement) element.playsInline = true;
        element.src = src;
        if (str(item['title'])) element.setAttribute('aria-label', str(item['title']));
        if (message) this.#track(element, message.id, index, type);
        media.push({ element, autoplay: item['autoplay'] === true });
        wrap.append(element);
      } else wrap.append(el(doc, 'p', 'tavro-activity-missing', 'Medij nije dostupan.'));
      parts.push(wrap);
    }
    if (!current()) return null;
    box.replaceChildren(...parts);
    if (message) {
      if (texts) this.#runtime.contentDisplayed(message.id, 'text');
      if (images) this.#runtime.contentDisplayed(message.id, 'image');
    }
    for (const { element, autoplay } of media) if (autoplay) element.play().catch(() => undefined);
    return types;
  }

  #track(element: HTMLMediaElement, messageId: string, index: number, type: 'audio' | 'video'): void {
    const report = (what: 'play' | 'time' | 'ended') => {
      const duration = Number.isFinite(element.duration) ? element.duration * 1000 : 0;
      this.#runtime.mediaProgress(messageId, index, type, what, element.currentTime * 1000, duration);
    };
    element.addEventListener('play', () => report('play'));
    element.addEventListener('timeupdate', () => report('time'));
    element.addEventListener('ended', () => report('ended'));
  }

  // The buttons are made once and only shown, hidden or relabelled, so a button pressed from
  // the keyboard keeps the focus while the panel redraws around it.
  #makeActions(): void {
    const r = this.#runtime;
    const primary = 'tavro-activity-button tavro-activity-primary';
    this.#actionButtons = {
      check: this.#button('check', 'Provjeri sada', () => r.manualCheck(), primary),
      next: this.#button('next', 'Dalje', () => r.next(), primary),
      json: this.#button('json', 'JSON', () => this.#actions.exportFile('json')),
      csv: this.#button('csv', 'CSV', () => this.#actions.exportFile('csv')),
      author: this.#button('author', 'Natrag u Author', () => this.#actions.backToAuthor?.()),
      reset: this.#button('reset', 'Reset', () => void r.reset()),
    };
    this.#actionsRow.append(...Object.values(this.#actionButtons));
  }

  #renderActions(): void {
    const r = this.#runtime;
    const s = r.settings;
    const b = this.#actionButtons;
    if (!b) return;
    b.check.hidden = s['showManualCheck'] === false;
    b.next.hidden = !(r.observe && !r.state.displayFinished && r.steps.length > 0);
    b.next.textContent = r.visibleStepIndex() >= r.steps.length - 1 ? 'Završi' : 'Dalje';
    b.json.hidden = b.csv.hidden = s['showExportButtons'] === false;
    b.author.hidden = !this.#actions.backToAuthor;
    b.reset.hidden = !this.#actions.admin;
    this.#actionsRow.hidden = this.#collapsed || Object.values(b).every((button) => button.hidden);
  }

  // ---- instructor-message mode ----
  #avatar(): HTMLElement {
    const doc = this.#doc;
    const profile = this.#runtime.loaded.instructorProfile;
    const box = el(doc, 'span', 'tavro-activity-avatar');
    box.setAttribute('aria-hidden', 'true');
    const initial = (profile.name.trim()[0] ?? 'I').toUpperCase();
    box.textContent = initial;
    const known = this.#resolver.known(profile.avatar);
    const show = (src: string | null | undefined) => {
      if (!src) return;
      const img = el(doc, 'img', 'tavro-activity-avatar-img');
      img.src = src;
      img.alt = '';
      box.replaceChildren(img);
    };
    if (known === undefined) void this.#resolver.resolve(profile.avatar).then(show);
    else show(known);
    return box;
  }

  #renderMessages(): void {
    const r = this.#runtime;
    const doc = this.#doc;
    const state = r.state;
    this.#head.hidden = true;
    this.#progress.hidden = true;
    this.#actionsRow.hidden = true;
    this.#feedback.hidden = true;
    const profile = r.loaded.instructorProfile;
    const open = state.activeInstructorMessageId ? r.message(state.activeInstructorMessageId) : undefined;
    if (open) {
      this.root.hidden = false;
      if (this.#viewerFor === open.id && this.#viewerReopened === open.reopenCount > 0) return;
      this.#viewerFor = open.id;
      this.#viewerReopened = open.reopenCount > 0;
      const viewer = el(doc, 'section', 'tavro-activity-viewer');
      const head = el(doc, 'div', 'tavro-activity-viewer-head');
      const who = el(doc, 'div', 'tavro-activity-viewer-who');
      who.append(el(doc, 'strong', '', profile.name), el(doc, 'span', 'tavro-activity-ids', open.reopenCount > 0 ? 'Ponovno otvorena poruka' : 'Poruka instruktora'));
      const close = this.#button('close-message', '×', () => r.closeMessage(open.id), 'tavro-activity-icon-button');
      close.setAttribute('aria-label', 'Zatvori poruku');
      head.append(this.#avatar(), who, close);
      const content = el(doc, 'div', 'tavro-activity-viewer-body');
      const items = feedbackItems(open.spec);
      if (items.length === 0) content.append(el(doc, 'p', '', 'Poruka nema sadržaj.'));
      viewer.append(head, content);
      this.#body.replaceChildren(viewer);
      const id = open.id;
      if (items.length > 0) void this.#drawItems(content, items, () => this.#viewerFor === id, open);
      return;
    }
    this.#viewerFor = '';
    const unopened = state.instructorMessages.filter((m) => !m.openedAt && !m.closedAt);
    const first = unopened[0];
    if (first) {
      this.root.hidden = false;
      const button = this.#button('open-message', '', () => r.openMessage(first.id), 'tavro-activity-notify');
      const text = el(doc, 'span', 'tavro-activity-notify-text');
      text.append(el(doc, 'strong', '', profile.notificationText), el(doc, 'span', 'tavro-activity-ids', profile.name));
      button.append(this.#avatar(), text);
      if (unopened.length > 1) button.append(el(doc, 'span', 'tavro-activity-badge', String(unopened.length)));
      this.#body.replaceChildren(button);
      return;
    }
    const closed = state.instructorMessages.filter((m) => m.closedAt);
    if (r.loaded.participantUI.messageHistory && closed.length > 0) {
      this.root.hidden = false;
      const parts: HTMLElement[] = [];
      if (state.instructorHistoryOpen) {
        const list = el(doc, 'section', 'tavro-activity-history');
        const head = el(doc, 'div', 'tavro-activity-viewer-head');
        const hide = this.#button('history-toggle', '×', () => r.toggleHistory(), 'tavro-activity-icon-button');
        hide.setAttribute('aria-label', 'Zatvori popis poruka');
        head.append(el(doc, 'strong', '', 'Prethodne poruke'), hide);
        const ul = el(doc, 'ul', 'tavro-activity-history-list');
        closed.forEach((m, i) => {
          const li = el(doc, 'li');
          const title = str(feedbackItems(m.spec)[0]?.['title']) || `Poruka ${i + 1}`;
          const again = this.#button('reopen-message', '', () => r.openMessage(m.id), 'tavro-activity-history-item');
          again.append(el(doc, 'span', '', title), el(doc, 'span', 'tavro-activity-ids', new Date(m.closedAt).toLocaleString()));
          li.append(again);
          ul.append(li);
        });
        list.append(head, ul);
        parts.push(list);
      } else {
        const toggle = this.#button('history-toggle', '', () => r.toggleHistory(), 'tavro-activity-button');
        toggle.setAttribute('aria-label', 'Prethodne poruke instruktora');
        toggle.append(doc.createTextNode('Prethodne poruke '), el(doc, 'span', 'tavro-activity-badge tavro-activity-history-count', String(closed.length)));
        parts.push(toggle);
      }
      this.#body.replaceChildren(...parts);
      return;
    }
    this.#body.replaceChildren();
    // Nothing to show, unless saving has failed: the student must still see that.
    this.root.hidden = this.#storage.hidden;
  }
}

export function errorPanel(doc: Document, message: string): HTMLElement {
  const root = el(doc, 'aside', 'tavro-activity-panel tavro-activity-error');
  root.id = 'tavroActivityPanel';
  root.setAttribute('aria-label', 'Praćenje aktivnosti');
  root.setAttribute('role', 'alert');
  root.append(el(doc, 'h2', 'tavro-activity-title', 'Activity Engine'), el(doc, 'p', 'tavro-activity-instruction', message));
  return root;
}
