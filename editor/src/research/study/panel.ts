// The study panel: the whole window before assignment, a box at the lower left afterwards.
// Every text from the manifest is set as text, never as markup.
import type { Rec } from '../grader/types';
import { clockText, type TechnicalAnswer } from './intake-rules';
import { phaseLabel, beforeAssignment, PRACTICE_PHASES } from './phases';
import type { StudyProtocol } from './protocol';

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const rec = (value: unknown): Rec => (isRecord(value) ? value : {});
const list = (value: unknown): Rec[] => (Array.isArray(value) ? value.filter(isRecord) : []);
const str = (value: unknown): string => (typeof value === 'string' ? value : '');

export interface PanelPlatform {
  doc: Document;
  win: Window;
  technicalAnswer(): Omit<TechnicalAnswer, 'desktopConfirmed' | 'audioConfirmed'>;
  playTone(): Promise<void>;
}

export class StudyPanel {
  readonly root: HTMLElement;
  #body: HTMLElement;
  #phase: HTMLElement;
  #clock: HTMLElement | null = null;
  #lastKey = '';
  #fold: HTMLButtonElement;
  #folded = false;

  constructor(private readonly study: StudyProtocol, private readonly p: PanelPlatform) {
    const doc = p.doc;
    this.root = doc.createElement('aside');
    this.root.id = 'orvResearchPanel';
    this.root.className = 'tavro-orv-panel';
    this.root.setAttribute('aria-label', 'Istraživački protokol Tavro Calculate Orv');
    const head = doc.createElement('header');
    head.className = 'tavro-orv-head';
    const title = doc.createElement('h2');
    title.textContent = 'Tavro Calculate Orv';
    this.#phase = doc.createElement('span');
    this.#phase.className = 'tavro-orv-phase';
    this.#body = doc.createElement('div');
    this.#body.className = 'tavro-orv-body';
    this.#body.id = 'orvResearchPanelBody';
    // Beside the grid the box can fold to its heading, so no task cell stays hidden under it.
    this.#fold = doc.createElement('button');
    this.#fold.type = 'button';
    this.#fold.className = 'tavro-orv-fold';
    this.#fold.setAttribute('aria-controls', this.#body.id);
    this.#fold.addEventListener('click', () => this.#setFolded(!this.#folded));
    head.append(title, this.#phase, this.#fold);
    this.root.append(head, this.#body);
    this.#setFolded(false);
    doc.body.append(this.root);
    doc.body.dataset['orvStudy'] = '1';
  }

  #setFolded(folded: boolean): void {
    this.#folded = folded;
    this.root.classList.toggle('tavro-orv-folded', folded);
    this.#fold.textContent = folded ? 'Proširi' : 'Smanji';
    this.#fold.setAttribute('aria-expanded', String(!folded));
  }

  // Forms are rebuilt only when the phase, its error or its data change; the clock ticks alone.
  render(force = false): void {
    const s = this.study.state;
    const full = beforeAssignment(s.phase);
    this.root.classList.toggle('tavro-orv-full', full);
    if (full && this.#folded) this.#setFolded(false);
    this.p.doc.documentElement.classList.toggle('tavro-orv-locked', full);
    this.#phase.textContent = phaseLabel(s.phase);
    const key = JSON.stringify([s.phase, this.study.formError, this.study.submitting, s.practiceActivityIndex, s.audioTestPlayed, s.instructionPlaybackCompleted, this.#messageKey()]);
    if (!force && key === this.#lastKey) {
      this.updateClock();
      return;
    }
    this.#lastKey = key;
    this.#clock = null;
    this.#body.replaceChildren(...this.#content());
    this.updateClock();
  }

  #messageKey(): string {
    const phase = this.study.state.phase;
    if (phase !== 'MESSAGE_1' && phase !== 'MESSAGE_2') return '';
    try {
      return String(this.study.exposureComplete(phase === 'MESSAGE_1' ? 1 : 2));
    } catch {
      return 'error';
    }
  }

  updateClock(): void {
    if (this.#clock) this.#clock.textContent = clockText(this.study.remainingMs());
  }

  showFailure(message: string): void {
    const doc = this.p.doc;
    this.root.classList.add('tavro-orv-full');
    this.#phase.textContent = '';
    const heading = doc.createElement('h3');
    heading.textContent = 'Tehnička pogreška';
    this.#body.replaceChildren(heading, this.#para(message, 'tavro-orv-error'));
  }

  // ---- building blocks ----
  #el<K extends keyof HTMLElementTagNameMap>(tag: K, text = '', className = ''): HTMLElementTagNameMap[K] {
    const el = this.p.doc.createElement(tag);
    if (text) el.textContent = text;
    if (className) el.className = className;
    return el;
  }

  #para(text: string, className = ''): HTMLElement {
    return this.#el('p', text, className);
  }

  #button(label: string, run: () => unknown, enabled = true): HTMLButtonElement {
    const b = this.#el('button', label, 'tavro-orv-button');
    b.type = 'button';
    b.disabled = !enabled || this.study.submitting;
    b.addEventListener('click', () => void run());
    return b;
  }

  #errorLine(): HTMLElement {
    const line = this.#para(this.study.formError, 'tavro-orv-error');
    line.setAttribute('role', 'alert');
    line.hidden = this.study.formError === '';
    return line;
  }

