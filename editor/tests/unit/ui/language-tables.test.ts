import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CATALOG } from '../../../src/ui/i18n/i18n';
import { registeredTexts, SHELL_TEXTS } from '../../../src/ui/texts';
// Every family registers its texts when its module loads.
import { FEATURES } from '../../../src/sheets-app/features/index';

type Table = Readonly<Record<string, string>>;

function compare(name: string, en: Table, other: Table | undefined, language: string): void {
  assert.ok(other, `${name}: no ${language} table`);
  const missing = Object.keys(en).filter((key) => !(key in other));
  const extra = Object.keys(other).filter((key) => !(key in en));
  assert.deepEqual(missing, [], `${name}: keys missing from ${language}`);
  assert.deepEqual(extra, [], `${name}: ${language} keys English lacks`);
  for (const [key, text] of Object.entries(other)) {
    assert.equal(typeof text, 'string', `${name}.${language}.${key}`);
    assert.ok(text.trim() !== '', `${name}.${language}.${key} is empty`);
    // Placeholders survive translation.
    const holes = (s: string): string[] => [...s.matchAll(/\{(\w+)\}/g)].map((m) => m[1] ?? '').sort();
    assert.deepEqual(holes(text), holes(en[key] ?? ''), `${name}.${language}.${key} placeholders`);
  }
}

describe('interface languages', () => {
  test('every table has the same keys in English, Croatian and Slovenian', () => {
    assert.ok(FEATURES.length > 0);
    const tables: [string, Table, Table | undefined, Table | undefined][] = [
      ['common catalogue', CATALOG.en, CATALOG.hr, CATALOG.sl],
      ['editor shell', SHELL_TEXTS.en, SHELL_TEXTS.hr, SHELL_TEXTS.sl],
      ...registeredTexts().map((family, i): [string, Table, Table | undefined, Table | undefined] => [`registered table ${i + 1} (${Object.keys(family.en).slice(0, 3).join(', ')}…)`, family.en, family.hr, family.sl]),
    ];
    assert.ok(tables.length >= 3, 'the ribbon families registered their texts');
    for (const [name, en, hr, sl] of tables) {
      compare(name, en, hr, 'hr');
      compare(name, en, sl, 'sl');
    }
  });

  test('Croatian and Slovenian are translations, not copies of English', () => {
    for (const [name, en, other] of [['hr', CATALOG.en, CATALOG.hr], ['sl', CATALOG.en, CATALOG.sl], ['shell hr', SHELL_TEXTS.en, SHELL_TEXTS.hr]] as const) {
      const same = Object.keys(en).filter((key) => en[key] === other[key] && !/^[A-Z0-9 %.:{}-]*$/.test(en[key] ?? '') && !/Tavro|Formula|Font|Status/.test(en[key] ?? ''));
      assert.ok(same.length < Object.keys(en).length / 10, `${name}: ${same.join(', ')}`);
    }
  });
});
