// The help panel: written help docked at the right of the workbook stage, and the floating
// practice card of a guide with its step checks. Closing the panel never ends a practice
// session; a loaded workbook without the practice sheet does.
import { judgeStep, type Judgement } from '../../../help/check-step';
import { courseById, type Course, type HelpStep } from '../../../help/courses';
import { helpLocale } from '../../../help/content/index';
import type { HelpLocale, TopicId } from '../../../help/content/locale';
import type { FileInfo, FileStage, PracticeHandle } from '../../../help/practice-book';
import type { IconService } from '../../../ui/icons';
import { textLanguage } from '../../../ui/texts';
import { createCardPlacement, type CardPlacement } from './card-placement';
import { paragraphsOf, renderArticle, renderIndex, type WrittenState } from './written-view';

export interface HelpAdapter {
  // Resolves the practice handle, or null when the learner kept the current workbook.
  start(course: Course, title: string): Promise<PracticeHandle | null>;
  focusGrid(): void;
}

interface PracticeSession {
  readonly course: Course;
  index: number;
  readonly handle: PracticeHandle;
  status: string;
  passed: boolean;
  readonly analysis: Map<string, Readonly<Record<string, unknown>>>;
}

type Mode = 'hidden' | 'written' | 'practice' | 'error';

const icons = (): IconService | undefined => (globalThis as { TavroIcons?: IconService }).TavroIcons;

export class HelpService {
  readonly #doc: Document;
  readonly #stage: HTMLElement;
  readonly #adapter: HelpAdapter;
  readonly panel: HTMLElement;
  readonly #title: HTMLElement;
  readonly #move: HTMLButtonElement;
  readonly #close: HTMLButtonElement;
  readonly #body: HTMLElement;
  readonly #footer: HTMLElement;
  readonly #placement: CardPlacement;
  #mode: Mode = 'hidden';
  #written: WrittenState = { topic: '', query: '', scroll: 0 };
  #opener: HTMLElement | null = null;
  #starting = false;
  #failedCourse: Course | null = null;
  #session: PracticeSession | null = null;
  #live: (() => void) | null = null;
  // Tells the help button whether written help is open.
  onExpanded: (expanded: boolean) => void = () => {};

