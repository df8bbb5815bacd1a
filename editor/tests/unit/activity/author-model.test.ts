import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { applyPreset, authorSafeId, draftCopy, fillLayout, mediaIdForFile, mediaKind, newDefinition, normalizeDefinition, presetBadge, type Rec } from '../../../src/activity/author/model';
import { addNode, connect, deleteNode, deleteStep, duplicateStep, moveStep, portTarget, replaceStep } from '../../../src/activity/author/steps';
import { editorFromStep, stepFromEditor } from '../../../src/activity/author/editor-state';
import { DraftSaver, MemoryMediaStore } from '../../../src/activity/author/stores';
import { authoringChecks } from '../../../src/activity/validation/definition';

const cond = { type: 'value', sheet: 'L', cell: 'A1', equals: 1 };

describe('the author working copy', () => {
  test('author-safe ids and media kinds', () => {
    const ids: [unknown, string][] = [
      ['  Zbroj D6 ', 'zbroj-d6'],
      ['Čaša--vode!!', 'a-a--vode'],
      ['---', 'activity'],
      ['a.b_c-d', 'a.b_c-d'],
      ['x'.repeat(120), 'x'.repeat(96)],
      [undefined, 'activity'],
    ];
    for (const [raw, want] of ids) assert.equal(authorSafeId(raw), want, String(raw));
    const kinds: [string, string, string][] = [
      ['audio/mpeg', 'a.bin', 'audio'],
      ['', 'song.FLAC', 'audio'],
      ['application/octet-stream', 'clip.webm', 'video'],
      ['image/png', 'x', 'image'],
      ['', 'drawing.svg', 'image'],
      ['text/html', 'page.html', 'file'],
      ['application/pdf', 'notes.pdf', 'file'],
    ];
    for (const [mime, name, want] of kinds) assert.equal(mediaKind(mime, name), want, `${mime} ${name}`);
    const id = mediaIdForFile('Moj Glas.mp3', 'ABCD-1234-ffff', new Set());
    assert.equal(id, 'moj-glas-abcd1234');
    assert.equal(mediaIdForFile('Moj Glas.mp3', 'ABCD-1234-ffff', new Set([id])), `${id}-2`);
  });

  test('normalisation makes a draft or an import editable whatever it holds', () => {
    const d = normalizeDefinition({
      activityId: '',
      title: '',
      settings: { strictOrder: false },
      media: [{ id: 'Pic', name: 'a.png' }, { id: 'pic' }, { size: -4, mime: 'video/mp4' }],
      participantUI: { mode: 'instructorMessages' },
      steps: [{ id: 'S' }, { id: 's', title: 'Dva' }, {}],
      flowNodes: [{ id: 's', type: 'loop' }, { type: 'wait', delayMs: 0 }, { type: 'condition' }],
    });
    assert.equal(d['activityId'], 'new-calculate-activity');
    assert.equal(d['title'], 'Nova Calculate aktivnost');
    assert.equal((d['settings'] as Rec)['strictOrder'], false);
    assert.equal((d['settings'] as Rec)['selectionPollMs'], 350);
    const media = d['media'] as Rec[];
    assert.deepEqual(media.map((m) => m['id']), ['pic', 'pic-2', 'media-3']);
    assert.deepEqual(media.map((m) => m['kind']), ['image', 'file', 'video']);
    assert.equal(media[2]?.['size'], 0);
    assert.equal((d['participantUI'] as Rec)['hideStepContent'], true);
    const steps = d['steps'] as Rec[];
    assert.deepEqual(steps.map((s) => s['id']), ['s', 's-2', 'step-3']);
    assert.equal(steps[0]?.['title'], 'Korak 1');
    assert.deepEqual(steps[2]?.['condition'], { type: 'selection', sheet: '', cell: 'A1' });
    const nodes = d['flowNodes'] as Rec[];
    assert.deepEqual(nodes.map((n) => [n['id'], n['type'], n['title']]), [['s-1', 'message', 'Poruka'], ['flow-2', 'wait', 'Čekanje'], ['flow-3', 'condition', 'Uvjet']]);
    assert.deepEqual(nodes[0]?.['feedback'], { type: 'text', message: '' });
    assert.equal(nodes[1]?.['delayMs'], 1000);
    assert.equal(nodes[2]?.['conditionRef'], 's');
    assert.deepEqual(normalizeDefinition('not a definition')['steps'], []);
  });

  test('default layout places what has no position yet', () => {
    const d = normalizeDefinition({ steps: [{ id: 'a', condition: cond }, { id: 'b', condition: cond }, { id: 'c', condition: cond }, { id: 'd', condition: cond }], flowNodes: [{ id: 'm', type: 'message' }], flowLayout: { 'step:a': { x: 5, y: -3 }, 'step:b': { x: 1e9, y: 'far' } } });
    const layout = fillLayout(d);
    assert.deepEqual(layout['step:a'], { x: 5, y: 0 });
    assert.deepEqual(layout['step:b'], { x: 490, y: 60 }, 'an unreadable position is placed anew');
    assert.equal(fillLayout(normalizeDefinition({ flowLayout: { start: { x: 1e9, y: 5 } } }))['start']?.x, 1410, 'kept on the canvas');
    assert.deepEqual(layout['step:d'], { x: 220, y: 240 });
    assert.deepEqual(layout['aux:m'], { x: 490, y: 380 });
    assert.deepEqual(layout['finish'], { x: 1020, y: 90 });
  });

  test('presets, the badge, and the observe check when a revealing switch comes back on', () => {
    const d = normalizeDefinition({ steps: [{ id: 'a', condition: cond }] });
    assert.equal(presetBadge(d), 'Tutorski / prilagođeni');
    applyPreset(d, 'research');
    assert.equal(presetBadge(d), 'Istraživački · bez feedbacka');
    assert.deepEqual(authoringChecks(d), []);
    (d['settings'] as Rec)['showProgress'] = true;
    assert.equal(presetBadge(d), 'Tutorski / prilagođeni');
    assert.deepEqual(authoringChecks(d), ['Observe način još ima uključene elemente koji mogu otkriti validaciju.']);
    applyPreset(d, 'dissertation');
    assert.equal(presetBadge(d), 'Disertacija · poruke instruktora');
    assert.equal((d['participantUI'] as Rec)['messageGate'], 'closed');
    assert.ok(authoringChecks(d).includes('Za participant prikaz s porukama instruktora potrebno je odabrati avatar instruktora.'));
  });

  test('the draft leaves out only the bytes the media store holds', () => {
    const d = newDefinition();
    d['media'] = [
      { id: 'kept', dataUrl: 'data:image/png;base64,AA==' },
      { id: 'stored', dataUrl: 'data:image/png;base64,AA==' },
    ];
    const copy = draftCopy(d, new Set(['stored']));
    assert.deepEqual((copy['media'] as Rec[]).map((m) => 'dataUrl' in m), [true, false]);
    assert.ok('dataUrl' in ((d['media'] as Rec[])[1] as Rec), 'the working copy is untouched');
  });
});

