import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { CoreCommandRunner, hasCoreCommands, type CoreCommandModule } from '../../src/engine/core-commands';
import type { FunctionSignature } from '../../src/engine/commands/function-list';
import { createWorkbookModelService, type WorkbookModel, type WorkbookModelService } from '../../src/engine/workbook-model';
import { loadBuiltEngine } from './support/engine-files';

let module: CoreCommandModule;
let models: WorkbookModelService;
const owned: { dispose(): void }[] = [];

function fresh(): WorkbookModel {
  const model = new models.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells: [] }] });
  owned.push(model);
  return model;
}

before(async () => {
  const loaded = await loadBuiltEngine();
  assert.ok(hasCoreCommands(loaded));
  module = loaded;
  models = createWorkbookModelService(loaded);
});

after(() => {
  for (const o of owned.reverse()) o.dispose();
});

describe('function list', () => {
  test('every function comes with its arguments, sorted by name', () => {
    const answer = new CoreCommandRunner(module, fresh()).run('functionList', {});
    assert.ok(answer.ok);
    if (!answer.ok) return;
    const functions: FunctionSignature[] = answer.result.functions;
    const names = functions.map((f) => f.name);
    assert.deepEqual([...names].sort(), names);
    const byName = new Map(functions.map((f) => [f.name, f]));
    const round = byName.get('ROUND');
    assert.equal(round?.hint, 'ROUND(number, num_digits)');
    assert.equal(round?.ellipsisAt, -1);
    const sum = byName.get('SUM');
    assert.deepEqual(sum?.arguments, [
      { name: 'number1', optional: false },
      { name: 'number2', optional: true },
    ]);
    assert.equal(sum?.ellipsisAt, 2);
    for (const added of ['SHEET', 'SHEETS', 'TRIMRANGE', 'FORECAST.ETS', 'FORECAST.ETS.STAT']) {
      assert.ok(byName.has(added), added);
    }
  });
});
