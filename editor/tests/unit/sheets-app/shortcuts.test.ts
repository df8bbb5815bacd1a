import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fileShortcut, historyShortcut, type KeyLike } from '../../../src/sheets-app/input/shortcuts';

const key = (spec: string, extra: Partial<KeyLike> = {}): KeyLike => {
  const parts = spec.split('+');
  return {
    key: parts.at(-1) ?? '',
    ctrlKey: parts.includes('Ctrl'),
    metaKey: parts.includes('Cmd'),
    shiftKey: parts.includes('Shift'),
    altKey: parts.includes('Alt'),
    repeat: false,
    isComposing: false,
    defaultPrevented: false,
    ...extra,
  };
};

describe('file shortcuts', () => {
  const cases: [string, Partial<KeyLike>, boolean, ReturnType<typeof fileShortcut>][] = [
    ['Ctrl+n', {}, false, 'new'],
    ['Cmd+o', {}, false, 'open'],
    ['Ctrl+S', {}, false, 'save'],
    ['Ctrl+Shift+S', {}, false, 'saveAs'],
    ['Ctrl+p', {}, false, 'print'],
    ['Ctrl+Shift+O', {}, false, 'consume'],
    ['Ctrl+s', {}, true, 'consume'],
    ['Ctrl+s', { repeat: true }, false, 'consume'],
    ['Ctrl+Alt+s', {}, false, null],
    ['Ctrl+s', { isComposing: true }, false, null],
    ['Ctrl+s', { defaultPrevented: true }, false, null],
    ['Ctrl+Shift+X', {}, false, null],
    ['Ctrl+b', {}, false, null],
    ['s', {}, false, null],
  ];
  for (const [spec, extra, modal, expected] of cases) {
    test(`${spec}${modal ? ' with a modal dialog' : ''}${Object.keys(extra).join(',')} → ${String(expected)}`, () => {
      assert.equal(fileShortcut(key(spec, extra), modal), expected);
    });
  }
});

describe('history shortcuts', () => {
  const cases: [string, ReturnType<typeof historyShortcut>][] = [
    ['Ctrl+z', 'undo'],
    ['Cmd+Z', 'undo'],
    ['Ctrl+y', 'redo'],
    ['Ctrl+Shift+Z', 'redo'],
    ['Ctrl+Shift+Y', null],
    ['Ctrl+Alt+z', null],
    ['z', null],
  ];
  for (const [spec, expected] of cases) {
    test(`${spec} → ${String(expected)}`, () => assert.equal(historyShortcut(key(spec)), expected));
  }
});
