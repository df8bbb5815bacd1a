import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { auditLanguage, auditObject, auditObjects, localizedIssue } from '../../../src/ui/a11y/audit';
import { contrastRatio, parseColor, validWebVtt } from '../../../src/ui/a11y/checks';
import { accessibleName, normalizeObjectMetadata } from '../../../src/ui/a11y/metadata';

const VTT = 'WEBVTT\n\n00:00.000 --> 00:02.500\nHello\n';

describe('accessibility checks', () => {
  test('WebVTT', () => {
    const cases: [unknown, boolean][] = [
      [VTT, true],
      ['\uFEFFWEBVTT - title\n\n01:00:00.000 --> 01:00:01.000\nx', true],
      ['WEBVTT\n\n100:00:00.000 --> 100:00:01.000 align:start\nx', true],
      ['WEBVTT', false],
      ['WEBVTTX\n\n00:00.000 --> 00:01.000', false],
      ['webvtt\n\n00:00.000 --> 00:01.000', false],
      ['WEBVTT\n\n00:00.00 --> 00:01.000', false],
      ['WEBVTT\n\n00:00.000 -> 00:01.000', false],
      [42, false],
    ];
    for (const [text, expected] of cases) assert.equal(validWebVtt(text), expected, JSON.stringify(text));
  });

  test('colours', () => {
    assert.deepEqual(parseColor('#fff'), { r: 255, g: 255, b: 255, a: 1 });
    assert.deepEqual(parseColor('#0000ff80'), { r: 0, g: 0, b: 255, a: 128 / 255 });
    assert.deepEqual(parseColor('rgba(10, 20, 30, 0.5)'), { r: 10, g: 20, b: 30, a: 0.5 });
    assert.deepEqual(parseColor('rgb(100% 0% 0%)'), { r: 255, g: 0, b: 0, a: 1 });
    for (const bad of ['transparent', 'red', '#12', 'rgb(1,2)', 'rgb(a,b,c)', null]) assert.equal(parseColor(bad), null, String(bad));
  });

  test('contrast ratio', () => {
    const cases: [string, string, number | null][] = [
      ['#000000', '#ffffff', 21],
      ['#ffffff', '#ffffff', 1],
      ['#777777', '#ffffff', 4.48],
      ['rgba(0,0,0,0)', '#ffffff', null],
      ['#000', 'transparent', null],
      ['rgba(0, 0, 0, 0.5)', '#ffffff', 3.98],
    ];
    for (const [fg, bg, expected] of cases) {
      const ratio = contrastRatio(fg, bg);
      if (expected === null) assert.equal(ratio, null);
      else assert.equal(Number(ratio?.toFixed(2)), expected, `${fg} on ${bg}`);
    }
  });
});

describe('object metadata', () => {
  test('falls back to the object’s own fields; decorative objects have neither', () => {
    const cases: [unknown, string, string][] = [
      [{ accessibility: { label: 'L', description: 'D' }, title: 'T' }, 'L', 'D'],
      [{ title: 'T', altText: 'A' }, 'T', 'A'],
      [{ accessibilityTitle: 'AT', accessibilityDescription: 'AD' }, 'AT', 'AD'],
      [{ name: 'N', content: { alt: 'Photo' } }, 'N', 'Photo'],
      [{ accessibility: { decorative: true, label: 'L' }, title: 'T', altText: 'A' }, '', ''],
    ];
    for (const [object, label, description] of cases) {
      const meta = normalizeObjectMetadata(object);
      assert.deepEqual([meta.label, meta.description], [label, description], JSON.stringify(object));
    }
    assert.equal(accessibleName({ type: 'shape', content: { text: 'Box text' } }), 'Box text');
    assert.equal(accessibleName({ type: 'shape' }), 'shape');
  });
});

