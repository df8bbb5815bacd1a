import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { authoringChecks, loadDefinition } from '../../../src/activity/validation/definition';

const condition = { type: 'value', sheet: 'List1', cell: 'A1', equals: 1 };

describe('activity definitions', () => {
  test('the loader fills ids and defaults and refuses with the first failing check', () => {
    const loaded = loadDefinition({ activityId: 'a', steps: [{ condition }, { id: 'two', condition }], participantUI: { mode: 'instructorMessages', mediaExposureThresholdPercent: 0.2 } });
    assert.deepEqual(loaded.steps.map((s) => s['id']), ['step-1', 'two']);
    assert.equal(loaded.instructorProfile.name, 'Instruktor');
    assert.equal(loaded.participantUI.hideStepContent, true);
    assert.equal(loaded.participantUI.mediaExposureThresholdPercent, 1);
    const refusals: [unknown, string][] = [
      [{ steps: [] }, 'Neispravna activity konfiguracija.'],
      [{ activityId: 'a', steps: [{ id: 'x', condition }, { id: 'x', condition }] }, 'Duplicirani step id: x'],
      [{ activityId: 'a', steps: [{ id: 'x' }] }, 'Korak x nema condition.'],
      [{ activityId: 'a', steps: [{ id: 'x', condition }], flowNodes: [{ type: 'wait' }] }, 'Flow čvor nema id.'],
      [{ activityId: 'a', steps: [{ id: 'x', condition }], flowNodes: [{ id: 'x', type: 'wait' }] }, 'Duplicirani flow node id: x'],
      [{ activityId: 'a', steps: [{ id: 'x', condition }], flowNodes: [{ id: 'n', type: 'loop' }] }, 'Nepodržan flow node tip: loop'],
    ];
    for (const [definition, message] of refusals) assert.throws(() => loadDefinition(definition), { message });
  });

  test('ranges are cut to the sheet at load', () => {
    const loaded = loadDefinition({ activityId: 'a', steps: [{ id: 'x', condition: { type: 'rangeValues', sheet: 'S', range: 'A1:ZZZ2000000', expected: [1] } }] });
    assert.equal((loaded.steps[0]?.['condition'] as Record<string, unknown>)['range'], 'A1:XFD1048576');
  });

  test('authoring checks collect every message, with condition paths', () => {
    const messages = authoringChecks({
      activityId: '',
      steps: [
        { id: 's1', condition: { type: 'all', conditions: [{ type: 'formula', sheet: 'L', cell: 'A1' }] }, flow: { onComplete: 'nowhere' } },
        { id: 's1', condition: { type: 'value', cell: 'Q' } },
      ],
      flowNodes: [
        { id: 'w', type: 'wait', delayMs: 0, next: 'node:w' },
        { id: 'c', type: 'condition', conditionRef: 'ghost' },
      ],
      settings: { progression: 'observe' },
      participantUI: { mode: 'instructorMessages' },
    });
    for (const expected of [
      'Nedostaje activityId.',
      'Duplicirani ID: s1',
      'Korak 1: cilj za uspjeh ne postoji (nowhere).',
      'Korak 1 ALL mora imati najmanje dva kriterija.',
      'Korak 1.1 formula nema prihvatljivu formulu.',
      'Korak 2 nema zadan list.',
      'Korak 2 nema ispravnu adresu ćelije.',
      'Korak 2 nema očekivanu vrijednost.',
      'Flow čvor c: conditionRef ne upućuje na postojeći korak.',
      'Flow čvor w: čekanje od nula milisekundi.',
      'Flow čvor w: tok se vraća u krug bez koraka.',
      'Za participant prikaz s porukama instruktora potrebno je odabrati avatar instruktora.',
      'Observe način još ima uključene elemente koji mogu otkriti validaciju.',
    ]) {
      assert.ok(messages.includes(expected), `${expected} in ${JSON.stringify(messages)}`);
    }
  });
});
