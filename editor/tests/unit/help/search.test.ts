// Help search folds case and diacritics (and "đ" to "d") on both sides; every word must occur.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { helpLocale } from '../../../src/help/content/index';
import { COURSE_IDS, FEEDBACK_KEYS, UI_KEYS, WRITTEN_GROUPS, type HelpLocale } from '../../../src/help/content/locale';
import { COURSES } from '../../../src/help/courses';
import { foldText, queryWords } from '../../../src/help/search';
import { listedTopics } from '../../../src/sheets-app/features/help/written-view';

const topicsFor = (language: string, query: string): string[] => listedTopics(helpLocale(language), query).flatMap((g) => g.topics);

describe('folding', () => {
  test('lower case, no combining marks, đ as d', () => {
    assert.equal(foldText('Šifra ĐAK Čćž'), 'sifra dak ccz');
    assert.deepEqual(queryWords('   '), []);
    assert.deepEqual(queryWords('  Zaokretna   TABLICA '), ['zaokretna', 'tablica']);
  });
});

describe('topic search', () => {
  const cases: [language: string, query: string, topic: string][] = [
    ['hr', 'zaokretna', 'pivot'],
    ['hr', 'ZAOKRETNA tablica', 'pivot'],
    ['hr', 'tablica zaokretna', 'pivot'],
    ['hr', 'celija', 'entry'],
    ['hr', 'pronaden', 'lookup'],
    ['hr', 'rjesavac', 'solver'],
    ['sl', 'stetje', 'formulas'],
    ['sl', 'resevalec', 'solver'],
    ['sl', 'vsota stetje', 'formulas'],
    ['en', 'goal seek', 'goalSeek'],
  ];
  for (const [language, query, topic] of cases) {
    test(`${language} "${query}" finds ${topic}`, () => assert.ok(topicsFor(language, query).includes(topic), topicsFor(language, query).join(',')));
  }
  test('every word must occur; spaces list every topic', () => {
    assert.deepEqual(topicsFor('en', 'pivot zebra'), []);
    assert.equal(topicsFor('hr', '   ').length, 23);
  });
  test('a language other than en, hr and sl reads the English texts', () => {
    assert.equal(helpLocale('de'), helpLocale('en'));
  });
});

describe('the three languages', () => {
  const locales: [string, HelpLocale][] = [
    ['en', helpLocale('en')],
    ['hr', helpLocale('hr')],
    ['sl', helpLocale('sl')],
  ];
  test('hold every interface text, feedback text and topic, with one practice entry per course step', () => {
    const topicIds = WRITTEN_GROUPS.flatMap((g) => g.topics);
    assert.equal(topicIds.length, 23);
    for (const [language, locale] of locales) {
      for (const key of UI_KEYS) assert.ok(locale.ui[key], `${language} ui.${key}`);
      for (const key of FEEDBACK_KEYS) assert.ok(locale.stepFeedback[key], `${language} stepFeedback.${key}`);
      for (const id of topicIds) {
        const [title, paragraphs] = locale.topics[id];
        assert.ok(title && paragraphs.length > 0 && locale.writtenNotes[id], `${language} ${id}`);
      }
      for (const course of COURSES) {
        const practice = locale.topics[course.id as (typeof COURSE_IDS)[number]][2];
        assert.equal(practice?.length, course.steps.length, `${language} ${course.id} practice copy`);
        assert.ok(locale.recaps[course.id as (typeof COURSE_IDS)[number]], `${language} ${course.id} recap`);
      }
    }
  });
  test('Croatian and Slovenian are translations, not copies of the English', () => {
    const en = helpLocale('en');
    for (const language of ['hr', 'sl']) {
      const locale = helpLocale(language);
      const same = UI_KEYS.filter((key) => locale.ui[key] === en.ui[key]);
      assert.deepEqual(same, [], language);
    }
  });
});
