// The study store. Both implementations (SQLite, PostgreSQL) offer the same asynchronous methods;
// the server holds no state of its own, so several instances may share one PostgreSQL store.
//
//   init(), close()
//   loadParticipant(key)           → {intake: {record, tokenHash} | null, session: record | null}
//   updateIntake(key, fn)          fn({intake, session}) → {intake?: {record, tokenHash}, result}
//   updateSession(key, fn)         fn({intake, session, solutionCount})
//                                    → {session?, solution?: {fileName, record}, result}
//   startSession(key, fn)          fn({intake, session}) → {result}
//                                    | {assign: {stratum, take(state, makeBlock), makeBlock(), make(condition)
//                                              → {session, result}}}
//                                  the stratum's queue, the assignment and the session commit together
//   appendEvents(kind, participantKey, [{id, line}])   all or nothing; ids already stored are absorbed
//   snapshot()                     one consistent view of everything, for the export and the summary
//
// Each update runs in one transaction holding the participant's rows, and a function that throws
// leaves everything unchanged. Records are kept as JSON text so their key order survives.
export const EVENT_KINDS = ['analytic', 'intake'];

export async function openStore(config) {
  if (config.store === 'postgres') {
    const { PostgresStore } = await import('./postgres-store.mjs');
    const store = new PostgresStore(config.databaseUrl);
    await store.init();
    return store;
  }
  const { SqliteStore } = await import('./sqlite-store.mjs');
  const store = new SqliteStore(config.databaseFile);
  await store.init();
  return store;
}
