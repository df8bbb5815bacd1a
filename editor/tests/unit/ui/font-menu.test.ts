import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { FONT_CATALOG } from '../../../src/ui/fonts/fonts';
import { buildFontMenuSections, familyName } from '../../../src/ui/kit/font-picker';

describe('font menu sections', () => {
  test('the catalogue holds 102 families in five categories', () => {
    const counts: Record<string, number> = {};
    for (const entry of FONT_CATALOG) counts[entry.category] = (counts[entry.category] ?? 0) + 1;
    assert.deepEqual(counts, { 'sans-serif': 44, serif: 20, display: 14, monospace: 10, handwriting: 14 });
    assert.equal(new Set(FONT_CATALOG.map((f) => f.family)).size, 102);
  });

  test('family names from CSS family lists', () => {
    const cases: [unknown, string][] = [
      ['"Open Sans", sans-serif', 'Open Sans'],
      ["'Fira   Code',monospace", 'Fira Code'],
      ['', 'Inter'],
      [undefined, 'Inter'],
      ['  Lora ', 'Lora'],
    ];
    for (const [input, expected] of cases) assert.equal(familyName(input), expected, String(input));
  });

  test('used fonts first, then categories in their order, each sorted', () => {
    const catalog = [
      { family: 'zeta', category: 'serif' },
      { family: 'Alpha', category: 'serif' },
      { family: 'Mono', category: 'monospace' },
      { family: 'Hand', category: 'handwriting' },
      { family: 'Sym', category: 'symbol' },
      { family: 'Dec', category: 'decorative' },
      { family: 'Sans', category: 'sans-serif' },
    ];
    const sections = buildFontMenuSections({
      catalog,
      usedFonts: ['"Comic Neue", cursive', 'comic neue', 'ALPHA'],
      selected: 'Brand Face, serif',
      isAvailable: (family) => family !== 'Comic Neue',
    });
    assert.deepEqual(
      sections.map((s) => [s.key, s.fonts.map((f) => `${f.family}${f.missing ? '!' : ''}`)]),
      [
        ['used', ['Alpha', 'Comic Neue!']],
        ['sans-serif', ['Sans']],
        ['serif', ['Alpha', 'zeta']],
        ['handwriting', ['Hand']],
        ['monospace', ['Mono']],
        ['other', ['Brand Face']],
        ['decorative', ['Dec']],
        ['symbol', ['Sym']],
      ],
    );
    assert.equal(sections[0]?.label, 'Used fonts');
    assert.deepEqual(buildFontMenuSections({ catalog: [], usedFonts: [] }).map((s) => s.key), []);
  });
});
