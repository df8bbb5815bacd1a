import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createWidgetKitService } from '../../../src/ui/kit/service';

describe('widget kit without a document', () => {
  test('factories name themselves when there is no DOM', () => {
    const ui = createWidgetKitService();
    const cases: [string, () => unknown, string][] = [
      ['createDialog', () => ui.createDialog({ title: 'x' }), 'TavroUI.createDialog requires DOM.'],
      ['createSidePanel', () => ui.createSidePanel(), 'TavroUI.createSidePanel requires DOM.'],
      ['openPropertiesDialog', () => ui.openPropertiesDialog(), 'TavroUI.createDialog requires DOM.'],
      ['createTableSizePicker', () => ui.createTableSizePicker(null), 'TavroUI.createTableSizePicker requires DOM.'],
    ];
    for (const [name, run, message] of cases) assert.throws(run, { message }, name);
  });

  test('the models work without one', () => {
    const ui = createWidgetKitService();
    assert.equal(ui.VERSION, '1.49.0');
    assert.equal(ui.RIBBON_COMMANDS['formatPainter']?.icon, 'paint-roller');
    assert.equal(ui.DEFAULT_SYMBOLS.length, 48);
    assert.equal(ui.escapeHtml('<a href="x">&\'</a>'), '&#60;a href=&#34;x&#34;&#62;&#38;&#39;&#60;/a&#62;');
    assert.equal(ui.documentWindowTitle({ title: 'Book1' }), 'Book1');
  });
});
