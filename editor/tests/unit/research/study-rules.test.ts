import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { finalTestCriteria, finalTestTemplate } from '../../../src/research/grader';
import { clockText, eligibilityPassed, stratumOf, technicalFailures } from '../../../src/research/study/intake-rules';
import { checkManifest, checkMessagesForMain } from '../../../src/research/study/manifest';
import { progressRank } from '../../../src/research/study/phases';
import { freshState, pruneSynced, restoreState, type StudyEvent } from '../../../src/research/study/state';

const packageFile = (name: string) =>
  JSON.parse(readFileSync(new URL(`../../../../research-orv/${name}`, `file://${process.env['TAVRO_EDITOR_DIR']}/tests/unit/research/`), 'utf8'));
const manifest = packageFile('study-manifest.json');
const intake = manifest.intake;

describe('the shipped study package', () => {
  test('passes its own checks; its final test is the grader rubric and template', () => {
    checkManifest(manifest);
    assert.deepEqual(manifest.finalTest.criteria, finalTestCriteria());
    assert.deepEqual(manifest.finalTest.initialWorkbook, finalTestTemplate());
    assert.deepEqual(packageFile('activity-config.json').initialWorkbook, packageFile('workbooks/practice-template.json'));
  });

  test('manifest faults are refused with their message, in order', () => {
    const cases: [string, (m: any) => void, string][] = [
      ['schema', (m) => (m.schema = 'x'), 'Neispravan Orv study manifest.'],
      ['condition order', (m) => (m.randomization.conditions = ['C1', 'C0', 'C2']), 'Orv manifest mora sadržavati C0/C1/C2.'],
      ['intake section', (m) => delete m.intake.technicalCheck, 'Orv manifest nema potpun pre-randomizacijski protokol.'],
      ['final test criteria', (m) => (m.finalTest.criteria = []), 'Orv manifest nema predložak ili blueprint završnog testa.'],
      ['main mode unlocked', (m) => (m.mode = 'main'), 'Glavna studija ne može se pokrenuti dok protokol, intake i SIMS-14 nisu zaključani.'],
    ];
    for (const [name, change, message] of cases) {
      const m = structuredClone(manifest);
      change(m);
      assert.throws(() => checkManifest(m), { message }, name);
    }
  });

  test('main mode refuses placeholder and stub media for the messages', () => {
    assert.throws(() => checkMessagesForMain(manifest, packageFile('activity-config.json').media), { message: 'Glavna studija ne dopušta tehnički placeholder za poruku 1 / C1.' });
    const m = structuredClone(manifest);
    for (const row of m.messages) for (const c of ['C1', 'C2']) row.formats[c].technicalPlaceholder = false;
    assert.throws(() => checkMessagesForMain(m, packageFile('activity-config.json').media), { message: 'Medij za poruku 1 / C1 nije valjan za glavnu studiju.' });
  });
});

describe('intake rules', () => {
  const pick = (scores: number[]) => {
    const values = ['never', 'with_help', 'basic', 'advanced'];
    return Object.fromEntries(intake.screening.items.map((item: { id: string; options: { value: string; score: number }[] }, i: number) => {
      const want = scores[i] ?? 0;
      return [item.id, item.options.find((o) => o.score === want)?.value ?? values[want]];
    }));
  };
  test('screening scores 3, 7 and 8 give low, moderate and advanced', () => {
    assert.equal(stratumOf(intake.screening, pick([1, 1, 1, 0])), 'low');
    assert.equal(stratumOf(intake.screening, pick([2, 2, 2, 1])), 'moderate');
    assert.equal(stratumOf(intake.screening, pick([2, 2, 2, 2])), 'advanced');
  });
  test('knowing the instructor excludes; the other items need yes', () => {
    const yes = { adult18: 'yes', croatia_residence: 'yes', croatian_language: 'yes', desktop_laptop: 'yes' };
    assert.equal(eligibilityPassed(intake.eligibility, { ...yes, knows_instructor: 'no' }), true);
    assert.equal(eligibilityPassed(intake.eligibility, { ...yes, knows_instructor: 'yes' }), false);
  });
  test('a 1023 px window fails only the width check', () => {
    const answer = { viewportWidth: 1023, viewportHeight: 800, localStorageAvailable: true, desktopConfirmed: true, audioConfirmed: true, onlineAtSubmit: true, userAgent: '' };
    assert.deepEqual(technicalFailures(intake.technicalCheck, answer), ['viewport_width']);
    assert.deepEqual(technicalFailures(intake.technicalCheck, { ...answer, viewportWidth: 1024, audioConfirmed: false, onlineAtSubmit: false }), ['audio_confirmation', 'online']);
  });
  test('the clock rounds seconds up and never goes negative', () => {
    assert.deepEqual([clockText(1800000), clockText(61001), clockText(999), clockText(-5)], ['30:00', '01:02', '00:01', '00:00']);
  });
});

describe('study state', () => {
  const fresh = () => freshState('orv', 'v1', 'P1', 'S1', '2027-01-03T08:00:00.000Z');
  test('a stored state of another study or protocol is discarded; wrong kinds fall back', () => {
    const stored = { ...fresh(), phase: 'SIMS', condition: 'C2', startedActivityIds: 'p01', events: [{ id: 'x' }] };
    assert.equal(restoreState(JSON.stringify({ ...stored, studyId: 'other' }), fresh()).phase, 'ENTRY');
    assert.equal(restoreState('{not json', fresh()).phase, 'ENTRY');
    const back = restoreState(JSON.stringify(stored), fresh());
    assert.deepEqual([back.phase, back.condition, back.startedActivityIds, back.events.length], ['SIMS', 'C2', [], 1]);
    assert.equal(restoreState(JSON.stringify({ ...stored, phase: 'NOPE' }), fresh()).phase, 'ENTRY');
    // A reload after the final test keeps its score; a score of the wrong kind is dropped.
    assert.equal(restoreState(JSON.stringify({ ...stored, finalScore: 40 }), fresh()).finalScore, 40);
    assert.equal(restoreState(JSON.stringify({ ...stored, finalScore: { x: 1 } }), fresh()).finalScore, null);
  });
  test('pruning keeps every pending event and only a tail of acknowledged ones', () => {
    const events = Array.from({ length: 1000 }, (_, i) => ({ id: `e${i}` }) as StudyEvent);
    const pending = [events[3] as StudyEvent, events[999] as StudyEvent];
    const kept = pruneSynced(events, pending, 30000);
    assert.ok(kept.some((e) => e.id === 'e3') && kept.some((e) => e.id === 'e999'));
    assert.equal(kept.length, 202);
  });
  test('progress ranks follow the protocol, so a resume cannot move backwards', () => {
    const path: [string, number][] = [['CONSENT', 0], ['MESSAGE_1', 0], ['PRACTICE_A', 0], ['PRACTICE_B', 1], ['SIMS', 2], ['PRACTICE_B', 2], ['MESSAGE_2', 3], ['PRACTICE_C', 3], ['PRACTICE_C', 5], ['FINAL_TEST', 6], ['POST_CHECK', 6], ['COMPLETE', 6]];
    const ranks = path.map(([p, i]) => progressRank(p, i));
    ranks.slice(1).forEach((r, i) => assert.ok(r > (ranks[i] ?? 0), `${path[i + 1]?.join(' ')} after ${path[i]?.join(' ')}`));
  });
});