describe('step and node edits keep references whole', () => {
  const build = () =>
    normalizeDefinition({
      flowStart: 'b',
      steps: [
        { id: 'a', condition: cond, flow: { onComplete: { target: 'b' }, onIncorrect: { afterAttempts: 2, target: 'b' }, onIdle: { target: 'node:m' } }, triggers: { idleAfterMs: 5000 } },
        { id: 'b', condition: cond },
        { id: 'c', condition: cond },
      ],
      flowNodes: [
        { id: 'm', type: 'message', next: 'b' },
        { id: 'q', type: 'condition', conditionRef: 'b', trueTarget: 'b', falseTarget: 'node:m' },
      ],
      flowLayout: { 'step:b': { x: 1, y: 1 } },
    });

  test('deleting the step the start points to moves the start and repairs every rule', () => {
    const d = build();
    deleteStep(d, 1);
    assert.equal(d['flowStart'], 'a');
    const a = (d['steps'] as Rec[])[0] as Rec;
    assert.deepEqual(a['flow'], { onComplete: { target: 'next' }, onIdle: { target: 'node:m' } });
    const [m, q] = d['flowNodes'] as Rec[];
    assert.equal(m?.['next'], 'finish');
    assert.equal(q?.['conditionRef'], 'a');
    assert.equal(q?.['trueTarget'], 'finish');
    assert.equal((d['flowLayout'] as Rec)['step:b'], undefined);
    assert.deepEqual(authoringChecks(d), []);
    deleteStep(d, 0);
    deleteStep(d, 0);
    assert.equal(d['flowStart'], 'finish');
  });

  test('deleting a node repairs the rules and nodes that led to it', () => {
    const d = build();
    deleteNode(d, 'm');
    const a = (d['steps'] as Rec[])[0] as Rec;
    assert.equal((a['flow'] as Rec)['onIdle'], undefined);
    assert.equal((a['triggers'] as Rec)['idleAfterMs'], undefined);
    assert.equal(((d['flowNodes'] as Rec[])[0] as Rec)['falseTarget'], 'finish');
  });

  test('designer links write targets, never "next", and keep or set the numbers they need', () => {
    const d = build();
    const c = { kind: 'step', id: 'c' } as const;
    assert.equal(portTarget(d, c, 'success'), 'finish');
    assert.equal(portTarget(d, c, 'incorrect'), null);
    connect(d, c, 'incorrect', 'a');
    connect(d, c, 'idle', 'node:m');
    connect(d, { kind: 'step', id: 'a' }, 'incorrect', 'c');
    connect(d, { kind: 'start', id: '' }, 'start', 'node:m');
    connect(d, { kind: 'node', id: 'q' }, 'false', 'finish');
    const [a, , cc] = d['steps'] as Rec[];
    assert.deepEqual((cc?.['flow'] as Rec)['onIncorrect'], { afterAttempts: 1, target: 'a' });
    assert.equal((cc?.['triggers'] as Rec)['idleAfterMs'], 30000);
    assert.deepEqual((a?.['flow'] as Rec)['onIncorrect'], { afterAttempts: 2, target: 'c' });
    assert.equal(d['flowStart'], 'node:m');
    assert.equal(((d['flowNodes'] as Rec[])[1] as Rec)['falseTarget'], 'finish');
    assert.equal(portTarget(d, { kind: 'step', id: 'b' }, 'success'), 'c');
  });

  test('duplicating, moving and renaming steps', () => {
    const d = build();
    const copy = duplicateStep(d, 1);
    assert.equal(copy?.['id'], 'b-copy');
    assert.equal(duplicateStep(d, 1)?.['id'], 'b-copy-2');
    assert.deepEqual((d['steps'] as Rec[]).map((s) => s['id']), ['a', 'b', 'b-copy-2', 'b-copy', 'c']);
    assert.equal(moveStep(d, 0, -1), 0, 'the first step stays first');
    assert.equal(moveStep(d, 0, 1), 1);
    assert.deepEqual((d['steps'] as Rec[]).slice(0, 2).map((s) => s['id']), ['b', 'a']);
    // Updating a step under a new id carries every reference to the new id.
    const editing = editorFromStep((d['steps'] as Rec[])[0] as Rec);
    editing.id = 'Zbroj';
    replaceStep(d, 0, stepFromEditor(editing, d, (d['steps'] as Rec[])[0] as Rec, null, 'L', new Map()));
    assert.equal(d['flowStart'], 'zbroj');
    assert.equal(((d['flowNodes'] as Rec[])[0] as Rec)['next'], 'zbroj');
    assert.equal(((d['flowNodes'] as Rec[])[1] as Rec)['conditionRef'], 'zbroj');
    assert.deepEqual((d['flowLayout'] as Rec)['step:zbroj'], { x: 1, y: 1 });
    // A new step made from the selected one without a new id takes its id from the title.
    const again = editorFromStep((d['steps'] as Rec[])[0] as Rec);
    again.title = 'Treći';
    const added = stepFromEditor(again, d, null, (d['steps'] as Rec[])[0] as Rec, 'L', new Map());
    assert.equal(added['id'], 'tre-i');
  });

  test('new nodes get unique ids among nodes and steps, and a place', () => {
    const d = normalizeDefinition({ steps: [{ id: 'wait', condition: cond }] });
    const w = addNode(d, 'wait');
    const w2 = addNode(d, 'wait');
    assert.deepEqual([w['id'], w2['id']], ['wait-2', 'wait-3']);
    assert.equal(w['delayMs'], 3000);
    assert.deepEqual((d['flowLayout'] as Rec)['aux:wait-3'], { x: 500, y: 300 });
    const q = addNode(d, 'condition');
    assert.equal(q['conditionRef'], 'wait');
  });
});

describe('draft saving', () => {
  test('a burst of edits makes one write, and a failed write is reported', async () => {
    const writes: unknown[] = [];
    let fail = false;
    const results: unknown[] = [];
    const timers: (() => void)[] = [];
    const saver = new DraftSaver(
      {
        read: async () => null,
        write: async (d) => {
          if (fail) throw new Error('quota');
          writes.push(d);
        },
      },
      400,
      { set: (fn) => timers.push(fn), clear: () => timers.splice(0) },
      (error) => results.push(error),
    );
    for (let i = 1; i <= 5; i++) saver.schedule(() => ({ n: i }));
    assert.equal(timers.length, 1);
    timers[0]?.();
    await saver.flush();
    assert.deepEqual(writes, [{ n: 5 }]);
    fail = true;
    await assert.rejects(saver.flush(() => ({ n: 6 })), /quota/);
    assert.equal((results.at(-1) as Error).message, 'quota');
  });

  test('the memory media store fails on demand like an unavailable database', async () => {
    const store = new MemoryMediaStore();
    store.fail = true;
    await assert.rejects(store.put('x', 'image/png', new Blob([])), /Media Library/);
  });
});
