import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { FONT_CATALOG } from '../../../src/ui/fonts/fonts';
import { dialogGroups, filterFontCatalog, metadataFromProfile, normalizeProfile, normalizeSettings, resolveAppearance, resolveLanguage, type DialogValues } from '../../../src/settings/settings-model';
import { names, checkBinding, create } from '../../../src/packages/student-owner';

const values = (over: Partial<DialogValues> = {}): DialogValues => ({
  language: 'hr',
  appearance: 'dark',
  scale: '150',
  user: { name: 'Ana' },
  disabledFonts: [],
  recentLimit: '30',
  autosaveRecovery: true,
  autosaveIntervalSeconds: '30',
  ...over,
});

describe('settings model', () => {
  const clamps: [Partial<DialogValues>, number, number][] = [
    [{ recentLimit: '500', autosaveIntervalSeconds: '5' }, 100, 15],
    [{ recentLimit: '0', autosaveIntervalSeconds: '' }, 1, 30],
    [{ recentLimit: 'many', autosaveIntervalSeconds: '301' }, 30, 300],
    [{ recentLimit: '12.6', autosaveIntervalSeconds: '45' }, 13, 45],
  ];
  for (const [over, limit, interval] of clamps) {
    test(`dialog values ${JSON.stringify(over)} store ${limit} and ${interval}`, () => {
      const groups = dialogGroups(values(over), FONT_CATALOG) as any;
      assert.equal(groups.recent.limit, limit);
      assert.equal(groups.files.autosaveIntervalSeconds, interval);
    });
  }

  test('controls that are not shown write nothing', () => {
    const groups = dialogGroups(values(), FONT_CATALOG) as any;
    assert.equal('defaultWorkbookFormat' in groups.files, false);
    assert.equal('defaultSheetZoom' in groups.ui, false);
    assert.equal(dialogGroups(values({ defaultWorkbookFormat: 'exe' }), FONT_CATALOG)['files'] && (dialogGroups(values({ defaultWorkbookFormat: 'exe' }), FONT_CATALOG) as any).files.defaultWorkbookFormat, 'tcalc');
  });

  test('disabled fonts keep the catalogue spelling, once each', () => {
    const groups = dialogGroups(values({ disabledFonts: ['fira code', 'Fira Code', 'Unknown Face'] }), FONT_CATALOG) as any;
    assert.deepEqual(groups.fonts.disabled, ['Fira Code', 'Unknown Face']);
    const offered = filterFontCatalog(FONT_CATALOG, groups.fonts, ['Unknown Face', 'FIRA CODE']);
    assert.ok(offered.some((f) => f.family === 'Fira Code'));
    assert.ok(!filterFontCatalog(FONT_CATALOG, groups.fonts).some((f) => f.family === 'Fira Code'));
  });

  test('stored values outside their sets fall back', () => {
    const s = normalizeSettings({ ui: { language: 'de', appearance: 'blue', scale: 130, defaultSheetZoom: 52, measurementUnit: 'mm', currency: { symbol: 'X'.repeat(20), position: 'middle' } }, files: { defaultWorkbookFormat: 'xlsx', autosaveRecovery: 'no' } });
    assert.deepEqual([s.ui.language, s.ui.appearance, s.ui.scale, s.ui.defaultSheetZoom, s.ui.measurementUnit], ['system', 'system', 100, 100, 'in']);
    assert.deepEqual(s.ui.currency, { symbol: 'X'.repeat(12), position: 'after' });
    assert.equal(s.files.defaultWorkbookFormat, 'tcalc');
    assert.equal(s.files.autosaveRecovery, true);
  });

  test('profile fields are trimmed and capped; initials come from the name', () => {
    const p = normalizeProfile({ name: `  ${'Ž'.repeat(300)}  `, initials: '', organization: 'School\u0000\nOne', email: `${'a'.repeat(300)}@x.hr` });
    assert.equal([...p.name].length, 120);
    assert.equal(p.initials, 'Ž');
    assert.equal(p.organization, 'School  One');
    assert.equal(p.email.length, 254);
    assert.equal(normalizeProfile({ name: 'ana marija kovač horvat' }).initials, 'AMK');
    assert.equal(normalizeProfile({ initials: 'x'.repeat(40) }).initials.length, 12);
    // A surrogate pair at the cut is kept whole.
    assert.equal(normalizeProfile({ name: `${'a'.repeat(119)}😀😀` }).name, `${'a'.repeat(119)}😀`);
  });

  test('study mode keeps the profile out of author metadata', () => {
    const profile = { name: 'Ana Kovač', organization: 'OŠ Split', email: 'ana@example.hr' };
    assert.equal(metadataFromProfile(profile).creator, 'Ana Kovač');
    const study = metadataFromProfile(profile, '', { study: true });
    assert.deepEqual([study.creator, study.organization, study.email, study.initials], ['Tavro Study', '', '', '']);
  });

  test('language and appearance resolve for the page', () => {
    assert.equal(resolveLanguage('system', ['de-DE', 'sl-SI']), 'sl');
    assert.equal(resolveLanguage('system', ['de-DE']), 'en');
    assert.equal(resolveLanguage('hr', ['en']), 'hr');
    assert.equal(resolveAppearance('system', true), 'dark');
    assert.equal(resolveAppearance('light', true), 'light');
  });
});

describe('student owner names', () => {
  const cases: [string, { firstName: string; lastName: string }, string | null][] = [
    ['extra spaces collapse', { firstName: '  Ana   Marija ', lastName: ' Kovač ' }, 'Ana Marija|Kovač'],
    ['a one-letter given name is accepted', { firstName: 'A', lastName: 'Kovač' }, 'A|Kovač'],
    ['a one-letter family name is refused', { firstName: 'Ana', lastName: 'K' }, null],
    ['a typographic apostrophe', { firstName: 'Seán', lastName: 'O’Brien' }, 'Seán|O’Brien'],
    ['digits are refused', { firstName: 'Ana2', lastName: 'Kovač' }, null],
    ['a leading mark is refused', { firstName: '-Ana', lastName: 'Kovač' }, null],
    ['81 letters are refused', { firstName: 'A'.repeat(81), lastName: 'Kovač' }, null],
  ];
  for (const [name, input, want] of cases) {
    test(name, () => {
      if (want === null) assert.throws(() => names(input), /Enter a valid first name/);
      else {
        const got = names(input);
        assert.equal(`${got.firstName}|${got.lastName}`, want);
      }
    });
  }

  test('an owner with a one-letter given name binds; two spaces in the full name do not', () => {
    const owner = create({ firstName: 'A', lastName: 'Kovač' }, 'p1', 's1', '2026-01-01T00:00:00Z');
    assert.equal(checkBinding(owner, 'p1', 's1'), true);
    assert.equal(checkBinding({ ...owner, fullName: 'A  Kovač' }, 'p1', 's1'), false);
    assert.equal(checkBinding(owner, 'p1', 'other-signer'), false);
  });
});