describe('audit', () => {
  const codes = (object: unknown, options = {}) => auditObject(object, options).map((i) => `${i.code}:${i.severity}`);

  test('one object', () => {
    const cases: [string, unknown, object, string[]][] = [
      ['decorative image', { type: 'image', accessibility: { decorative: true } }, {}, []],
      ['decorative focusable', { type: 'image', focusable: true, accessibility: { decorative: true } }, {}, ['decorative-interactive:error']],
      ['decorative and said interactive', { type: 'shape', accessibility: { decorative: true } }, { interactive: true }, ['decorative-interactive:error']],
      ['image without anything', { type: 'image' }, {}, ['missing-description:warning']],
      ['labelled image', { type: 'image', title: 'Logo' }, {}, []],
      ['labelled chart when a description is required', { type: 'chart', title: 'Sales' }, { requireDescription: true }, ['missing-description:warning']],
      ['described chart', { type: 'chart', title: 'Sales', altText: 'Rising' }, { requireDescription: true }, []],
      ['interactive without a name', { type: 'button', focusable: true }, {}, ['missing-name:warning']],
      ['audio without alternative', { type: 'audio', title: 'Song' }, {}, ['media-alternative:warning']],
      ['video without captions', { type: 'video', title: 'Clip', src: 'a.mp4', accessibility: { transcript: 't' } }, {}, ['video-captions-missing:warning']],
      ['video with broken captions', { type: 'video', title: 'Clip', src: 'a.mp4', accessibility: { transcript: 't', captionsVtt: 'WEBVTT' } }, {}, ['video-captions-invalid:error']],
      ['video with captions', { type: 'video', title: 'Clip', src: 'a.mp4', accessibility: { transcript: 't', captionsVtt: VTT } }, {}, []],
      ['muted video', { type: 'video', title: 'Clip', src: 'a.mp4', muted: true, altText: 'd' }, {}, []],
      ['grey text, 12 px', { type: 'text', title: 'T' }, { foreground: '#777777', background: '#ffffff' }, ['low-contrast:warning']],
      ['grey text, 24 px', { type: 'text', title: 'T' }, { foreground: '#777777', background: '#ffffff', fontSize: 24 }, []],
      ['grey text, 19 px bold', { type: 'text', title: 'T' }, { foreground: '#777777', background: '#ffffff', fontSize: 19, fontWeight: 700 }, []],
    ];
    for (const [name, object, options, expected] of cases) assert.deepEqual(codes(object, options), expected, name);
  });

  test('names, placeholders and counts', () => {
    const [contrast] = auditObject({ id: 'o1', type: 'text', title: 'Heading' }, { foreground: '#777777', background: '#ffffff', sheetId: 's1' });
    assert.deepEqual(contrast?.vars, { name: 'Heading', ratio: '4.48', required: '4.5' });
    assert.equal(contrast?.sheetId, 's1');
    assert.equal(localizedIssue(contrast!), 'Heading: text contrast is 4.48:1; at least 4.5:1 is recommended.');
    const [unnamed] = auditObject({ type: 'image' }, { fallbackName: 'Picture 3' });
    assert.equal(unnamed?.vars['name'], 'Picture 3');
    assert.equal(auditObject({})[0], undefined);
    assert.equal(auditObject({ focusable: true })[0]?.vars['name'], 'Object');
    const report = auditObjects([{ type: 'image' }, { object: { type: 'image', focusable: true, accessibility: { decorative: true } } }]);
    assert.deepEqual([report.issues.length, report.errors, report.warnings, report.info], [2, 1, 1, 0]);
    assert.equal(localizedIssue(report.issues[0]!, (key) => `[${key}] {name}`), '[accessibilityMissingDescription] image');
  });

  test('document language', () => {
    const cases: [unknown, string[]][] = [
      ['', ['language-missing']],
      [undefined, ['language-missing']],
      ['en', []],
      ['hr-HR', []],
      ['sl-Latn-SI', []],
      ['zh-Hans-CN', []],
      ['english', ['language-invalid']],
      ['e', ['language-invalid']],
      ['en_US', ['language-invalid']],
    ];
    for (const [value, expected] of cases) assert.deepEqual(auditLanguage(value).map((i) => i.code), expected, String(value));
    assert.equal(localizedIssue(auditLanguage('english')[0]!), 'Document language “english” is not a valid language tag.');
  });
});
