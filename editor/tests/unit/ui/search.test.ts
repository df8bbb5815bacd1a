import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createSearchReplaceController, replaceTextSearch, searchTextRanges, textMatchesSearch, type SearchOptions } from '../../../src/ui/kit/search';

const spans = (text: string, query: string, options: SearchOptions = {}) => searchTextRanges(text, query, options).map((r) => text.slice(r.start, r.end) + '@' + r.start);

describe('search model', () => {
  test('finds matches left to right without overlap', () => {
    const cases: [string, string, SearchOptions, string[]][] = [
      ['aaaa', 'aa', {}, ['aa@0', 'aa@2']],
      ['Cat cat CAT', 'cat', {}, ['Cat@0', 'cat@4', 'CAT@8']],
      ['Cat cat CAT', 'cat', { matchCase: true }, ['cat@4']],
      ['The cat.', 'cat', { wholeWords: true }, ['cat@4']],
      ['cats tomcat cat_x', 'cat', { wholeWords: true }, []],
      ['čačka čač', 'čač', { wholeWords: true }, ['čač@6']],
      ['x1cat cat1 (cat)', 'cat', { wholeWords: true }, ['cat@12']],
      ['a😀b😀', '😀', {}, ['😀@1', '😀@4']],
      ['abc', '', {}, []],
      ['', 'a', {}, []],
      ['ababab', 'ab', { limit: 2 }, ['ab@0', 'ab@2']],
    ];
    for (const [text, query, options, expected] of cases) assert.deepEqual(spans(text, query, options), expected, `${text} / ${query} / ${JSON.stringify(options)}`);
  });

  test('offsets stay on the original text when lower-casing changes lengths', () => {
    // "İ" lower-cases to "i" plus a combining dot (two code units) outside Turkish.
    const text = 'İİ abc İ abc';
    assert.equal('İ'.toLocaleLowerCase('en').length, 2);
    const ranges = searchTextRanges(text, 'abc', { locale: 'en' });
    assert.deepEqual(ranges.map((r) => text.slice(r.start, r.end)), ['abc', 'abc']);
    assert.deepEqual(ranges, [{ start: 3, end: 6 }, { start: 9, end: 12 }]);
    assert.equal(replaceTextSearch(text, 'ABC', 'x', { locale: 'en' }).text, 'İİ x İ x');
    assert.equal(replaceTextSearch('Istanbul İstanbul', 'i\u0307stanbul', '#', { locale: 'en' }).text, 'Istanbul #');
    assert.deepEqual(searchTextRanges('DİYARBAKIR', 'diyarbakır', { locale: 'tr' }), [{ start: 0, end: 10 }]);
    // A query that matches only half of a folded character is not a match.
    assert.deepEqual(searchTextRanges('İ', 'i', { locale: 'en' }), []);
  });

  test('replacing inserts the text as written and counts matches', () => {
    const cases: [string, string, string, SearchOptions, string, number][] = [
      ['one two one', 'one', '$&-$1', {}, '$&-$1 two $&-$1', 2],
      ['aaa', 'a', 'aa', {}, 'aaaaaa', 3],
      ['cat cats', 'cat', 'dog', { wholeWords: true }, 'dog cats', 1],
      ['x x x', 'x', 'y', { limit: 2 }, 'y y x', 2],
      ['nothing', 'z', 'y', {}, 'nothing', 0],
    ];
    for (const [text, query, replacement, options, expected, count] of cases) {
      const result = replaceTextSearch(text, query, replacement, options);
      assert.equal(result.text, expected, text);
      assert.equal(result.count, count, text);
    }
    assert.equal(textMatchesSearch('Hello', 'LL'), true);
    assert.equal(textMatchesSearch('Hello', 'LL', { matchCase: true }), false);
  });

  test('controller walks across entries cyclically and resets on a new query', () => {
    const texts = ['a cat', 'no', 'cat cat'];
    const selected: string[] = [];
    const entries = texts.map((_, i) => ({
      text: () => texts[i] ?? '',
      setText: (value: string) => {
        texts[i] = value;
      },
      select: (range: { start: number }) => selected.push(`${i}:${range.start}`),
    }));
    const controller = createSearchReplaceController(() => entries);
    controller.setQuery('cat');
    assert.equal(controller.count(), 3);
    for (let i = 0; i < 4; i += 1) controller.findNext();
    assert.deepEqual(selected, ['0:2', '2:0', '2:4', '0:2']);
    controller.setQuery('cat', { matchCase: true });
    selected.length = 0;
    controller.findPrevious();
    assert.deepEqual(selected, ['2:4'], 'find-previous after a change starts at the last match');
    controller.setQuery('cat');
    controller.findNext();
    controller.replaceCurrent('dog');
    assert.deepEqual(texts, ['a dog', 'no', 'cat cat']);
    assert.equal(controller.current?.entryIndex, 2, 'moves on to the next match');
    assert.equal(controller.replaceAll('cow'), 2);
    assert.deepEqual(texts, ['a dog', 'no', 'cow cow']);
    assert.equal(controller.current, null);
    assert.equal(controller.findNext(), null);
  });
});
