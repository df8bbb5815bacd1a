// The author's docked inspector: the working copy, its sections, the draft, media, import,
// export and preview. Texts are Croatian; every text from a definition is set as text.
import type { ActivityValidation } from '../validation/index';
import type { ConditionBridge } from '../validation/conditions';
import type { Definition } from '../validation/definition';
import { capture, CriterionError, partOf } from './criteria';
import { button, el, errorText, section } from './dom';
import { blankEditor, editorFromStep, stepFromEditor, type EditorState } from './editor-state';
import { FlowDesigner } from './flow-designer';
import { addMediaFiles, deleteMedium, mediaSection, missingMedia, previewMedium } from './media-library';
import { AUTHOR_VERSION, draftCopy, normalizeDefinition, presetBadge, record, type Rec } from './model';
import { portableDefinition } from './portable';
import { settingsSection } from './settings-section';
import { renderStepEditor } from './step-editor';
import { addStep, deleteStep, duplicateStep, moveStep, replaceStep, targetLabel, targetOf } from './steps';
import { DraftSaver, type DraftStore, type MediaStore } from './stores';
import { configSection, exportJson, importFile, importText, preview } from './transfer';

export interface AuthorBridge extends ConditionBridge {
  readonly workbook: unknown;
  loadWorkbook(data: unknown): boolean;
}

export interface AuthorEnv {
  win: Window;
  bridge: AuthorBridge;
  validation: ActivityValidation;
  media: MediaStore;
  drafts: DraftStore;
  download(name: string, text: string, mime: string): void;
  // Whether the open workbook has changes not saved to a file.
  workbookDirty(): boolean;
  confirm(message: string): boolean;
  onClose(): void;
  uuid(): string;
}


export class AuthorPanel {
  readonly root: HTMLElement;
  readonly env: AuthorEnv;
  readonly doc: Document;
  def: Definition;
  // Media whose bytes are in the media store (the draft leaves their data URLs out).
  readonly stored = new Set<string>();
  editor: EditorState = blankEditor();
  editingIndex = -1;
  collapsed = false;
  readonly #saver: DraftSaver;
  readonly #status: HTMLElement;
  readonly #badge: HTMLElement;
  readonly #selectionLine: HTMLElement;
  readonly #sections: HTMLElement;
  readonly mediaPreview: HTMLElement;
  #designer: FlowDesigner | null = null;
  previewUrl = '';
  settingsOpen = false;