  constructor(win: Window, stage: HTMLElement, adapter: HelpAdapter) {
    const doc = win.document;
    this.#doc = doc;
    this.#stage = stage;
    this.#adapter = adapter;
    const panel = doc.createElement('aside');
    panel.id = 'sheetsHelpPanel';
    panel.className = 'sheets-help-panel';
    panel.hidden = true;
    const header = doc.createElement('div');
    header.id = 'sheetsHelpHeader';
    header.className = 'sheets-help-header';
    const iconButton = (id: string, className: string, icon: string): HTMLButtonElement => {
      const button = doc.createElement('button');
      button.type = 'button';
      button.id = id;
      button.className = className;
      button.dataset['lucide'] = icon;
      return button;
    };
    this.#move = iconButton('sheetsHelpMove', 'sheets-help-move', 'grip-vertical');
    this.#title = doc.createElement('h2');
    this.#title.id = 'sheetsHelpTitle';
    this.#title.className = 'sheets-help-title';
    this.#title.tabIndex = -1;
    this.#close = iconButton('sheetsHelpClose', 'sheets-help-close', 'x');
    header.append(this.#move, this.#title, this.#close);
    this.#body = doc.createElement('div');
    this.#body.id = 'sheetsHelpBody';
    this.#body.className = 'sheets-help-body';
    this.#footer = doc.createElement('div');
    this.#footer.id = 'sheetsHelpFooter';
    this.#footer.className = 'sheets-help-footer';
    panel.setAttribute('aria-labelledby', this.#title.id);
    panel.setAttribute('role', 'complementary');
    panel.append(header, this.#body, this.#footer);
    stage.append(panel);
    this.panel = panel;
    icons()?.hydrate(header);

    this.#close.addEventListener('click', () => this.close());
    // Keys pressed in the panel stay in the panel: grid shortcuts never see them.
    panel.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Escape') {
        event.preventDefault();
        this.close();
      }
    });
    this.#move.addEventListener('keydown', (event) => {
      const step = event.shiftKey ? 48 : 16;
      const moves: Record<string, [number, number]> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
      const move = moves[event.key];
      if (move) {
        event.preventDefault();
        this.#placement.moveBy(move[0], move[1]);
      } else if (event.key === 'Home') {
        event.preventDefault();
        this.#placement.reset();
      }
    });
    this.#placement = createCardPlacement(win, stage, panel, header, () => this.#mode === 'practice' || this.#mode === 'error');
  }

  get #locale(): HelpLocale {
    return helpLocale(textLanguage());
  }

  get mode(): Mode {
    return this.#mode;
  }

  get runningCourse(): string {
    return this.#session && this.#mode === 'practice' ? this.#session.course.id : '';
  }

  openWritten(trigger: HTMLElement | null = null): void {
    if (this.#mode !== 'written') this.#written = { topic: '', query: '', scroll: 0 };
    this.#show('written', trigger);
  }

  toggleWritten(trigger: HTMLElement | null): void {
    if (this.#mode === 'written') this.close();
    else this.openWritten(trigger);
  }

  #show(mode: Mode, trigger: HTMLElement | null): void {
    if (trigger || this.#mode === 'hidden') {
      const active = this.#doc.activeElement;
      this.#opener = trigger ?? (active instanceof HTMLElement && !this.panel.contains(active) ? active : null);
    }
    this.#mode = mode;
    this.panel.hidden = false;
    this.refresh();
    this.#title.focus();
  }

  close(): void {
    if (this.#mode === 'hidden') return;
    this.#mode = 'hidden';
    this.panel.hidden = true;
    this.#stage.classList.remove('sheets-help-open');
    this.#live = null;
    this.onExpanded(false);
    const opener = this.#opener;
    this.#opener = null;
    if (opener && opener.isConnected && opener.getClientRects().length > 0) opener.focus();
    else this.#adapter.focusGrid();
  }

  refresh(): void {
    this.#live = null;
    if (this.#mode === 'hidden') return;
    const locale = this.#locale;
    const floating = this.#mode !== 'written';
    this.#stage.classList.toggle('sheets-help-open', !floating);
    this.panel.classList.toggle('sheets-help-floating', floating);
    if (!floating) this.panel.classList.remove('sheets-help-positioned');
    else if (this.#placement.position) this.panel.classList.add('sheets-help-positioned');
    this.#move.hidden = !floating;
    for (const [button, text] of [
      [this.#move, locale.ui.move],
      [this.#close, locale.ui.close],
    ] as const) {
      button.setAttribute('aria-label', text);
      button.title = text;
    }
    this.onExpanded(!floating);
    const course = this.#mode === 'error' ? this.#failedCourse : (this.#session?.course ?? null);
    this.#title.textContent = this.#mode === 'written' ? locale.ui.written : course ? locale.topics[course.id as TopicId][0] : '';
    this.#body.replaceChildren();
    this.#body.scrollTop = 0;
    this.#footer.replaceChildren();
    this.#footer.hidden = true;
    if (this.#mode === 'written') this.#renderWritten(locale);
    else if (this.#mode === 'practice') this.#renderCard(locale);
    else {
      const alert = this.#doc.createElement('p');
      alert.className = 'sheets-help-alert';
      alert.setAttribute('role', 'alert');
      alert.textContent = locale.ui.practiceError;
      this.#body.append(alert);
    }
    icons()?.hydrate(this.panel);
    this.#placement.clamp();
  }

  #renderWritten(locale: HelpLocale): void {
    const callbacks = {
      openTopic: (id: TopicId, scroll: number) => {
        this.#written.scroll = scroll;
        this.#written.topic = id;
        this.refresh();
        this.#body.querySelector<HTMLElement>('.sheets-help-article-title')?.focus();
      },
      backToIndex: () => {
        const topic = this.#written.topic;
        this.#written.topic = '';
        this.refresh();
        this.#body.scrollTop = this.#written.scroll;
        this.#body.querySelector<HTMLElement>(`[data-help-topic="${topic}"]`)?.focus();
      },
    };
    if (this.#written.topic) renderArticle(this.#doc, this.#body, locale, this.#written.topic, callbacks);
    else renderIndex(this.#doc, this.#body, locale, this.#written, callbacks);
  }

  // --- practice ---

  async startGuide(id: string, trigger: HTMLElement | null): Promise<void> {
    const course = courseById(id);
    if (!course || this.#starting) return;
    const session = this.#session;
    if (session && session.course.id === id && session.handle.isCurrent()) {
      this.#show('practice', trigger);
      return;
    }
    this.#starting = true;
    try {
      const title = `${this.#locale.ui.practiceBook} — ${this.#locale.topics[course.id as TopicId][0]}`;
      const handle = await this.#adapter.start(course, title);
      if (!handle) return;
      this.#session = { course, index: 0, handle, status: '', passed: false, analysis: new Map() };
      this.#show('practice', trigger);
    } catch {
      this.#failedCourse = course;
      this.#show('error', trigger);
    } finally {
      this.#starting = false;
    }
  }

  #step(): HelpStep | null {
    const s = this.#session;
    return s ? (s.course.steps[s.index] ?? null) : null;
  }

  #judge(): Judgement {
    const s = this.#session;
    const step = this.#step();
    if (!s || !step) return { passed: false, key: 'retry' };
    if (step.explanation) return { passed: true };
    return judgeStep(step, {
      bridge: s.handle.bridge,
      onPracticeSheet: s.handle.onSheet(),
      analysis: s.analysis,
      fileProgress: (stage) => s.handle.fileProgress?.(stage) ?? false,
    });
  }

  #check(): void {
    const s = this.#session;
    if (!s) return;
    const judgement = this.#judge();
    s.passed = judgement.passed;
    s.status = judgement.passed ? '' : judgement.key;
  }

  #renderCard(locale: HelpLocale): void {
    const s = this.#session;
    const step = this.#step();
    if (!s || !step) return;
    const doc = this.#doc;
    const copy = locale.topics[s.course.id as TopicId][2];
    const entry = copy?.[s.index];
    const [stepTitle, instructions, hint] = s.index === 0 ? [entry?.[0] ?? '', entry?.[1] ?? '', ''] : ((entry as readonly [string, string, string]) ?? ['', '', '']);
    const heading = doc.createElement('h3');
    heading.className = 'sheets-help-step-title';
    heading.tabIndex = -1;
    heading.textContent = stepTitle;
    this.#body.append(heading);
    for (const p of paragraphsOf(instructions)) {
      const para = doc.createElement('p');
      para.textContent = p;
      this.#body.append(para);
    }
    const last = s.index === s.course.steps.length - 1;
    let summary: HTMLElement | null = null;
    if (!step.explanation) {
      if (step.range && step.condition?.['type'] !== 'selection') {
        const locate = doc.createElement('button');
        locate.type = 'button';
        locate.className = 'sheets-help-locate';
        locate.textContent = locale.ui.locate;
        const range = step.range;
        locate.addEventListener('click', () => {
          s.handle.select(range);
          this.#adapter.focusGrid();
        });
        this.#body.append(locate);
      }
      const details = doc.createElement('details');
      details.className = 'sheets-help-hint';
      const label = doc.createElement('summary');
      label.textContent = locale.ui.hint;
      const text = doc.createElement('p');
      text.textContent = hint;
      details.append(label, text);
      this.#body.append(details);
      if (last) {
        summary = doc.createElement('div');
        summary.className = 'sheets-help-summary';
        const done = doc.createElement('strong');
        done.textContent = locale.ui.completed;
        const recap = doc.createElement('p');
        recap.textContent = locale.recaps[s.course.id as keyof HelpLocale['recaps']];
        summary.append(done, recap);
        this.#body.append(summary);
      }
    }

    const status = doc.createElement('p');
    status.id = 'sheetsHelpStepStatus';
    status.className = 'sheets-help-status';
    status.setAttribute('role', 'status');
    status.setAttribute('aria-live', 'polite');
    status.setAttribute('aria-atomic', 'true');
    const controls = doc.createElement('div');
    controls.className = 'sheets-help-controls';
    const button = (text: string, className: string, run: () => void): HTMLButtonElement => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = className;
      b.textContent = text;
      b.addEventListener('click', run);
      controls.append(b);
      return b;
    };
    const back = button(locale.ui.back, 'sheets-help-back-step', () => this.#go(-1));
    back.disabled = s.index === 0;
    if (!s.course.live) {
      button(locale.ui.check, 'sheets-help-check', () => {
        this.#check();
        paint();
      });
    }
    const next = last
      ? null
      : button(locale.ui.next, 'sheets-help-next primary', () => {
          if (!step.explanation) {
            this.#check();
            paint();
          }
          if (step.explanation || s.passed) this.#go(1);
        });
    next?.setAttribute('aria-describedby', status.id);
    this.#footer.append(status, controls);
    this.#footer.hidden = false;

    const paint = (): void => {
      let text = '';
      if (s.passed) text = locale.ui.correct;
      else if (s.status === 'retry') text = hint;
      else if (s.status) text = (locale.ui as Record<string, string>)[s.status] ?? (locale.stepFeedback as Record<string, string>)[s.status] ?? '';
      if (status.textContent !== text) status.textContent = text;
      status.classList.toggle('is-passed', s.passed);
      if (next) next.disabled = !step.explanation && !s.passed;
      if (summary) summary.hidden = !s.passed;
    };
    if (s.course.live && !step.explanation) {
      this.#check();
      this.#live = () => {
        this.#check();
        paint();
      };
    }
    paint();
  }

  #go(delta: number): void {
    const s = this.#session;
    if (!s) return;
    const index = s.index + delta;
    if (index < 0 || index >= s.course.steps.length) return;
    s.index = index;
    s.status = '';
    s.passed = false;
    this.refresh();
    this.#body.querySelector<HTMLElement>('.sheets-help-step-title')?.focus();
  }

  // Runs after changes and selection moves; only a showing card of a live course re-checks.
  updateLive(): void {
    if (this.#mode !== 'practice' || !this.#live || !this.#session?.handle.isCurrent()) return;
    try {
      this.#live();
    } catch {
      // A failing check leaves the step unpassed; the editor goes on.
    }
  }

  workbookChanged(): void {
    const s = this.#session;
    if (!s || s.handle.isCurrent()) return;
    this.#session = null;
    if (this.#mode === 'practice' || this.#mode === 'error') this.close();
  }

  fileEvent(phase: FileStage, info: FileInfo): void {
    this.#session?.handle.recordFile?.(phase, info);
  }

  analysisEvent(kind: string, result: Readonly<Record<string, unknown>>): void {
    const s = this.#session;
    if (!s || !s.handle.isCurrent() || !s.handle.onSheet()) return;
    if (!s.course.steps.some((step) => step.analysis?.kind === kind)) return;
    s.analysis.set(kind, { ...result });
  }

  dispose(): void {
    this.#placement.dispose();
  }
}
