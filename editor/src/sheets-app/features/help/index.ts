// The Help tab: written help (F1) and the interactive guides, each opening a practice workbook
// with a floating card that checks the learner's work step by step.
import { checkStep } from '../../../help/check-step';
import { courseById, type Course } from '../../../help/courses';
import { HELP_CONTENT, helpLocale } from '../../../help/content/index';
import { EN } from '../../../help/content/en';
import { GUIDE_MENUS, type CategoryKey, type CourseId } from '../../../help/content/locale';
import { createPracticeHandle, fillPracticeModel, type PracticeHandle } from '../../../help/practice-book';
import type { WorkbookModelService } from '../../../engine/workbook-model';
import { publishService } from '../../../services/publish';
import { activateRibbonTab } from '../../../ui/kit/ribbon';
import { textLanguage } from '../../../ui/texts';
import { VIEWED_EVENT } from '../../../evidence/evidence-viewer';
import { LOCALE_EVENT } from '../language/page-texts';
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { fileInfoOf, helpEnabled } from './help-inputs';
import { HelpService } from './help-service';
import './help-texts';

let service: HelpService | null = null;

type StartResult = 'loaded' | 'kept' | 'failed';
interface ShellService {
  startHelpWorkbook?(data: unknown, title: string): Promise<StartResult>;
}

async function startPractice(app: SheetsApp, course: Course, title: string): Promise<PracticeHandle | null> {
  const models = Reflect.get(app.win, 'TavroWorkbookModel') as WorkbookModelService | undefined;
  const shell = Reflect.get(app.win, 'TavroSheetsApp') as ShellService | undefined;
  if (!models || !shell?.startHelpWorkbook) throw new Error('practice unavailable');
  const model = new models.WorkbookModel();
  let sheetId: string;
  let data: unknown;
  try {
    sheetId = fillPracticeModel(model, course, title);
    data = model.toJSON();
  } finally {
    model.dispose();
  }
  const outcome = await shell.startHelpWorkbook(data, title);
  if (outcome === 'kept') return null;
  if (outcome === 'failed' || !app.session.model.sheetIds().includes(sheetId)) throw new Error('practice failed');
  activateRibbonTab(app.doc, 'home');
  return createPracticeHandle(app.session, course, sheetId, app.hooks.helpPivotBuilder ?? null);
}

const trigger = (app: SheetsApp, id: string): HTMLElement | null => app.doc.querySelector<HTMLElement>(`[data-tavro-action="${id}"]`);

function categoryAction(key: CategoryKey, guides: readonly string[]): RibbonAction {
  return {
    id: `help-guides-${key}`,
    tab: 'help',
    group: 'guides',
    groupTextKey: 'guidedHelp',
    groupFallback: 'Interactive guides',
    textKey: `help.category.${key}`,
    fallback: EN.categories[key],
    icon: ({ basics: 'graduation-cap', formulas: 'sigma', data: 'filter', analysis: 'chart-column' } as const)[key],
    size: 'large',
    kind: 'menu',
    run: () => {},
    menu: () =>
      guides.map((id) => ({
        id: `guide-${id}`,
        textKey: `help.guide.${id}`,
        fallback: EN.guideLabels[id as keyof typeof EN.guideLabels],
        run: (app: SheetsApp) => void service?.startGuide(id, trigger(app, `help-guides-${key}`)),
      })),
  };
}