  #radios(name: string, label: string, options: { value: string; label: string }[], chosen: string | undefined, pick: (value: string) => void): HTMLElement {
    const set = this.#el('fieldset', '', 'tavro-orv-question');
    set.append(this.#el('legend', label));
    for (const o of options) {
      const row = this.#el('label', '', 'tavro-orv-option');
      const input = this.#el('input');
      input.type = 'radio';
      input.name = name;
      input.value = o.value;
      input.checked = chosen === o.value;
      input.addEventListener('change', () => pick(o.value));
      row.append(input, this.p.doc.createTextNode(` ${o.label}`));
      set.append(row);
    }
    return set;
  }

  #content(): Node[] {
    const s = this.study.state;
    const m = this.study.manifest;
    const intake = rec(m['intake']);
    switch (s.phase) {
      case 'ENTRY':
        return [this.#para('Priprema sesije…')];
      case 'RANDOMIZING':
        return [this.#para('Priprema praktičnog dijela…'), this.#errorLine()];
      case 'EXCLUDED':
        return [
          this.#el('h3', 'Provjera je završena'),
          this.#para('Prema unaprijed definiranim kriterijima za ovo istraživanje nećete biti uključeni u eksperimentalni dio.'),
          this.#para('Nije provedena randomizacija i nije dodijeljen komunikacijski modalitet.', 'tavro-orv-note'),
        ];
      case 'CONSENT':
        return this.#consent(rec(intake['consent']));
      case 'ELIGIBILITY':
        return this.#eligibility(rec(intake['eligibility']));
      case 'SCREENING':
        return this.#screening(rec(intake['screening']));
      case 'TECH_CHECK':
        return this.#technical();
      case 'INSTRUCTION':
        return this.#instruction(rec(intake['instruction']));
      case 'MESSAGE_1':
      case 'MESSAGE_2':
        return this.#message(s.phase === 'MESSAGE_1' ? 1 : 2);
      case 'PRACTICE_A':
      case 'PRACTICE_B':
      case 'PRACTICE_C':
        return this.#practice();
      case 'SIMS':
        return this.#sims(rec(m['sims14']));
      case 'FINAL_TEST':
        return this.#finalTest(rec(m['finalTest']));
      case 'POST_CHECK':
        return this.#postCheck(rec(m['postCheck']));
      case 'DEBRIEF':
        return [this.#para('Glavni dio istraživačke sesije je dovršen.'), this.#button('Završi sesiju', () => this.study.finish())];
      case 'COMPLETE':
        return [this.#para('Sesija je dovršena.'), this.#para('Možete zatvoriti ovu karticu.')];
    }
  }

  #consent(consent: Rec): Node[] {
    const s = this.study.state;
    const out: Node[] = [this.#el('h3', str(consent['title'])), this.#para(str(consent['intro']))];
    for (const c of list(consent['requiredConfirmations'])) {
      const id = str(c['id']);
      const row = this.#el('label', '', 'tavro-orv-option');
      const box = this.#el('input');
      box.type = 'checkbox';
      box.checked = s.consentResponses[id] === true;
      box.addEventListener('change', () => {
        s.consentResponses = { ...s.consentResponses, [id]: box.checked };
        this.study.save();
      });
      row.append(box, this.p.doc.createTextNode(` ${str(c['label'])}`));
      out.push(row);
    }
    out.push(this.#errorLine(), this.#button('Nastavi', () => this.study.submitConsent({ ...s.consentResponses })));
    return out;
  }

  #eligibility(eligibility: Rec): Node[] {
    const s = this.study.state;
    const out: Node[] = [this.#el('h3', 'Kriteriji uključivanja'), this.#para('Odgovorite na sva pitanja prije nastavka.')];
    list(eligibility['items']).forEach((item, i) => {
      const id = str(item['id']);
      out.push(this.#radios(`orv-elig-${id}`, `${i + 1}. ${str(item['label'])}`, [{ value: 'yes', label: 'da' }, { value: 'no', label: 'ne' }], s.eligibilityResponses[id], (v) => {
        s.eligibilityResponses = { ...s.eligibilityResponses, [id]: v };
        this.study.save();
      }));
    });
    out.push(this.#errorLine(), this.#button('Nastavi', () => this.study.submitEligibility({ ...s.eligibilityResponses })));
    return out;
  }

  #screening(screening: Rec): Node[] {
    const s = this.study.state;
    const out: Node[] = [this.#el('h3', str(screening['title'])), this.#para(str(screening['intro']))];
    list(screening['items']).forEach((item, i) => {
      const id = str(item['id']);
      const options = list(item['options']).map((o) => ({ value: str(o['value']), label: str(o['label']) }));
      out.push(this.#radios(`orv-screen-${id}`, `${i + 1}. ${str(item['label'])}`, options, s.screeningResponses[id], (v) => {
        s.screeningResponses = { ...s.screeningResponses, [id]: v };
        this.study.save();
      }));
    });
    out.push(this.#errorLine(), this.#button('Nastavi', () => this.study.submitScreening({ ...s.screeningResponses })));
    return out;
  }

  #technical(): Node[] {
    const s = this.study.state;
    const auto = this.p.technicalAnswer();
    const row = (label: string, ok: boolean, detail = '') => {
      const r = this.#el('div', '', 'tavro-orv-check');
      r.append(this.#el('span', label), this.#el('span', `${detail}${detail ? ' — ' : ''}${ok ? 'U redu' : 'Nije zadovoljeno'}`, ok ? 'tavro-orv-ok' : 'tavro-orv-bad'));
      return r;
    };
    const check = rec(rec(this.study.manifest['intake'])['technicalCheck']);
    const answers = s.technicalResponses;
    const yesNo = [{ value: 'yes', label: 'da' }, { value: 'no', label: 'ne' }];
    const tone = this.#button('Reproduciraj testni ton', async () => {
      try {
        await this.p.playTone();
        this.study.markAudioTest(true);
      } catch (error) {
        this.study.markAudioTest(false, error instanceof Error ? error.message : String(error));
      }
    });
    const out: Node[] = [
      this.#el('h3', 'Tehnička provjera'),
      this.#para('Ova provjera ne bilježi sadržaj drugih aplikacija ni međuspremnika.'),
      row('Veličina prozora', auto.viewportWidth >= Number(check['minViewportWidth'] ?? 0) && auto.viewportHeight >= Number(check['minViewportHeight'] ?? 0), `${auto.viewportWidth} × ${auto.viewportHeight}`),
      row('Lokalna pohrana', auto.localStorageAvailable),
      row('Mrežna veza', auto.onlineAtSubmit),
      this.#radios('orv-desktop', 'Koristim stolno ili prijenosno računalo.', yesNo, answers['desktop'], (v) => {
        s.technicalResponses = { ...s.technicalResponses, desktop: v };
        this.study.save();
      }),
      this.#el('h4', 'Provjera zvuka'),
      tone,
    ];
    if (s.audioTestPlayed) out.push(this.#para('Testni ton je pokrenut.', 'tavro-orv-note'));
    out.push(
      this.#radios('orv-audio', '', [{ value: 'yes', label: 'čujem ton' }, { value: 'no', label: 'ne čujem ton' }], answers['audio'], (v) => {
        s.technicalResponses = { ...s.technicalResponses, audio: v };
        this.study.save();
      }),
      this.#errorLine(),
      this.#button('Provjeri i nastavi', () => {
        const now = this.p.technicalAnswer();
        const given = s.technicalResponses['desktop'] !== undefined && s.technicalResponses['audio'] !== undefined;
        return this.study.submitTechnical({ ...now, desktopConfirmed: s.technicalResponses['desktop'] === 'yes', audioConfirmed: s.technicalResponses['audio'] === 'yes' }, given);
      }),
    );
    return out;
  }

  #instruction(instruction: Rec): Node[] {
    const s = this.study.state;
    const media = rec(instruction['media']);
    const src = str(media['src']);
    const placeholder = this.study.instructionPlaceholder();
    const out: Node[] = [this.#el('h3', str(instruction['title'])), this.#para(str(instruction['description']))];
    if (src !== '') {
      const video = this.#el('video', '', 'tavro-orv-video');
      video.controls = true;
      video.preload = 'auto';
      // Only media of this server or carried in the package as data.
      if (src.startsWith('data:video/') || !/^[a-z][a-z0-9+.-]*:/i.test(src)) video.src = src;
      video.addEventListener('play', () => this.study.instructionMedia('play'));
      video.addEventListener('pause', () => {
        if (!video.ended) this.study.instructionMedia('pause', { currentTime: video.currentTime });
      });
      video.addEventListener('ended', () => this.study.instructionMedia('completed', { duration: video.duration }));
      out.push(video, this.#para('Nastavak će biti omogućen nakon potpune reprodukcije.', 'tavro-orv-note'));
    } else if (placeholder) {
      out.push(this.#para('TEHNIČKI PLACEHOLDER — konačni 16:9 screencast još nije ugrađen. U ovoj verziji provjerava se samo tok protokola.', 'tavro-orv-warning'));
    }
    out.push(this.#errorLine(), this.#button(placeholder ? 'Tehnički označi instrukciju kao pregledanu' : 'Nastavi', () => this.study.completeInstruction(), placeholder || s.instructionPlaybackCompleted));
    return out;
  }

  #message(n: number): Node[] {
    let format: Rec;
    try {
      format = this.study.messageFormat(n);
    } catch (error) {
      return [this.#para(error instanceof Error ? error.message : String(error), 'tavro-orv-error')];
    }
    const placeholder = this.study.isPlaceholder(format);
    const media = format['type'] === 'audio' || format['type'] === 'video';
    const open = this.#para('Otvorite obavijest ');
    open.append(this.#el('strong', 'Nova poruka od instruktora'), this.p.doc.createTextNode('.'));
    const out: Node[] = [open];
    const complete = this.study.exposureComplete(n);
    if (!complete) {
      if (placeholder) {
        const warn = this.#para('', 'tavro-orv-warning');
        warn.append(this.#el('strong', 'Tehnički pilot:'), this.p.doc.createTextNode(' stvarni audio/video zapis još nije dio paketa.'));
        out.push(warn, this.#para('U ovoj tehničkoj pilot-verziji stvarni medijski zapis još nije uključen. Otvorite poruku; to je dovoljno za nastavak testiranja tijeka.', 'tavro-orv-note'));
      } else if (media) out.push(this.#para('Za audio/video nastavak se omogućuje tek nakon jedne potpune reprodukcije.', 'tavro-orv-note'));
    } else {
      out.push(
        this.#para(placeholder ? 'Tehnička zamjena poruke je otvorena. Možete nastaviti s provjerom zadataka.' : 'Poruka je prikazana u skladu s protokolom.'),
        this.#button('Nastavi', () => this.study.continueAfterMessage()),
      );
    }
    if (n === 2) out.unshift(this.#timer());
    return out;
  }

  #timer(): HTMLElement {
    const box = this.#el('div', '', 'tavro-orv-timer');
    box.append(this.#el('span', 'Preostalo vrijeme: '));
    this.#clock = this.#el('strong', clockText(this.study.remainingMs()));
    box.append(this.#clock);
    return box;
  }

  #practice(): Node[] {
    const a = this.study.currentActivity();
    if (!a || !PRACTICE_PHASES.has(this.study.state.phase)) return [this.#timer()];
    return [
      this.#timer(),
      this.#el('h3', str(a['title'])),
      this.#para(str(a['instruction'])),
      this.#button('Nastavi na sljedeću aktivnost', () => this.study.submitActivity()),
      this.#para('Gumb ne provjerava točnost i ne daje povratnu informaciju.', 'tavro-orv-note'),
    ];
  }

  #sims(sims: Rec): Node[] {
    const s = this.study.state;
    const min = typeof sims['scaleMin'] === 'number' ? sims['scaleMin'] : 1;
    const max = typeof sims['scaleMax'] === 'number' ? sims['scaleMax'] : 7;
    const scale = Array.from({ length: Math.max(0, max - min + 1) }, (_, i) => ({ value: String(min + i), label: String(min + i) }));
    const out: Node[] = [this.#para('Odgovorite na svih 14 tvrdnji prema trenutačnom iskustvu aktivnosti.')];
    list(sims['items']).forEach((item, i) => {
      const id = str(item['id']);
      const chosen = s.simsResponses[id];
      const q = this.#radios(`orv-sims-${id}`, `${i + 1}. ${str(item['label'])}`, scale, chosen === undefined ? undefined : String(chosen), (v) => {
        s.simsResponses = { ...s.simsResponses, [id]: Number(v) };
        this.study.save();
      });
      q.classList.add('tavro-orv-scale');
      out.push(q);
    });
    out.push(this.#errorLine(), this.#button('Nastavi', () => this.study.submitSims({ ...s.simsResponses })));
    return out;
  }

  #finalTest(test: Rec): Node[] {
    const tasks = this.#el('ol', '', 'tavro-orv-tasks');
    list(test['tasks']).forEach((task, i) => tasks.append(this.#el('li', str(task['text']) || str(task['label']) || `Zadatak ${i + 1}`)));
    return [
      this.#el('h3', str(test['title'])),
      this.#para(str(test['instruction'])),
      tasks,
      this.#errorLine(),
      this.#button('Predaj završni zadatak', () => this.study.submitFinalTest()),
      this.#para('Rezultat se ne prikazuje sudioniku. Nakon predaje zadatak više nije moguće mijenjati.', 'tavro-orv-note'),
    ];
  }

  #postCheck(post: Rec): Node[] {
    const s = this.study.state;
    const out: Node[] = [];
    list(post['items']).forEach((item, i) => {
      const id = str(item['id']);
      const options = (Array.isArray(item['options']) ? item['options'] : []).filter((o): o is string => typeof o === 'string').map((o) => ({ value: o, label: o }));
      out.push(this.#radios(`orv-post-${id}`, `${i + 1}. ${str(item['label'])}`, options, s.postCheckResponses[id], (v) => {
        s.postCheckResponses = { ...s.postCheckResponses, [id]: v };
        this.study.save();
      }));
    });
    out.push(this.#errorLine(), this.#button('Nastavi', () => this.study.submitPostCheck({ ...s.postCheckResponses })));
    return out;
  }
}
