// Settings on the View tab, the suite services of the window, and files other windows ask this
// one to open.
import { installSettings, studyMode, type SettingsComponent } from '../../../settings/settings-component';
import { registerSettingsTexts } from '../../../settings/settings-texts';
import { publishService } from '../../../services/publish';
import type { Intent } from '../../../suite/intents';
import { installSuite } from '../../../suite/suite-install';
import { runStudyStart } from '../../../suite/study-start';
import type { OpenResult } from '../../platform/adapter';
import type { Feature, SheetsApp } from '../feature';

registerSettingsTexts();

export const APP_ID = 'tavro-calculate';
const components = new WeakMap<Document, Promise<SettingsComponent>>();

interface ShellApi {
  openWorkbookFrom?: (read: () => Promise<OpenResult | null>, path?: string) => Promise<boolean>;
}

interface OpeningAdapter {
  openWorkbookPath?(path: string): Promise<OpenResult | null>;
  getLaunchProject?(): Promise<OpenResult | null>;
}

const PAYLOAD_KEY = /^[A-Za-z0-9._:-]{1,120}$/;

// A request's resource names a file by path (desktop) or a payload the page's store holds.
function readerFor(app: SheetsApp, resource: unknown): { read: () => Promise<OpenResult | null>; path: string } | null {
  if (typeof resource !== 'object' || resource === null) return null;
  const adapter = (app.adapter ?? {}) as OpeningAdapter;
  const path = Reflect.get(resource, 'path');
  if (typeof path === 'string' && path !== '' && path.length <= 4096 && typeof adapter.openWorkbookPath === 'function') {
    return { read: () => adapter.openWorkbookPath!(path), path };
  }
  const key = Reflect.get(resource, 'webPayloadKey');
  if (typeof key === 'string' && PAYLOAD_KEY.test(key) && typeof adapter.getLaunchProject === 'function') {
    return {
      read: () => {
        // The page adapter opens a handed-over payload named by the address.
        const url = new URL(app.win.location.href);
        url.searchParams.set('webPayloadKey', key);
        url.searchParams.delete('splashBackground');
        app.win.history.replaceState(app.win.history.state, '', url.pathname + url.search + url.hash);
        return adapter.getLaunchProject!();
      },
      path: '',
    };
  }
  return null;
}

function openByIntent(app: SheetsApp, intent: Intent): void {
  if (intent.action !== 'open' || intent.targetApp !== APP_ID) return;
  const reader = readerFor(app, intent.resource);
  const shell = Reflect.get(app.win, 'TavroSheetsApp') as ShellApi | undefined;
  if (!reader || !shell?.openWorkbookFrom) return;
  void shell.openWorkbookFrom(reader.read, reader.path);
}

function componentFor(app: SheetsApp): Promise<SettingsComponent> {
  let component = components.get(app.doc);
  if (!component) {
    const suite = installSuite(app.win, { adapter: app.adapter, appId: APP_ID, version: '0.9.1', toast: (m) => app.toast(m, 'info') });
    const grid = app.grid;
    component = installSettings(app.win, {
      store: suite.settings,
      desktop: app.desktop,
      study: studyMode(app.win),
      adapter: app.adapter,
      ...(grid ? { defaultZoom: (percent: number) => grid.setZoom(percent / 100) } : {}),
    });
    components.set(app.doc, component);
    void component.then((ready) => {
      publishService('TavroSettings', ready, app.win as unknown as typeof globalThis);
      const zoom = () => app.grid?.setZoom(ready.current().ui.defaultSheetZoom / 100);
      app.session.events.on('loaded', zoom);
    });
    suite.intents.on((intent) => openByIntent(app, intent));
    void suite.intents.consumePending();
  }
  return component;
}

export const settingsFeature: Feature = {
  id: 'settings',
  actions: [
    { id: 'settings-open', tab: 'view', group: 'settings', textKey: 'settings.settings', fallback: 'Settings', icon: 'panel-top', run: (app) => void componentFor(app).then((c) => c.open()) },
  ],
  install(app) {
    const component = componentFor(app);
    app.hooks.openSettingsDialog ??= () => void component.then((c) => c.open());
    void runStudyStart(app.win);
  },
};
