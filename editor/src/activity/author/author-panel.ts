// The author's docked inspector: the working copy, its sections, the draft, media, import,
// export and preview. Texts are Croatian; every text from a definition is set as text.
import type { ActivityValidation } from '../validation/index';
import type { ConditionBridge } from '../validation/conditions';
import type { Definition } from '../validation/definition';
import { capture, CriterionError, partOf } from './criteria';
import { area, button, checkbox, el, foldable, input, labelled, section, select } from './dom';
import { blankEditor, editorFromStep, stepFromEditor, type EditorState } from './editor-state';
import { FlowDesigner } from './flow-designer';
import { applyPreset, AUTHOR_VERSION, draftCopy, formatSize, mediaIdForFile, mediaKind, normalizeDefinition, PRESETS, presetBadge, record, SWITCHES, type PresetId, type Rec } from './model';
import { allowedMime, blobToDataUrl, exportFileName, exportText, importDefinition, MAX_IMPORT_BYTES, MAX_MEDIUM_BYTES, parseImport, portableDefinition } from './portable';
import { renderStepEditor, mediaChoices } from './step-editor';
import { addStep, clearMediaReferences, deleteStep, duplicateStep, moveStep, replaceStep, targetLabel, targetOf } from './steps';
import { DraftSaver, type DraftStore, type MediaStore } from './stores';

export const PREVIEW_KEY = 'tavro.activity.author.preview.v1';
// The teacher's open workbook while a preview runs in its place.
export const WORKBOOK_STASH_KEY = 'tavro.activity.author.workbook.v1';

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

const EXT_MIME: readonly [RegExp, string][] = [
  [/\.mp3$/i, 'audio/mpeg'],
  [/\.wav$/i, 'audio/wav'],
  [/\.ogg$/i, 'audio/ogg'],
  [/\.m4a$/i, 'audio/mp4'],
  [/\.aac$/i, 'audio/aac'],
  [/\.flac$/i, 'audio/flac'],
  [/\.mp4$/i, 'video/mp4'],
  [/\.webm$/i, 'video/webm'],
  [/\.mov$/i, 'video/quicktime'],
  [/\.m4v$/i, 'video/mp4'],
  [/\.ogv$/i, 'video/ogg'],
  [/\.png$/i, 'image/png'],
  [/\.jpe?g$/i, 'image/jpeg'],
  [/\.webp$/i, 'image/webp'],
  [/\.gif$/i, 'image/gif'],
  [/\.svg$/i, 'image/svg+xml'],
];

