// Applies texts to a page: element text by data-i18n, and the title, accessible label and
// placeholder attributes by their own keys. Texts always go in as text.

const ATTRIBUTE_KEYS: readonly (readonly [string, string])[] = [
  ['i18nTitle', 'title'],
  ['i18nAriaLabel', 'aria-label'],
  ['i18nPlaceholder', 'placeholder'],
];

export function localizeDocument(root: Document | Element, locale: string, text: (key: string) => string): number {
  const scope: ParentNode = root;
  let count = 0;
  for (const element of scope.querySelectorAll<HTMLElement>('[data-i18n]')) {
    const key = element.dataset['i18n'];
    if (!key) continue;
    element.textContent = text(key);
    count += 1;
  }
  for (const element of scope.querySelectorAll<HTMLElement>('[data-i18n-title], [data-i18n-aria-label], [data-i18n-placeholder]')) {
    for (const [dataKey, attribute] of ATTRIBUTE_KEYS) {
      const key = element.dataset[dataKey];
      if (key) element.setAttribute(attribute, text(key));
    }
    count += 1;
  }
  const doc = 'documentElement' in root ? root : root.ownerDocument;
  doc.documentElement.lang = locale;
  return count;
}
