// Review tab: the accessibility check of the current sheet (its drawing objects and charts,
// each needing a description, and the page's language).
import { auditLanguage, auditObjects, summarize } from '../../../ui/a11y/audit';
import { openReportDialog } from '../../../ui/a11y/report-dialog';
import { t, tf } from '../../../ui/texts';
import type { Feature, SheetsApp } from '../feature';

function records(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function checkAccessibility(app: SheetsApp): void {
  const sheet = app.session.model.sheetById(app.session.selection.sheetId) ?? {};
  const objects = records(sheet['objects']).map((object) => ({ object, requireDescription: true }));
  const charts = records(sheet['charts']).map((chart) => {
    const c = typeof chart === 'object' && chart !== null ? (chart as Record<string, unknown>) : {};
    return { object: { ...c, type: 'chart' }, requireDescription: true, fallbackName: String(c['title'] ?? c['name'] ?? '') };
  });
  const report = auditObjects([...objects, ...charts]);
  const issues = [...report.issues, ...auditLanguage(app.doc.documentElement.lang)];
  openReportDialog(summarize(issues), {
    document: app.doc,
    title: tf('sheetAccessibilityTitle', { sheet: String(sheet['name'] ?? '') }, 'Accessibility check: {sheet}'),
    translate: (key, fallback) => t(key, fallback),
  });
}

export const reviewFeature: Feature = {
  id: 'review',
  actions: [
    {
      id: 'accessibility-check',
      tab: 'review',
      group: 'accessibility',
      groupTextKey: 'accessibility',
      groupFallback: 'Accessibility',
      textKey: 'accessibilityCheck',
      fallback: 'Check Accessibility',
      icon: 'person-arms-spread',
      size: 'large',
      run: checkAccessibility,
    },
  ],
};
