// Accessibility metadata of drawing objects, images, charts and media: normalising the record,
// the accessible name, and applying both to the element that shows the object.

export interface AccessibilityMetadata {
  decorative: boolean;
  label: string;
  description: string;
  role: string;
  transcript: string;
  captionsVtt: string;
  captionsLanguage: string;
  captionsLabel: string;
  captionsDefault: boolean;
}

export type ObjectRecord = Readonly<Record<string, unknown>>;

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function record(value: unknown): ObjectRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as ObjectRecord) : {};
}

function firstText(source: ObjectRecord, keys: readonly string[]): string {
  for (const key of keys) {
    const value = text(source[key]);
    if (value) return value;
  }
  return '';
}

export function normalizeObjectMetadata(object: unknown): AccessibilityMetadata {
  const source = record(object);
  const meta = record(source['accessibility']);
  const content = record(source['content']);
  const decorative = meta['decorative'] === true;
  const label = decorative ? '' : text(meta['label']) || firstText(source, ['title', 'accessibilityTitle', 'name']);
  const description = decorative
    ? ''
    : text(meta['description']) || firstText(source, ['altText', 'description', 'accessibilityDescription']) || text(content['alt']);
  return {
    decorative,
    label,
    description,
    role: text(meta['role']) || 'auto',
    transcript: text(meta['transcript']),
    captionsVtt: typeof meta['captionsVtt'] === 'string' ? meta['captionsVtt'] : '',
    captionsLanguage: text(meta['captionsLanguage']),
    captionsLabel: text(meta['captionsLabel']),
    captionsDefault: meta['captionsDefault'] !== false,
  };
}

// The name without the last resort of the object's type, which says nothing to a listener.
export function ownAccessibleName(object: unknown, metadata = normalizeObjectMetadata(object)): string {
  if (metadata.decorative) return '';
  const source = record(object);
  return metadata.label || firstText(record(source['content']), ['alt', 'text', 'label', 'question', 'title']) || firstText(source, ['tooltip', 'name']);
}

export function accessibleName(object: unknown, metadata = normalizeObjectMetadata(object)): string {
  if (metadata.decorative) return '';
  return ownAccessibleName(object, metadata) || text(record(object)['type']);
}

export interface ApplyOptions {
  focusable?: boolean;
  tabOrder?: number;
}

const HEADING = /^heading([1-6])$/;

export function applyToElement(element: HTMLElement, object: unknown, options: ApplyOptions = {}): AccessibilityMetadata {
  const metadata = normalizeObjectMetadata(object);
  const source = record(object);
  const focusable = options.focusable ?? source['focusable'] === true;
  for (const name of ['role', 'aria-label', 'aria-description', 'aria-level', 'aria-hidden']) element.removeAttribute(name);
  if (metadata.decorative) {
    element.setAttribute('aria-hidden', 'true');
    element.removeAttribute('tabindex');
    return metadata;
  }
  const heading = HEADING.exec(metadata.role);
  if (heading) {
    element.setAttribute('role', 'heading');
    element.setAttribute('aria-level', heading[1] ?? '1');
  } else if (metadata.role === 'auto') {
    if (focusable) element.setAttribute('role', 'group');
  } else {
    element.setAttribute('role', metadata.role);
  }
  const name = accessibleName(object, metadata);
  if (name) element.setAttribute('aria-label', name);
  if (metadata.description) element.setAttribute('aria-description', metadata.description);
  if (focusable) {
    const order = options.tabOrder ?? Number(source['tabOrder']);
    element.tabIndex = Number.isFinite(order) && order > 0 ? Math.floor(order) : 0;
  } else {
    element.removeAttribute('tabindex');
  }
  return metadata;
}
