// The Activity tab: its one button opens the activity author. The tab shows only when the
// preference asks for it and the page is not a participant's.
import { installActivityAuthor, participantPage, type AuthorController } from '../../../activity/author/author-start';
import { activateRibbonTab, bindRibbonTabs } from '../../../ui/kit/ribbon';
import { t } from '../../../ui/texts';
import type { Feature, SheetsApp } from '../feature';
import { registerActivityAuthorTexts } from './texts';

registerActivityAuthorTexts();

const controllers = new WeakMap<Window, AuthorController>();

interface SettingsLike {
  current?: () => { ui?: { activityTabEnabled?: unknown } };
}

function tabEnabled(app: SheetsApp, detail: unknown): boolean {
  const fromEvent = (detail as { ui?: { activityTabEnabled?: unknown } } | null)?.ui?.activityTabEnabled;
  if (fromEvent !== undefined) return fromEvent === true;
  const settings = Reflect.get(app.win, 'TavroSettings') as SettingsLike | undefined;
  return settings?.current?.().ui?.activityTabEnabled === true;
}

function syncTab(app: SheetsApp, detail: unknown): void {
  const nav = app.doc.querySelector<HTMLElement>('nav.ribbon');
  const tab = nav?.querySelector<HTMLElement>('[data-ribbon-tab="activity"]');
  if (!nav || !tab) return;
  const show = tabEnabled(app, detail) && !participantPage(new URLSearchParams(app.win.location.search));
  if (tab.hidden === !show) return;
  const wasActive = tab.getAttribute('aria-selected') === 'true';
  tab.hidden = !show;
  bindRibbonTabs(nav);
  if (!show && wasActive) activateRibbonTab(nav, 'home');
}

function syncButton(app: SheetsApp, open: boolean): void {
  const b = app.doc.querySelector<HTMLButtonElement>('[data-tavro-action="activity-author"]');
  if (!b) return;
  b.setAttribute('aria-pressed', String(open));
  b.title = open ? t('activityAuthor.close', 'Close Activity Author') : t('activityAuthor.open', 'Open Activity Author');
}

export const activityAuthorFeature: Feature = {
  id: 'activity-author',
  actions: [
    {
      id: 'activity-author',
      tab: 'activity',
      group: 'authoring',
      groupTextKey: 'activityAuthor.group',
      groupFallback: 'Authoring',
      textKey: 'activityAuthor.button',
      fallback: 'Activity Author',
      icon: 'list-checks',
      size: 'large',
      run(app) {
        const controller = controllers.get(app.win);
        if (controller) void controller.toggle();
        else app.win.dispatchEvent(new CustomEvent('tavro:activity-author-toggle'));
      },
      pressed: (app) => controllers.get(app.win)?.isOpen() === true,
    },
  ],
  install(app) {
    // The page's activity bridge is published when this command is on the page.
    app.doc.querySelector('[data-tavro-action="activity-author"]')?.setAttribute('data-tavro-command', 'activity-author');
    const controller = installActivityAuthor(app.win, (open) => syncButton(app, open));
    controllers.set(app.win, controller);
    syncButton(app, false);
    const group = app.doc.querySelector<HTMLElement>('[data-tavro-ribbon-group="authoring"]');
    if (group) group.title = `${t('activityAuthor.note', 'Guided Activity')}: ${t('activityAuthor.noteText', 'Define tracked steps, validation rules and optional feedback.')}`;
    syncTab(app, null);
    for (const name of ['tavro:office-settings-loaded', 'tavro:office-settings-applied']) {
      app.win.addEventListener(name, (event) => syncTab(app, (event as CustomEvent).detail));
    }
  },
};
