// Installs the platform adapter `tavroSheets` for the page: the desktop adapter when the host's
// command bridge is present, else the web adapter; with the evidence bridge, the export
// worker and the student-owner prompt.
import type { ExportModule } from '../export/ods-package';
import { createExporter, type DocumentSource } from '../export/export-client';
import { exportProgress } from '../export/export-progress';
import { createStudentOwnerPrompt } from '../evidence/student-owner-prompt';
import type { PackageBrowser } from '../packages/native-package';
import { pageSigning } from '../packages/publish-packages';
import { migrate } from '../packages/study-schema';
import { publishService } from '../services/publish';
import { shellHooks } from '../sheets-app/hooks';
import { textLanguage } from '../ui/texts';
import { adapterText } from './adapter-texts';
import { createDesktopAdapter, createNativeEvidence, type PackageTools, type SaveWriter } from './desktop-adapter';
import { createAdapterDialogs } from './dialogs/adapter-dialogs';
import type { HostMessageHandler } from './host';
import { browserStore } from './key-value-store';
import { installNativeSelects } from './native-select';
import { officePlatformCore } from './office-platform';
import { createFacade, installFacade } from './platform-facade';
import { createWebAdapter, WEB_APP_ID } from './web-adapter';

export const BROWSER_VERSION = '0.9.1';
export const DIRTY_CLOSE_EVENT = 'tavro-dirty-close';

// The adapter's own global names (`tavroSheets`, the version text) are not service objects.
function defineGlobal(win: Window, name: string, value: unknown): void {
  Object.defineProperty(win, name, { value, enumerable: true, writable: false, configurable: false });
}

// The platform configuration of the application; the plain page saves as the study edition.
export const PLATFORM_CONFIG = Object.freeze({
  appName: 'Tavro Calculate',
  appId: 'tavro-calculate',
  projectType: 'spreadsheet',
  extension: 'tcalc',
  mime: 'application/vnd.tavro.calculate+zip',
  supportedFormats: ['tcalc', 'ods', 'xlsx'],
});
const WEB_CONFIG = Object.freeze({ ...PLATFORM_CONFIG, appName: 'Tavro Calculate Orv', appId: WEB_APP_ID, supportedFormats: ['tcalc'] });

export function installPlatform(win: Window, host: HostMessageHandler | null, module: () => ExportModule | null): void {
  if (Reflect.get(win, 'tavroSheets')) return;
  const doc = win.document;
  if (!Reflect.get(win, 'TavroOfficePlatform')) {
    publishService('TavroOfficePlatform', { ...officePlatformCore, createFacade, install: installFacade }, win as unknown as typeof globalThis);
  }
  const browser = Reflect.get(win, 'TavroStudyPackageBrowser') as (PackageBrowser & { WORKBOOK_OPTIONS: object }) | undefined;
  if (!browser) return;
  const packages: PackageTools = {
    inspect: (bytes, options) => browser.inspect(bytes, options),
    build: async (content, options) => browser.build(content, options),
    migrate: (content) => migrate('calculate', content).content,
    options: browser.WORKBOOK_OPTIONS as Readonly<Record<string, unknown>>,
  };
  const language = () => textLanguage();
  const dialogs = createAdapterDialogs(doc, language);
  const exporter = createExporter({ workerUrl: new URL('export-worker.js', doc.baseURI), module });
  // The plain page downloads what it writes, as a Blob made in the worker.
  const writeOds = (document: DocumentSource) => exporter.ods(document, exportProgress(doc, adapterText('exporting', language())), { blob: true });
  // The desktop sends bytes to the host as Base64, which the worker makes as well.
  const writeOdsBase64 = (document: DocumentSource) =>
    exporter.ods(document, exportProgress(doc, adapterText('exporting', language())), { base64: true });
  const signing = pageSigning();
  const saving = () => exportProgress(doc, adapterText('saving', language()));
  // Packages come back as Blobs as well: a download takes one, and the next save hands it
  // to the worker without copying the bytes on the page.
  const saver: SaveWriter | undefined = signing
    ? {
        encode: (text) => exporter.encode(text),
        text: (document) => exporter.text(document, saving()),
        pack: (document, request) => exporter.pack(document, request, signing, saving(), { blob: true }),
      }
    : undefined;
  shellHooks.requestStudentOwner ??= createStudentOwnerPrompt(doc, language);
  publishService('TavroSheetsExport', { ods: exporter.ods, csv: exporter.csv, lastRunner: exporter.lastRunner }, win as unknown as typeof globalThis);
  defineGlobal(win, 'TavroSheetsBrowserVersion', BROWSER_VERSION);

  if (host) {
    const call = (command: string, args: Record<string, unknown> = {}) => host.postMessage({ command, args });
    const adapter = createDesktopAdapter({ call, doc, packages, dialogs, writeOds: writeOdsBase64, language, ...(saver ? { saver } : {}) });
    win.addEventListener(DIRTY_CLOSE_EVENT, () => void adapter.requestClose());
    publishService('TavroNativeEvidence', createNativeEvidence(call), win as unknown as typeof globalThis);
    defineGlobal(win, 'tavroSheets', Object.freeze(adapter));
    doc.documentElement.dataset['tavroDesktop'] = 'native';
    installNativeSelects(doc);
    installFacade(win, { adapter: adapter as unknown as Record<string, unknown>, config: PLATFORM_CONFIG, desktop: true });
  } else {
    const adapter = createWebAdapter({ win, packages, dialogs, writeOds, store: browserStore(win), ...(saver ? { saver } : {}) });
    defineGlobal(win, 'tavroSheets', Object.freeze(adapter));
    installFacade(win, { adapter: adapter as unknown as Record<string, unknown>, config: WEB_CONFIG, desktop: false });
  }
}