const SWITCH_LABELS: Readonly<Record<(typeof SWITCHES)[number], string>> = {
  strictOrder: 'Strogi redoslijed koraka',
  persistLocal: 'Čuvaj stanje sudionika lokalno',
  logSelections: 'Bilježi odabire ćelija',
  feedbackEnabled: 'Povratne poruke',
  visibleValidation: 'Vidljiva validacija',
  showProgress: 'Prikaži napredak',
  showManualCheck: 'Gumb „Provjeri sada”',
  showExportButtons: 'Gumbi za izvoz zapisa',
  revealValidationCompletion: 'Prikaži završetak nakon validacije',
};

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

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
  readonly #preview: HTMLElement;
  #designer: FlowDesigner | null = null;
  #previewUrl = '';
  #settingsOpen = false;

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
    this.#preview = el(doc, 'div', 'tavro-author-media-preview');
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
    this.#sections.replaceChildren(this.#settings(), this.#mediaSection(), this.#stepsSection(), this.#overview(), this.#editorSection(), this.#config());
    this.#designer?.render();
  }

  #settings(): HTMLElement {
    const doc = this.doc;
    const d = this.def;
    const s = d['settings'] as Rec;
    const ui = d['participantUI'] as Rec;
    const profile = d['instructorProfile'] as Rec;
    const { root, body } = foldable(doc, 'Aktivnost', this.#settingsOpen, (open) => (this.#settingsOpen = open));
    root.dataset['section'] = 'settings';
    root.querySelector('summary')?.append(el(doc, 'span', 'tavro-author-note', ` ${String(d['title'])} · ${String(d['activityId'])} · ${String(d['version'])}`));
    const set = (target: Rec, key: string, value: unknown) => {
      target[key] = value;
      this.changed();
    };
    const fallback = (target: Rec, key: string, value: string, empty: string) => set(target, key, value.trim() === '' ? empty : value);
    body.append(
      labelled(doc, 'Naslov', input(doc, String(d['title']), (v) => fallback(d, 'title', v, 'Nova Calculate aktivnost'))),
      labelled(doc, 'ID aktivnosti', input(doc, String(d['activityId']), (v) => set(d, 'activityId', v.trim()))),
      labelled(doc, 'Verzija', input(doc, String(d['version']), (v) => fallback(d, 'version', v, '0.1'))),
    );
    const presets = el(doc, 'div', 'tavro-author-row tavro-author-presets');
    for (const id of Object.keys(PRESETS) as PresetId[]) {
      presets.append(
        button(doc, PRESETS[id].button, () => {
          applyPreset(d, id);
          this.changed();
          this.render();
          this.status(PRESETS[id].summary);
        }),
      );
    }
    body.append(presets);
    body.append(
      labelled(
        doc,
        'Prikaz za sudionika',
        select(doc, [['standard', 'Standardni panel koraka'], ['instructorMessages', 'Samo poruke instruktora']], String(ui['mode']), (v) => {
          ui['mode'] = v;
          ui['hideStepContent'] = v === 'instructorMessages';
          this.changed();
        }),
      ),
      labelled(doc, 'Vrata poruka', select(doc, [['none', 'Ne zaustavljaj tok'], ['opened', 'Neotvorena'], ['closed', 'Nezatvorena']], String(ui['messageGate']), (v) => set(ui, 'messageGate', v))),
      labelled(doc, 'Istek vrata (sekunde, 0 = neograničeno)', input(doc, String(Math.round(Number(ui['messageGateTimeoutMs']) / 1000) || 0), (v) => set(ui, 'messageGateTimeoutMs', Math.max(0, Math.floor(Number(v)) || 0) * 1000), 'number')),
      labelled(doc, 'Prag izloženosti mediju (%)', input(doc, String(ui['mediaExposureThresholdPercent'] ?? 0), (v) => set(ui, 'mediaExposureThresholdPercent', Math.min(100, Math.max(0, Number(v) || 0))), 'number')),
      checkbox(doc, 'Omogući ponovno otvaranje pročitanih poruka', ui['messageHistory'] !== false, (v) => set(ui, 'messageHistory', v)),
      labelled(doc, 'Ime instruktora', input(doc, String(profile['name']), (v) => fallback(profile, 'name', v, 'Instruktor'))),
      labelled(doc, 'Avatar', select(doc, mediaChoices(d, 'image').map(([id, name]) => [id ? `media:${id}` : '', name] as [string, string]), String(profile['avatar'] ?? ''), (v) => set(profile, 'avatar', v))),
      labelled(doc, 'Tekst obavijesti', input(doc, String(profile['notificationText']), (v) => fallback(profile, 'notificationText', v, 'Nova poruka od instruktora'))),
      labelled(doc, 'Napredovanje', select(doc, [['validated', 'Nakon validacije'], ['observe', 'Ručno, uz skrivenu validaciju']], String(s['progression']), (v) => set(s, 'progression', v))),
    );
    const switches = el(doc, 'div', 'tavro-author-switches');
    for (const key of SWITCHES) switches.append(checkbox(doc, SWITCH_LABELS[key], s[key] !== false, (v) => set(s, key, v)));
    body.append(switches);
    body.append(
      labelled(doc, 'Naslov završetka', input(doc, String(d['completeTitle']), (v) => fallback(d, 'completeTitle', v, 'Aktivnost je dovršena'))),
      labelled(doc, 'Tekst završetka', area(doc, String(d['completeText']), (v) => fallback(d, 'completeText', v, 'Svi koraci su završeni.'), 2)),
    );
    const template = el(doc, 'div', 'tavro-author-row');
    template.append(
      el(doc, 'span', 'tavro-author-note', d['initialWorkbook'] ? 'Početna radna knjiga: spremljena' : 'Početna radna knjiga: nije spremljena'),
      button(doc, 'Spremi trenutačnu radnu knjigu kao predložak', () => {
        let workbook: unknown;
        try {
          workbook = this.env.bridge.workbook;
        } catch (error) {
          this.status(`Radna knjiga nije dostupna: ${errorText(error)}`, true);
          return;
        }
        d['initialWorkbook'] = workbook;
        this.changed();
        this.render();
        this.status('Trenutačna radna knjiga spremljena je kao početni predložak aktivnosti.');
      }),
      button(doc, 'Ukloni predložak', () => {
        delete d['initialWorkbook'];
        this.changed();
        this.render();
        this.status('Početni predložak je uklonjen iz konfiguracije.');
      }),
    );
    body.append(template);
    return root;
  }

  #mediaSection(): HTMLElement {
    const doc = this.doc;
    const media = this.def['media'] as Rec[];
    const { root, body } = section(doc, 'Media Library', media.length);
    root.dataset['section'] = 'media';
    const chooser = el(doc, 'input');
    chooser.type = 'file';
    chooser.multiple = true;
    chooser.accept = 'audio/*,video/*,image/*';
    chooser.hidden = true;
    chooser.addEventListener('change', () => {
      const files = [...(chooser.files ?? [])];
      chooser.value = '';
      void this.addMediaFiles(files);
    });
    body.append(chooser, button(doc, 'Dodaj audio, video ili sliku', () => chooser.click()));
    const list = el(doc, 'ul', 'tavro-author-media');
    for (const m of media) {
      const item = el(doc, 'li');
      item.dataset['mediaId'] = String(m['id']);
      item.append(el(doc, 'span', 'tavro-author-media-name', String(m['name'])), el(doc, 'span', 'tavro-author-note', ` ${String(m['kind'])} · ${formatSize(Number(m['size']) || 0)}`));
      item.append(button(doc, 'Pregled', () => void this.previewMedium(String(m['id']))), button(doc, 'Izbriši', () => void this.deleteMedium(String(m['id']))));
      list.append(item);
    }
    body.append(list, this.#preview);
    return root;
  }

  async addMediaFiles(files: readonly File[]): Promise<number> {
    const media = this.def['media'] as Rec[];
    const notes: string[] = [];
    let added = 0;
    let storeFailed = '';
    for (const file of files) {
      const kind = mediaKind(file.type, file.name);
      if (kind === 'file') {
        notes.push(`Preskočena datoteka ${file.name}: podržani su audio, video i slike.`);
        continue;
      }
      if (file.size > MAX_MEDIUM_BYTES) {
        notes.push(`Preskočena datoteka ${file.name}: datoteka je veća od ${formatSize(MAX_MEDIUM_BYTES)}.`);
        continue;
      }
      const mime = allowedMime(file.type) ? file.type : (EXT_MIME.find(([re]) => re.test(file.name))?.[1] ?? '');
      if (!mime || mediaKind(mime, '') !== kind) {
        notes.push(`Preskočena datoteka ${file.name}: podržani su audio, video i slike.`);
        continue;
      }
      const id = mediaIdForFile(file.name, this.env.uuid(), new Set(media.map((m) => String(m['id']))));
      const item: Rec = { id, name: file.name, mime: file.type || 'application/octet-stream', size: file.size, kind };
      try {
        await this.env.media.put(id, mime, file.type === mime ? file : new Blob([file], { type: mime }));
        this.stored.add(id);
      } catch (error) {
        // The bytes go into the definition instead; the teacher is told the store failed.
        storeFailed = errorText(error);
        try {
          item['dataUrl'] = await blobToDataUrl(file, mime);
        } catch (readError) {
          notes.push(`Datoteka ${file.name} nije dodana: ${errorText(readError)}`);
          continue;
        }
      }
      media.push(item);
      added += 1;
    }
    this.changed();
    this.render();
    const summary = [`Dodano u Media Library: ${added} datoteka.`, ...notes];
    if (storeFailed) summary.push(`Media Library nije dostupna (${storeFailed}); datoteke su ugrađene u skicu.`);
    this.status(summary.join(' '), notes.length > 0 || storeFailed !== '');
    return added;
  }

  // Media the working copy names whose bytes are neither embedded nor in the store (the store
  // was cleared, or the draft came from another machine): named, so the teacher can add them.
  async missingMedia(): Promise<string[]> {
    const missing: string[] = [];
    for (const m of this.def['media'] as Rec[]) {
      if (typeof m['dataUrl'] === 'string') continue;
      let found = false;
      try {
        found = (await this.env.media.get(String(m['id']))) !== null;
      } catch {
        found = false;
      }
      if (!found) {
        this.stored.delete(String(m['id']));
        missing.push(String(m['name']));
      }
    }
    return missing;
  }

  async previewMedium(id: string): Promise<void> {
    const doc = this.doc;
    const m = (this.def['media'] as Rec[]).find((x) => x['id'] === id);
    if (this.#previewUrl) URL.revokeObjectURL(this.#previewUrl);
    this.#previewUrl = '';
    let src = typeof m?.['dataUrl'] === 'string' && m['dataUrl'].startsWith('data:') ? m['dataUrl'] : '';
    let mime = String(m?.['mime'] ?? '');
    if (!src && m) {
      try {
        const stored = await this.env.media.get(id);
        if (stored && allowedMime(stored.mime)) {
          this.#previewUrl = URL.createObjectURL(stored.blob.type === stored.mime ? stored.blob : new Blob([stored.blob], { type: stored.mime }));
          src = this.#previewUrl;
          mime = stored.mime;
        }
      } catch {
        src = '';
      }
    }
    if (!m || !src) {
      this.#preview.replaceChildren(el(doc, 'p', 'tavro-author-note', 'Medij nije dostupan u lokalnoj biblioteci.'));
      return;
    }
    const kind = mediaKind(mime, m['name']);
    const view = kind === 'image' ? el(doc, 'img') : kind === 'video' ? el(doc, 'video') : el(doc, 'audio');
    view.src = src;
    if (view instanceof HTMLImageElement) view.alt = String(m['name']);
    else view.controls = true;
    this.#preview.replaceChildren(view);
  }

  async deleteMedium(id: string): Promise<void> {
    const media = this.def['media'] as Rec[];
    const at = media.findIndex((m) => m['id'] === id);
    if (at < 0) return;
    media.splice(at, 1);
    clearMediaReferences(this.def, id);
    for (const draft of Object.values(this.editor.feedback)) if (draft.media === id) draft.media = '';
    this.stored.delete(id);
    this.#preview.replaceChildren();
    try {
      await this.env.media.remove(id);
    } catch {
      // The bytes stay behind in the store; nothing refers to them any more.
    }
    this.changed();
    this.render();
    this.status('Medij je uklonjen. Reference u koracima su očišćene.');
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

  #config(): HTMLElement {
    const doc = this.doc;
    const { root, body } = section(doc, 'Konfiguracija');
    root.dataset['section'] = 'config';
    const chooser = el(doc, 'input');
    chooser.type = 'file';
    chooser.accept = '.json,application/json';
    chooser.hidden = true;
    chooser.addEventListener('change', () => {
      const file = chooser.files?.[0];
      chooser.value = '';
      if (file) void this.importFile(file);
    });
    const row = el(doc, 'div', 'tavro-author-row');
    row.append(
      button(doc, 'Spremi skicu', () => void this.saveNow()),
      button(doc, 'Uvezi JSON', () => chooser.click()),
      button(doc, 'Izvezi JSON', () => void this.exportJson()),
      button(doc, 'Preview aktivnosti', () => void this.preview()),
    );
    body.append(chooser, row);
    return root;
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

  validate(): string[] {
    return this.env.validation.authoringChecks(this.def);
  }

  #checked(): boolean {
    const messages = this.validate();
    if (messages.length === 0) return true;
    this.status(messages.join(' '), true);
    return false;
  }

  async portable(): Promise<{ definition: Definition; missing: string[] }> {
    return portableDefinition(this.def, this.env.media);
  }

  async exportJson(): Promise<boolean> {
    if (!this.#checked()) return false;
    const { definition, missing } = await this.portable();
    if (missing.length > 0) {
      this.status(`Nije moguće izvesti: nedostaju lokalne datoteke za ${missing.join(', ')}.`, true);
      return false;
    }
    this.env.download(exportFileName(definition), exportText(definition), 'application/json');
    await this.saveDraft().catch(() => undefined);
    this.status('Konfiguracija je izvezena kao prijenosni JSON s ugrađenim medijima.');
    return true;
  }

  async importFile(file: Blob): Promise<boolean> {
    try {
      if (file.size > MAX_IMPORT_BYTES) throw new Error(`datoteka je veća od ${formatSize(MAX_IMPORT_BYTES)}.`);
      return await this.importText(await file.text());
    } catch (error) {
      this.status(`Uvoz nije uspio: ${errorText(error)}`, true);
      return false;
    }
  }

  async importText(text: string): Promise<boolean> {
    try {
      const outcome = await importDefinition(parseImport(text), this.env.media);
      this.setConfig(outcome.definition);
      for (const id of outcome.stored) this.stored.add(id);
      await this.saveDraft();
      const notes = ['Konfiguracija je uvezena. Ugrađeni mediji spremljeni su u lokalni Media Library.'];
      if (outcome.embedded.length > 0) notes.push(`Media Library nije dostupna; ugrađeni ostaju: ${outcome.embedded.join(', ')}.`);
      if (outcome.refused.length > 0) notes.push(`Odbačen sadržaj koji nije audio, video ili slika: ${outcome.refused.join(', ')}.`);
      this.status(notes.join(' '), outcome.embedded.length + outcome.refused.length > 0);
      return true;
    } catch (error) {
      this.status(`Uvoz nije uspio: ${errorText(error)}`, true);
      return false;
    }
  }

  // The preview runs in this window; the teacher's workbook waits in session storage and comes
  // back on return. When it cannot be kept and has unsaved changes, the teacher is asked first.
  async preview(): Promise<boolean> {
    if (!this.#checked()) return false;
    const win = this.env.win;
    try {
      await this.saveDraft();
    } catch (error) {
      this.status(`Nije moguće pripremiti preview: skica nije spremljena (${errorText(error)}).`, true);
      return false;
    }
    let session: Storage;
    try {
      session = win.sessionStorage;
      session.setItem(PREVIEW_KEY, JSON.stringify(this.draft()));
    } catch (error) {
      this.status(`Nije moguće pripremiti preview: ${errorText(error)}`, true);
      return false;
    }
    let kept = false;
    try {
      session.setItem(WORKBOOK_STASH_KEY, JSON.stringify(this.env.bridge.workbook));
      kept = true;
    } catch {
      session.removeItem(WORKBOOK_STASH_KEY);
    }
    if (!kept && this.env.workbookDirty() && !this.env.confirm('Preview otvara aktivnost umjesto trenutačne radne knjige, a njezine nespremljene promjene ne mogu se sačuvati. Nastaviti?')) {
      this.status('Preview je otkazan; radna knjiga je ostala otvorena.');
      return false;
    }
    const url = new URL(win.location.href);
    url.searchParams.delete('activityAuthor');
    url.searchParams.delete('activityConfig');
    for (const [key, value] of [
      ['activity', '1'],
      ['activityDraft', '1'],
      ['resetActivity', '1'],
      ['activityAdmin', '1'],
    ]) url.searchParams.set(key as string, value as string);
    win.location.assign(url.toString());
    return true;
  }
}