  constructor(env: AuthorEnv, draft: unknown) {
    this.env = env;
    this.doc = env.win.document;
    this.def = normalizeDefinition(draft);
    for (const m of this.def['media'] as Rec[]) if (typeof m['dataUrl'] !== 'string') this.stored.add(String(m['id']));
    this.#saver = new DraftSaver(env.drafts, 400, { set: (fn, ms) => env.win.setTimeout(fn, ms), clear: (h) => env.win.clearTimeout(h as number) }, (error) => {
      // A failed background save is shown; the next success clears it.
      if (error) this.status(`Skica nije spremljena: ${errorText(error)}`, true);
      else if (this.#status.dataset['draftError'] === 'true') this.status('Skica je spremljena lokalno.');
      this.#status.dataset['draftError'] = String(Boolean(error));
    });
    const doc = this.doc;
    this.root = el(doc, 'aside', 'tavro-activity-author');
    this.root.id = 'tavroActivityAuthor';
    this.root.setAttribute('aria-label', 'Activity Author');
    const head = el(doc, 'header', 'tavro-author-head');
    const titles = el(doc, 'div', 'tavro-author-titles');
    titles.append(el(doc, 'h2', '', 'Activity Inspector'), el(doc, 'div', 'tavro-author-version', `Author · Calculate · ${AUTHOR_VERSION}`));
    this.#badge = el(doc, 'span', 'tavro-author-badge');
    const collapse = button(doc, '⇥', () => this.setCollapsed(!this.collapsed), 'tavro-author-icon');
    collapse.setAttribute('aria-label', 'Sažmi panel');
    const close = button(doc, '×', () => env.onClose(), 'tavro-author-icon');
    close.setAttribute('aria-label', 'Zatvori Activity Author');
    head.append(titles, this.#badge, collapse, close);
    this.#selectionLine = el(doc, 'p', 'tavro-author-selection', 'Odabir nije dostupan');
    this.#sections = el(doc, 'div', 'tavro-author-sections');
    this.mediaPreview = el(doc, 'div', 'tavro-author-media-preview');
    this.#status = el(doc, 'p', 'tavro-author-status');
    this.#status.setAttribute('role', 'status');
    this.#status.setAttribute('aria-live', 'polite');
    this.root.append(head, this.#selectionLine, this.#sections, this.#status);
    this.render();
  }

  // --- state ---------------------------------------------------------------------------------

  get activeSheet(): string {
    try {
      return this.env.bridge.activeSheetName;
    } catch {
      return '';
    }
  }

  mediaKinds(): Map<string, string> {
    return new Map((this.def['media'] as Rec[]).map((m) => [String(m['id']), String(m['kind'])]));
  }

  draft(): Definition {
    return draftCopy(this.def, this.stored);
  }

  changed(): void {
    this.#saver.schedule(() => this.draft());
    this.#badge.textContent = presetBadge(this.def);
  }

  async saveDraft(): Promise<void> {
    await this.#saver.flush(() => this.draft());
  }

  status(message: string, error = false): void {
    this.#status.textContent = message;
    if (error) this.#status.dataset['error'] = 'true';
    else delete this.#status.dataset['error'];
  }

  get statusText(): string {
    return this.#status.textContent ?? '';
  }

  setConfig(raw: unknown): Definition {
    this.def = normalizeDefinition(raw);
    this.stored.clear();
    for (const m of this.def['media'] as Rec[]) if (typeof m['dataUrl'] !== 'string') this.stored.add(String(m['id']));
    this.editingIndex = -1;
    this.editor = blankEditor();
    this.changed();
    this.render();
    return structuredClone(this.def);
  }

  setCollapsed(on: boolean): void {
    this.collapsed = on;
    this.root.dataset['collapsed'] = String(on);
    this.env.win.document.documentElement.dataset['tavroActivityAuthor'] = on ? 'collapsed' : 'open';
    this.env.win.setTimeout(() => this.env.win.dispatchEvent(new Event('resize')), 30);
  }

  refreshSelection(): void {
    let selection;
    try {
      selection = this.env.bridge.selection();
    } catch {
      selection = null;
    }
    const line = this.#selectionLine;
    if (!selection || !selection.range) {
      if (line.textContent !== 'Odabir nije dostupan') line.replaceChildren('Odabir nije dostupan');
      return;
    }
    const v = this.env.validation;
    const r = selection.range;
    const a = v.formatA1(r.minRow, r.minCol);
    const b = v.formatA1(r.maxRow, r.maxCol);
    const text = `${selection.sheetName}!${a === b ? a : `${a}:${b}`}`;
    if (line.dataset['shown'] === text) return;
    line.dataset['shown'] = text;
    const strong = el(this.doc, 'strong', '', selection.sheetName);
    line.replaceChildren('Odabir: ', strong, ` ${a === b ? a : `${a}:${b}`}`);
  }

  // --- rendering -----------------------------------------------------------------------------

  render(): void {
    this.#badge.textContent = presetBadge(this.def);
    this.#sections.replaceChildren(settingsSection(this), mediaSection(this), this.#stepsSection(), this.#overview(), this.#editorSection(), configSection(this));
    this.#designer?.render();
  }

  #stepsSection(): HTMLElement {
    const doc = this.doc;
    const steps = this.def['steps'] as Rec[];
    const { root, body } = section(doc, 'Koraci', steps.length);
    root.dataset['section'] = 'steps';
    const row = el(doc, 'div', 'tavro-author-row');
    row.append(
      button(doc, 'Novi', () => {
        this.editingIndex = -1;
        this.editor = blankEditor();
        this.render();
      }),
      button(doc, 'Dupliciraj', () => {
        if (duplicateStep(this.def, this.editingIndex)) {
          this.selectStep(this.editingIndex + 1);
          this.changed();
          this.status('Korak je dupliciran.');
        }
      }),
      button(doc, '↑', () => this.#move(-1)),
      button(doc, '↓', () => this.#move(1)),
      button(doc, 'Izbriši', () => {
        if (this.editingIndex < 0) return;
        deleteStep(this.def, this.editingIndex);
        this.editingIndex = -1;
        this.editor = blankEditor();
        this.changed();
        this.render();
        this.status('Korak je uklonjen.');
      }),
    );
    body.append(row);
    const list = el(doc, 'ol', 'tavro-author-steps');
    steps.forEach((step, i) => {
      const item = el(doc, 'li');
      const pick = button(doc, `${i + 1}. ${String(step['title'])}`, () => this.selectStep(i), 'tavro-author-link');
      if (i === this.editingIndex) pick.setAttribute('aria-current', 'true');
      item.append(pick, el(doc, 'span', 'tavro-author-note', ` ${String(step['id'])}`));
      list.append(item);
    });
    body.append(list);
    return root;
  }

  #move(by: -1 | 1): void {
    if (this.editingIndex < 0) return;
    this.editingIndex = moveStep(this.def, this.editingIndex, by);
    this.changed();
    this.render();
  }

  selectStep(index: number): void {
    const step = (this.def['steps'] as Rec[])[index];
    if (!step) return;
    this.editingIndex = index;
    this.editor = editorFromStep(step);
    this.render();
  }

  #overview(): HTMLElement {
    const doc = this.doc;
    const d = this.def;
    const { root, head, body } = section(doc, 'Tok aktivnosti');
    root.dataset['section'] = 'flow';
    head.append(button(doc, 'Flow Designer', () => this.openDesigner()));
    const steps = d['steps'] as Rec[];
    if (steps.length === 0) body.append(el(doc, 'p', 'tavro-author-note', 'Tok će se pojaviti nakon dodavanja koraka.'));
    steps.forEach((step, i) => {
      const flow = record(step['flow']) ?? {};
      const parts = [`${i + 1}. ${String(step['title'])}`, `✓ ${targetLabel(d, targetOf(flow['onComplete']) ?? 'next')}`];
      const incorrect = record(flow['onIncorrect']);
      if (incorrect && Number(incorrect['afterAttempts']) > 0) parts.push(`✕ nakon ${String(incorrect['afterAttempts'])} → ${targetLabel(d, incorrect['target'])}`);
      const idle = Number(record(step['triggers'])?.['idleAfterMs']);
      if (flow['onIdle'] !== undefined && idle > 0) parts.push(`◷ ${Math.round(idle / 1000)} s → ${targetLabel(d, targetOf(flow['onIdle']))}`);
      body.append(button(doc, parts.join('  '), () => this.selectStep(i), 'tavro-author-flow-step'));
    });
    return root;
  }

