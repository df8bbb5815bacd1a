import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { COMMON_EN } from '../../../src/ui/i18n/catalogue-en';
import { CATALOG, format, has, humanizeKey, lookup, normalizeLocale, t, tf } from '../../../src/ui/i18n/i18n';
import { createLoader } from '../../../src/ui/i18n/loader';
import { t as editorText, tf as editorTf } from '../../../src/ui/texts';

function response(body: string, status = 200): Response {
  return new Response(body, { status, headers: { 'content-type': 'application/json' } });
}

describe('text catalogue', () => {
  test('has the 145 common keys, every one with a text', () => {
    assert.equal(Object.keys(COMMON_EN).length, 145);
    for (const [key, text] of Object.entries(COMMON_EN)) assert.ok(text.length > 0, key);
    assert.equal(CATALOG.en['pickColorFromScreen'], 'Eyedropper');
    assert.equal(CATALOG.en['dontSave'], 'Don’t Save');
  });

  test('normalises languages', () => {
    const cases: [unknown, string][] = [
      ['hr-HR', 'hr'],
      ['sl_SI', 'sl'],
      ['HR', 'hr'],
      ['de', 'en'],
      ['', 'en'],
      [undefined, 'en'],
      ['english', 'en'],
    ];
    for (const [input, expected] of cases) assert.equal(normalizeLocale(input), expected, String(input));
  });

  test('lookup falls back to English, the caller and then the humanised key', () => {
    assert.equal(t('saveAs', 'hr'), 'Spremi kao…');
    assert.equal(lookup({ en: { only: 'English only' }, hr: {}, sl: {} }, 'only', 'hr'), 'English only', 'untranslated keys fall through to English');
    assert.equal(t('noSuchKey', 'en', 'Given'), 'Given');
    const humanised: [string, string][] = [
      ['accessibilityCheckResult', 'Accessibility check result'],
      ['snake_case_key', 'Snake case key'],
      ['kebab-key', 'Kebab key'],
      ['x', 'X'],
    ];
    for (const [key, expected] of humanised) assert.equal(t(key), expected);
    assert.equal(humanizeKey('constructor'), 'Constructor');
    assert.equal(t('constructor'), 'Constructor', 'inherited object members are not texts');
    assert.equal(has('ok'), true);
    assert.equal(has('toString'), false);
  });

  test('placeholders are filled once, as text', () => {
    const cases: [string, Record<string, unknown>, string][] = [
      ['{name}: missing', { name: 'Chart 1' }, 'Chart 1: missing'],
      ['{name}: missing', {}, '{name}: missing'],
      ['{a} and {b}', { a: '{b}', b: 'B' }, '{b} and B'],
      ['{name}', { name: '$& $1 $$' }, '$& $1 $$'],
      ['{name}', { name: '<img src=x onerror=alert(1)>' }, '<img src=x onerror=alert(1)>'],
      ['{n} of {total}', { n: 3, total: 10 }, '3 of 10'],
      ['{n}', { n: { toString: () => 'object' } }, '{n}'],
    ];
    for (const [text, values, expected] of cases) assert.equal(format(text, values), expected, text);
    assert.equal(
      tf('accessibilityContrastLow', { name: 'Title', ratio: '2.10', required: '4.5' }),
      'Title: text contrast is 2.10:1; at least 4.5:1 is recommended.',
    );
  });

  test('the editor texts keep their lookups and reach the common catalogue', () => {
    assert.equal(editorText('file.save', 'x'), 'Save');
    assert.equal(editorText('cancel'), 'Cancel');
    assert.equal(editorText('no.such', 'Fallback'), 'Fallback');
    assert.equal(editorTf('accessibilityMissingName', { name: 'Book <1>' }), 'Book <1>: add an accessible name or mark the object decorative.');
  });
});

describe('text loader', () => {
  test('overlays loaded texts under the common ones', async () => {
    const requested: string[] = [];
    const fetch = async (url: string) => {
      requested.push(url);
      if (url.endsWith('/en.json')) return response(JSON.stringify({ appTitle: 'Calc', ok: 'Okay', count: 3 }));
      return response(JSON.stringify({ appTitle: 'Računanje' }));
    };
    const loader = createLoader('https://app.test/texts', { fetch, document: null });
    const result = await loader.load('hr-HR');
    assert.deepEqual(requested, ['https://app.test/texts/en.json', 'https://app.test/texts/hr.json']);
    assert.deepEqual(result, { locale: 'hr', failures: [] });
    assert.equal(loader.t('appTitle'), 'Računanje');
    assert.equal(loader.t('ok'), 'U redu', 'common texts win over the loaded file');
    assert.equal(loader.english['count'], undefined, 'only texts are taken');
    assert.equal(loader.tf('accessibilityMissingName', { name: 'X' }), 'X: dodajte pristupačni naziv ili označite objekt kao ukrasni.');
  });

  test('reports every file it could not read and keeps the common texts', async () => {
    const seen: string[] = [];
    const cases: [string, (url: string) => Promise<Response>, RegExp][] = [
      ['missing file', async () => response('nope', 404), /HTTP 404/],
      ['blocked fetch', async () => { throw new TypeError('Failed to fetch'); }, /Failed to fetch/],
      ['not JSON', async () => response('{oops'), /JSON/],
      ['not a table', async () => response('["a"]'), /not a table/],
      ['too large', async () => response(`{"a":"${'x'.repeat(2 * 1024 * 1024)}"}`), /too large/],
    ];
    for (const [name, fetch, reason] of cases) {
      const loader = createLoader('https://app.test/texts/', { fetch, document: null, onError: (f) => seen.push(f.url) });
      const result = await loader.load('sl');
      assert.equal(result.failures.length, 2, name);
      assert.match(result.failures[0]?.reason ?? '', reason, name);
      assert.equal(loader.failures.length, 2, name);
      assert.equal(loader.t('cancel'), 'Prekliči', name);
      assert.equal(loader.locale, 'sl', name);
    }
    assert.equal(seen.length, 10);
    const unresolvable = await createLoader('texts/', { fetch: async () => response('{}'), document: null }).load('en');
    assert.equal(unresolvable.failures.length, 1, 'a base that cannot be resolved is reported too');
  });
});
