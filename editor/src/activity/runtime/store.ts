// Where participant states live: IndexedDB, one record per part of a state (the head, each
// step, each message, each event), so a save writes only the parts an event changed.
export interface StoredPart {
  part: string;
  value: unknown;
}

export interface StateStore {
  load(key: string): Promise<StoredPart[]>;
  write(key: string, participantId: string, puts: StoredPart[], deletes: string[]): Promise<void>;
  remove(key: string): Promise<void>;
  // Removes every state of one participant (a shared computer changing hands).
  removeParticipant(participantId: string): Promise<void>;
}

interface Row {
  stateKey: string;
  part: string;
  participantId: string;
  value: unknown;
}

const DB_NAME = 'tavro.calculate.activity.runtime';
const STORE = 'parts';

export function done<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'));
  });
}

export function finished(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error('IndexedDB transaction failed'));
    tx.onabort = () => reject(tx.error ?? new Error('IndexedDB transaction aborted'));
  });
}

export async function openIndexedStore(factory: IDBFactory): Promise<StateStore> {
  const open = factory.open(DB_NAME, 1);
  open.onupgradeneeded = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains(STORE)) {
      const store = db.createObjectStore(STORE, { keyPath: ['stateKey', 'part'] });
      store.createIndex('participant', 'participantId');
    }
  };
  const db = await done(open);
  const range = (key: string) => IDBKeyRange.bound([key, ''], [key, '\uffff']);
  return {
    async load(key) {
      const tx = db.transaction(STORE, 'readonly');
      const rows = (await done(tx.objectStore(STORE).getAll(range(key)))) as Row[];
      return rows.map((row) => ({ part: row.part, value: row.value }));
    },
    async write(key, participantId, puts, deletes) {
      const tx = db.transaction(STORE, 'readwrite');
      const store = tx.objectStore(STORE);
      for (const part of deletes) store.delete([key, part]);
      for (const put of puts) store.put({ stateKey: key, part: put.part, participantId, value: put.value } satisfies Row);
      await finished(tx);
    },
    async remove(key) {
      const tx = db.transaction(STORE, 'readwrite');
      tx.objectStore(STORE).delete(range(key));
      await finished(tx);
    },
    async removeParticipant(participantId) {
      const tx = db.transaction(STORE, 'readwrite');
      const index = tx.objectStore(STORE).index('participant');
      const keys = await done(index.getAllKeys(IDBKeyRange.only(participantId)));
      for (const key of keys) tx.objectStore(STORE).delete(key);
      await finished(tx);
    },
  };
}

// For tests and for pages without IndexedDB: the same contract in memory.
export class MemoryStore implements StateStore {
  readonly rows = new Map<string, Row>();
  readonly writes: { puts: string[]; deletes: string[] }[] = [];
  failWrites = false;

  async load(key: string): Promise<StoredPart[]> {
    return [...this.rows.values()].filter((row) => row.stateKey === key).sort((a, b) => (a.part < b.part ? -1 : 1)).map((row) => ({ part: row.part, value: structuredClone(row.value) }));
  }

  async write(key: string, participantId: string, puts: StoredPart[], deletes: string[]): Promise<void> {
    this.writes.push({ puts: puts.map((p) => p.part), deletes: [...deletes] });
    if (this.failWrites) throw new Error('quota exceeded');
    for (const part of deletes) this.rows.delete(`${key}\n${part}`);
    for (const put of puts) this.rows.set(`${key}\n${put.part}`, { stateKey: key, part: put.part, participantId, value: structuredClone(put.value) });
  }

  async remove(key: string): Promise<void> {
    for (const [id, row] of this.rows) if (row.stateKey === key) this.rows.delete(id);
  }

  async removeParticipant(participantId: string): Promise<void> {
    for (const [id, row] of this.rows) if (row.participantId === participantId) this.rows.delete(id);
  }
}
