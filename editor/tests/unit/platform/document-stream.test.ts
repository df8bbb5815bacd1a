import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { CoreCommandRunner, hasCoreCommands, type CoreCommandModule } from '../../../src/engine/core-commands';
import { WorkbookModel, type WorkbookModelModule } from '../../../src/engine/workbook-model';
import { assemble, streamModel, type DocumentPiece } from '../../../src/export/document-stream';
import { loadBuiltEngine } from '../support/engine-files';

let module: CoreCommandModule & WorkbookModelModule;
before(async () => {
  const loaded = await loadBuiltEngine();
  if (!hasCoreCommands(loaded)) throw new Error('no core commands');
  module = loaded as CoreCommandModule & WorkbookModelModule;
});

const sortedCells = (doc: Record<string, unknown>, i: number) =>
  JSON.stringify(
    ((doc['sheets'] as Array<Record<string, unknown>>)[i]?.['cells'] as unknown[][])
      .slice()
      .sort((a, b) => Number(a[0]) - Number(b[0]) || Number(a[1]) - Number(b[1])),
  );

describe('the workbook streamed to the export worker', () => {
  test('in bands of bounded size, giving the workbook back; an edit meanwhile starts it over', async () => {
    const cases = [
      { name: 'undisturbed', editAfterBand: -1, resets: 1 },
      { name: 'edited after the second band', editAfterBand: 2, resets: 2 },
    ];
    for (const c of cases) {
      const cells = Array.from({ length: 50 }, (_, r) => [r * 40, r % 3, { v: r }]);
      const model = new WorkbookModel(module, { title: 'Marks', sheets: [{ name: 'A', cells }, { name: 'B', cells: [[0, 0, { f: '=A!A1+1' }]] }] });
      const runner = new CoreCommandRunner(module, model);
      const pieces: DocumentPiece[] = [];
      let bands = 0;
      await streamModel(module, model, 10)((piece) => {
        pieces.push(piece);
        if (piece.kind === 'rows' && ++bands === c.editAfterBand) {
          assert.equal(runner.run('setCellInputs', { sheet: model.activeSheetId, row: 0, col: 0, rows: [['changed']] }).ok, true);
        }
      });
      assert.equal(pieces.filter((p) => p.kind === 'reset').length, c.resets, c.name);
      assert.ok(bands >= 5, `${c.name}: bands ${bands}`);
      const now = model.toJSON();
      const again = new WorkbookModel(module, assemble(pieces));
      const got = again.toJSON();
      assert.equal(sortedCells(got, 0), sortedCells(now, 0), c.name);
      assert.equal(sortedCells(got, 1), sortedCells(now, 1), c.name);
      assert.equal(got['title'], 'Marks');
      model.dispose();
      again.dispose();
    }
  });
});
