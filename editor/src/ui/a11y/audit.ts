// The accessibility audit of drawing objects, charts, media and the document language.
import { t as commonText, format } from '../i18n/i18n';
import { contrastRatio, requiredContrast, validWebVtt } from './checks';
import { normalizeObjectMetadata, ownAccessibleName } from './metadata';

export type Severity = 'error' | 'warning' | 'info';

export interface AuditIssue {
  code: string;
  severity: Severity;
  objectId: string;
  objectType: string;
  messageKey: string;
  vars: Record<string, string>;
  sheetId?: string;
  slideId?: string;
  scope?: string;
}

export interface AuditReport {
  issues: AuditIssue[];
  errors: number;
  warnings: number;
  info: number;
}

export interface AuditOptions {
  fallbackName?: string;
  interactive?: boolean;
  requireDescription?: boolean;
  foreground?: string;
  background?: string;
  fontSize?: number;
  fontWeight?: number;
  sheetId?: string;
  slideId?: string;
  scope?: string;
}

export interface AuditEntry extends AuditOptions {
  object: unknown;
}

const DESCRIBED_TYPES = new Set(['image', 'shape', 'chart', 'table', 'qr', 'barcode']);

const MESSAGE_KEYS: Readonly<Record<string, string>> = {
  'decorative-interactive': 'accessibilityDecorativeInteractive',
  'missing-description': 'accessibilityMissingDescription',
  'missing-name': 'accessibilityMissingName',
  'media-alternative': 'accessibilityMediaAlternativeMissing',
  'video-captions-missing': 'accessibilityVideoCaptionsMissing',
  'video-captions-invalid': 'accessibilityVideoCaptionsInvalid',
  'low-contrast': 'accessibilityContrastLow',
  'language-missing': 'accessibilityLanguageMissing',
  'language-invalid': 'accessibilityLanguageInvalid',
};

function str(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function rec(value: unknown): Readonly<Record<string, unknown>> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

export function auditObject(object: unknown, options: AuditOptions = {}): AuditIssue[] {
  const source = rec(object);
  const content = rec(source['content']);
  const type = str(source['type']).toLowerCase();
  const metadata = normalizeObjectMetadata(object);
  const ownName = ownAccessibleName(object, metadata);
  const name = ownName || options.fallbackName || str(source['type']) || 'Object';
  const interactive = source['focusable'] === true || options.interactive === true;
  const issues: AuditIssue[] = [];
  const add = (code: string, severity: Severity, extra: Record<string, string> = {}): void => {
    const issue: AuditIssue = {
      code,
      severity,
      objectId: str(source['id']),
      objectType: type,
      messageKey: MESSAGE_KEYS[code] ?? code,
      vars: { name, ...extra },
    };
    if (options.sheetId !== undefined) issue.sheetId = options.sheetId;
    if (options.slideId !== undefined) issue.slideId = options.slideId;
    if (options.scope !== undefined) issue.scope = options.scope;
    issues.push(issue);
  };

  if (metadata.decorative) {
    if (interactive) add('decorative-interactive', 'error');
    return issues;
  }
  if (DESCRIBED_TYPES.has(type) && !metadata.description && (!metadata.label || options.requireDescription)) add('missing-description', 'warning');
  if (interactive && !ownName) add('missing-name', 'warning');
  const media = type === 'audio' || type === 'video';
  if (media && !metadata.transcript && !metadata.description) add('media-alternative', 'warning');
  const hasSource = str(source['src']) !== '' || str(content['src']) !== '';
  const silent = source['muted'] === true || source['silent'] === true || source['hasAudio'] === false;
  if (type === 'video' && hasSource && !silent) {
    if (!metadata.captionsVtt) add('video-captions-missing', 'warning');
    else if (!validWebVtt(metadata.captionsVtt)) add('video-captions-invalid', 'error');
  }
  if (options.foreground !== undefined && options.background !== undefined) {
    const ratio = contrastRatio(options.foreground, options.background);
    const required = requiredContrast(options.fontSize ?? 12, options.fontWeight ?? 400);
    if (ratio !== null && ratio < required) add('low-contrast', 'warning', { ratio: ratio.toFixed(2), required: required.toFixed(1) });
  }
  return issues;
}

export function auditLanguage(language: unknown): AuditIssue[] {
  const value = str(language).trim();
  const issue = (code: string, severity: Severity, vars: Record<string, string>): AuditIssue => ({
    code,
    severity,
    objectId: '',
    objectType: 'document',
    messageKey: MESSAGE_KEYS[code] ?? code,
    vars,
  });
  if (!value) return [issue('language-missing', 'error', {})];
  if (!/^[A-Za-z]{2,3}(?:-[A-Za-z0-9]{2,8})*$/.test(value)) return [issue('language-invalid', 'warning', { value })];
  return [];
}

export function summarize(issues: readonly AuditIssue[]): AuditReport {
  const count = (severity: Severity): number => issues.filter((issue) => issue.severity === severity).length;
  return { issues: issues.slice(), errors: count('error'), warnings: count('warning'), info: count('info') };
}

export function auditObjects(entries: readonly (AuditEntry | unknown)[]): AuditReport {
  const issues: AuditIssue[] = [];
  for (const entry of entries) {
    const item = rec(entry);
    if ('object' in item) {
      const { object, ...options } = item as unknown as AuditEntry;
      issues.push(...auditObject(object, options));
    } else {
      issues.push(...auditObject(entry));
    }
  }
  return summarize(issues);
}

export type Translate = (key: string, fallback?: string) => string;

export function localizedIssue(issue: AuditIssue, translate?: Translate | null, language?: string): string {
  const template = translate ? translate(issue.messageKey, commonText(issue.messageKey, 'en')) : commonText(issue.messageKey, language);
  return format(template, issue.vars);
}
