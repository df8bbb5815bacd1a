import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { ExportFlows, type CsvWriter, type ExportAdapter } from '../../../src/sheets-app/session/export-flows';
import { useSessions } from './session-support';

const sessions = useSessions();

function memoryStorage(): Storage & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (k: string) => data.get(k) ?? null,
    key: (i: number) => [...data.keys()][i] ?? null,
    removeItem: (k: string) => void data.delete(k),
    setItem: (k: string, v: string) => void data.set(k, v),
  };
}

describe('export dialogs over the exporters', () => {
  test('the CSV dialog choices reach the writer and the adapter and are remembered only after a success', async () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Marks', cells: [[0, 0, { v: 1 }]] }] });
    const storage = memoryStorage();
    const asked: unknown[] = [];
    let cancel = true;
    const writer: CsvWriter = { csv: async (_doc, request) => `csv:${request.delimiter}:${request.bom}` };
    const adapter: ExportAdapter = {
      exportCsv: async (payload) => {
        asked.push(payload);
        return cancel ? { canceled: true } : { canceled: false };
      },
    };
    const toasts: string[] = [];
    const flows = new ExportFlows(session, adapter, writer, storage, (m) => toasts.push(m));
    assert.equal(await flows.exportCsv({ delimiter: 'semicolon', bom: false }), false);
    assert.equal(storage.data.size, 0);
    cancel = false;
    assert.equal(await flows.exportCsv({ delimiter: 'semicolon', bom: false }), true);
    assert.deepEqual(asked[1], { title: 'Marks', text: 'csv:semicolon:false', encoding: 'utf-8', delimiter: 'semicolon', bom: false });
    assert.equal(storage.getItem('tavroSheets.csvDelimiter'), 'semicolon');
    assert.equal(storage.getItem('tavroSheets.csvBom'), 'false');
    // An unknown separator falls back to the remembered one.
    await flows.exportCsv({ delimiter: '|', bom: true });
    assert.equal((asked[2] as { delimiter: string }).delimiter, 'semicolon');
    assert.deepEqual(toasts.slice(-1), ['CSV exported.']);
  });

  test('an ODS export with warnings says so', async () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'A', cells: [] }] });
    const toasts: string[] = [];
    for (const [warnings, message] of [
      [[], 'ODS exported.'],
      [['LAMBDA is not written as a formula'], 'ODS exported with limitations; see the export warnings.'],
    ] as const) {
      const adapter: ExportAdapter = { exportOds: async () => ({ canceled: false, warnings }) };
      const flows = new ExportFlows(session, adapter, null, null, (m) => toasts.push(m));
      assert.equal(await flows.exportOds(), true);
      assert.equal(toasts.at(-1), message);
    }
  });
});