  openDesigner(): void {
    this.#designer ??= new FlowDesigner(this);
    this.#designer.open();
  }

  closeDesigner(): void {
    this.#designer?.close();
  }

  #editorSection(): HTMLElement {
    const { root, body } = section(this.doc, 'Uredi korak');
    root.dataset['section'] = 'editor';
    body.append(
      renderStepEditor(this.doc, this.def, this.editor, this.editingIndex, {
        capture: () => this.capture(),
        addPart: () => this.#editPart(false),
        updatePart: () => this.#editPart(true),
        test: () => void this.test(),
        addStep: () => void this.addStep(),
        updateStep: () => this.#updateStep(),
        rerender: () => this.render(),
      }),
    );
    return root;
  }

  capture(type?: string): Rec | null {
    if (type) {
      const editor = this.editor;
      if (editor.fields.type !== type) editor.fields = { ...editor.fields, type: type as typeof editor.fields.type };
    }
    try {
      const result = capture(this.env.bridge, this.editor.fields);
      this.editor.fields = result.fields;
      this.render();
      this.status(result.message);
      return partOf({ ...result.fields, negate: false }, this.activeSheet);
    } catch (error) {
      this.status(errorText(error), true);
      return null;
    }
  }

  #editPart(update: boolean): void {
    const e = this.editor;
    try {
      const part = partOf(e.fields, this.activeSheet);
      if (update && e.selectedPart >= 0 && e.selectedPart < e.parts.length) e.parts[e.selectedPart] = part;
      else {
        e.parts.push(part);
        e.selectedPart = e.parts.length - 1;
      }
      this.render();
    } catch (error) {
      this.status(errorText(error), true);
    }
  }

  test(): { ok: boolean; reason: string } | null {
    let condition: Rec;
    try {
      condition = this.#condition();
    } catch (error) {
      this.status(errorText(error), true);
      return null;
    }
    let result;
    try {
      result = this.env.validation.validateCondition(condition, this.env.bridge);
    } catch (error) {
      result = { ok: false, reason: errorText(error) };
    }
    this.status(result.ok ? 'Uvjet je trenutačno zadovoljen.' : `Uvjet još nije zadovoljen (${result.reason || 'nije podudaranje'}).`, false);
    return { ok: result.ok, reason: result.reason };
  }

  #condition(): Rec {
    const step = stepFromEditor(this.editor, this.def, null, null, this.activeSheet, this.mediaKinds());
    return step['condition'] as Rec;
  }

  addStep(): Rec | null {
    const selected = (this.def['steps'] as Rec[])[this.editingIndex] ?? null;
    try {
      const step = stepFromEditor(this.editor, this.def, null, selected, this.activeSheet, this.mediaKinds());
      addStep(this.def, step);
      this.editingIndex = (this.def['steps'] as Rec[]).length - 1;
      this.editor.id = '';
      this.changed();
      this.render();
      this.status('Korak je dodan.');
      return structuredClone(step);
    } catch (error) {
      this.status(error instanceof CriterionError ? error.message : errorText(error), true);
      return null;
    }
  }

  #updateStep(): void {
    const steps = this.def['steps'] as Rec[];
    const current = steps[this.editingIndex];
    if (!current) return;
    try {
      const step = stepFromEditor(this.editor, this.def, current, current, this.activeSheet, this.mediaKinds());
      replaceStep(this.def, this.editingIndex, step);
      this.editor = editorFromStep(step);
      this.changed();
      this.render();
      this.status('Korak je ažuriran.');
    } catch (error) {
      this.status(errorText(error), true);
    }
  }

  async saveNow(): Promise<boolean> {
    try {
      await this.saveDraft();
      this.status('Skica je spremljena lokalno.');
      return true;
    } catch (error) {
      this.status(`Skica nije spremljena: ${errorText(error)}`, true);
      return false;
    }
  }

  addMediaFiles(files: readonly File[]): Promise<number> {
    return addMediaFiles(this, files);
  }

  missingMedia(): Promise<string[]> {
    return missingMedia(this);
  }

  deleteMedium(id: string): Promise<void> {
    return deleteMedium(this, id);
  }

  previewMedium(id: string): Promise<void> {
    return previewMedium(this, id);
  }

  exportJson(): Promise<boolean> {
    return exportJson(this);
  }

  importFile(file: Blob): Promise<boolean> {
    return importFile(this, file);
  }

  importText(text: string): Promise<boolean> {
    return importText(this, text);
  }

  preview(): Promise<boolean> {
    return preview(this);
  }

  validate(): string[] {
    return this.env.validation.authoringChecks(this.def);
  }

  checked(): boolean {
    const messages = this.validate();
    if (messages.length === 0) return true;
    this.status(messages.join(' '), true);
    return false;
  }

  async portable(): Promise<{ definition: Definition; missing: string[] }> {
    return portableDefinition(this.def, this.env.media);
  }

}
