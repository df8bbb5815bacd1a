// The audit report: one dialog listing each issue as its message, marked by severity.
import { t as commonText } from '../i18n/i18n';
import { createDialog, type Dialog } from '../kit/dialog';
import { el } from '../kit/dom';
import { localizedIssue, type AuditIssue, type AuditReport, type Translate } from './audit';

export interface ReportDialogOptions {
  title?: string;
  translate?: Translate | null;
  language?: string;
  document?: Document;
}

export function openReportDialog(report: AuditReport | readonly AuditIssue[], options: ReportDialogOptions = {}): Dialog {
  const issues = Array.isArray(report) ? (report as readonly AuditIssue[]) : (report as AuditReport).issues;
  const text = (key: string): string => (options.translate ? options.translate(key, commonText(key, 'en')) : commonText(key, options.language));
  const dialog = createDialog({
    title: options.title ?? text('accessibilityIssues'),
    cardClass: 'tavro-a11y-report',
    showCancel: false,
    showHeaderClose: false,
    labels: { apply: text('ok') },
    ...(options.document ? { document: options.document } : {}),
  });
  const doc = dialog.card.ownerDocument;
  if (issues.length === 0) {
    dialog.body.append(el(doc, 'p', { className: 'tavro-a11y-report-empty', text: text('accessibilityPassed') }));
    return dialog;
  }
  const severityKey = { error: 'errors', warning: 'warnings', info: 'information' } as const;
  const list = el(doc, 'ul', { className: 'tavro-a11y-report-list' });
  for (const issue of issues) {
    const mark = el(doc, 'span', { className: `tavro-a11y-severity tavro-a11y-${issue.severity}`, text: text(severityKey[issue.severity]) });
    const item = el(doc, 'li', { className: `tavro-a11y-issue tavro-a11y-issue-${issue.severity}` }, [mark, el(doc, 'span', { text: localizedIssue(issue, options.translate ?? null, options.language) })]);
    item.dataset['code'] = issue.code;
    list.append(item);
  }
  dialog.body.append(list);
  return dialog;
}