export const helpFeature: Feature = {
  id: 'help',
  actions: [
    {
      id: 'help-written',
      tab: 'help',
      group: 'written',
      groupTextKey: 'help.writtenGroup',
      groupFallback: 'Written help',
      textKey: 'help.written',
      fallback: 'Help',
      icon: 'circle-help',
      size: 'large',
      shortcut: 'F1',
        run: (_app, anchor) => service?.toggleWritten(anchor),
    },
    ...GUIDE_MENUS.map((menu) => categoryAction(menu.key, menu.guides)),
  ],
  install(app) {
    const doc = app.doc;
    const stage = doc.querySelector<HTMLElement>('.app-main');
    const enabled = helpEnabled(new URLSearchParams(app.win.location.search));
    if (!enabled || !stage) {
      for (const node of doc.querySelectorAll<HTMLElement>('[data-ribbon-tab="help"], [data-ribbon-panel="help"]')) node.hidden = true;
      return;
    }
    stage.classList.add('workbook-stage');
    const help = new HelpService(app.win, stage, {
      start: (course, title) => startPractice(app, course, title),
      focusGrid: () => app.grid?.focus(),
    });
    service = help;
    const helpButton = trigger(app, 'help-written');
    if (helpButton) {
      helpButton.id = 'sheetsWrittenHelp';
      helpButton.setAttribute('aria-expanded', 'false');
      helpButton.setAttribute('aria-controls', help.panel.id);
    }
    help.onExpanded = (expanded) => trigger(app, 'help-written')?.setAttribute('aria-expanded', String(expanded));
    // The ribbon fills a guide menu each time it opens: name each entry by its topic title and
    // mark the guide whose card is showing.
    for (const menu of GUIDE_MENUS) {
      const list = doc.getElementById(`ribbon-menu-help-guides-${menu.key}`);
      const categoryTrigger = trigger(app, `help-guides-${menu.key}`);
      if (!list || !categoryTrigger) continue;
      categoryTrigger.dataset['sheetsGuideCategory'] = menu.key;
      // ArrowDown opens the menu on its first guide, ArrowUp on its last.
      categoryTrigger.addEventListener('keydown', (event) => {
        if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
        event.preventDefault();
        event.stopPropagation();
        if (list.hidden) categoryTrigger.click();
        const items = list.querySelectorAll<HTMLElement>('[data-command^="guide-"]');
        (event.key === 'ArrowUp' ? items[items.length - 1] : items[0])?.focus();
      });
      new MutationObserver(() => {
        const locale = helpLocale(textLanguage());
        for (const item of list.querySelectorAll<HTMLElement>('[data-command^="guide-"]')) {
          const id = (item.dataset['command'] ?? '').slice('guide-'.length) as CourseId;
          if (item.dataset['sheetsGuide'] === id && item.title === locale.topics[id][0] && (item.getAttribute('aria-current') === 'true') === (help.runningCourse === id)) continue;
          item.dataset['sheetsGuide'] = id;
          item.title = locale.topics[id][0];
          item.setAttribute('aria-label', locale.topics[id][0]);
          if (help.runningCourse === id) item.setAttribute('aria-current', 'true');
          else item.removeAttribute('aria-current');
        }
      }).observe(list, { childList: true });
    }

    app.win.addEventListener('keydown', (event) => {
      if (event.key !== 'F1' || event.defaultPrevented) return;
      if (event.target instanceof Node && help.panel.contains(event.target)) return;
      event.preventDefault();
      help.openWritten(null);
    });
    // Another panel docked at the window's right edge (the chart format panel) keeps the help
    // panel and the card's default corner to its left.
    const syncOtherPanel = (): void => {
      const other = doc.querySelector<HTMLElement>('.tavro-ui-side-panel');
      stage.style.setProperty('--help-other-panel', `${other ? Math.round(other.getBoundingClientRect().width) : 0}px`);
    };
    new MutationObserver(syncOtherPanel).observe(doc.body, { attributes: true, attributeFilter: ['class'] });
    app.win.addEventListener(LOCALE_EVENT, () => help.refresh());
    app.session.events.on('loaded', () => help.workbookChanged());
    // Live guides re-check once per frame after a change or a selection move.
    let frame = 0;
    const schedule = (): void => {
      if (frame) return;
      frame = app.win.requestAnimationFrame(() => {
        frame = 0;
        help.updateLive();
      });
    };
    app.session.events.on('changed', schedule);
    app.session.events.on('selection', schedule);

    const previousFile = app.hooks.helpFileEvent;
    app.hooks.helpFileEvent = (event, detail) => {
      previousFile?.(event, detail);
      help.fileEvent(event, fileInfoOf(detail));
    };
    doc.addEventListener(VIEWED_EVENT, (event) => help.fileEvent('reviewed', fileInfoOf((event as CustomEvent).detail)));
    app.hooks.helpAnalysisEvent = (kind, result) => help.analysisEvent(kind, result);
    const previousMenu = app.hooks.menuCommand;
    app.hooks.menuCommand = (name) => {
      if (name === 'help') {
        help.openWritten(null);
        return true;
      }
      return previousMenu?.(name) ?? false;
    };

    publishService('TavroSheetsHelpContent', HELP_CONTENT, app.win);
    publishService(
      'TavroSheetsHelp',
      {
        checkStep,
        openWritten: () => help.openWritten(null),
        refresh: () => help.refresh(),
        workbookChanged: () => help.workbookChanged(),
        updateLive: () => help.updateLive(),
        fileEvent: (phase: 'saved' | 'reopened' | 'reviewed', info: unknown) => help.fileEvent(phase, fileInfoOf(info)),
        analysisEvent: (kind: string, result: Record<string, unknown>) => help.analysisEvent(kind, result),
        startGuide: (id: string) => (courseById(id) ? help.startGuide(id, null) : Promise.resolve()),
      },
      app.win,
    );
  },
};
