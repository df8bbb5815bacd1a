// The window title rule: "• " when dirty, the workbook's name, the application name, and the
// state suffixes.
import { t } from '../../ui/texts';
import { lastPathSegment } from '../../platform/workbook-file';

export type DocumentState = '' | 'saving' | 'recovered' | 'readOnly';

const APP_NAME = 'Tavro Calculate';

// On the desktop the file's name; otherwise (or without a file) the workbook title.
export function workbookWindowTitle(desktop: boolean, filePath: string, workbookTitle: string): string {
  const fileName = desktop && filePath ? lastPathSegment(filePath) : '';
  return fileName || workbookTitle || 'Book1';
}

export function documentTitle(title: string, dirty: boolean, state: DocumentState): string {
  const suffix =
    state === 'saving'
      ? ` — ${t('title.saving', 'Saving…')}`
      : state === 'recovered'
        ? ` — ${t('title.recovered', 'Recovered')}`
        : state === 'readOnly'
          ? ` — ${t('title.readOnly', 'Read-only')}`
          : '';
  return `${dirty ? '• ' : ''}${title} — ${APP_NAME}${suffix}`;
}
