// The PostgreSQL store, for several server instances behind one address. Each update holds the
// participant's intake row for its transaction; an assignment also holds its stratum's row, so no
// two instances take the same block position. Records are kept as text: jsonb would reorder keys.
import pg from 'pg';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS orv_intake (
  n BIGSERIAL PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL,
  token_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS orv_sessions (
  n BIGSERIAL PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS orv_randomization (
  n BIGSERIAL PRIMARY KEY,
  stratum TEXT NOT NULL UNIQUE,
  state TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS orv_events (
  n BIGSERIAL PRIMARY KEY,
  kind TEXT NOT NULL,
  participant_key TEXT NOT NULL,
  event_id TEXT NOT NULL,
  line TEXT NOT NULL,
  UNIQUE (kind, participant_key, event_id)
);
CREATE TABLE IF NOT EXISTS orv_solutions (
  n BIGSERIAL PRIMARY KEY,
  participant_key TEXT NOT NULL,
  file_name TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS orv_solutions_by_participant ON orv_solutions (participant_key);
`;

// Instances starting together must not create the tables at the same moment.
const SCHEMA_LOCK = 7_310_422_901;

class Retry extends Error {}

export class PostgresStore {
  constructor(url) {
    this.pool = new pg.Pool({ connectionString: url, max: 10 });
    // An idle connection that breaks is replaced on the next query; it must not end the process.
    this.pool.on('error', (err) => console.error('[orv] PostgreSQL connection lost:', err.message));
  }

  async init() {
    const c = await this.pool.connect();
    try {
      await c.query('SELECT pg_advisory_lock($1)', [SCHEMA_LOCK]);
      await c.query(SCHEMA);
    } finally {
      await c.query('SELECT pg_advisory_unlock($1)', [SCHEMA_LOCK]).catch(() => {});
      c.release();
    }
  }

  async close() {
    await this.pool.end();
  }

  async tx(fn, begin = 'BEGIN') {
    for (let attempt = 0; ; attempt += 1) {
      const c = await this.pool.connect();
      try {
        await c.query(begin);
        const result = await fn(c);
        await c.query('COMMIT');
        return result;
      } catch (err) {
        await c.query('ROLLBACK').catch(() => {});
        // Another instance created the same participant's row first: run again, now seeing it.
        if ((err instanceof Retry || err.code === '23505') && attempt < 3) continue;
        throw err;
      } finally {
        c.release();
      }
    }
  }

  async read(c, key, lock) {
    const i = await c.query(
      `SELECT record, token_hash FROM orv_intake WHERE key = $1${lock ? ' FOR UPDATE' : ''}`,
      [key],
    );
    const s = await c.query(`SELECT record FROM orv_sessions WHERE key = $1${lock ? ' FOR UPDATE' : ''}`, [key]);
    return {
      intake: i.rows[0] ? { record: JSON.parse(i.rows[0].record), tokenHash: i.rows[0].token_hash } : null,
      session: s.rows[0] ? JSON.parse(s.rows[0].record) : null,
    };
  }

  async loadParticipant(key) {
    return this.read(this.pool, key, false);
  }

  async updateIntake(key, fn) {
    return this.tx(async (c) => {
      const current = await this.read(c, key, true);
      const out = fn(current);
      if (out.intake) {
        const text = JSON.stringify(out.intake.record);
        if (current.intake) {
          await c.query('UPDATE orv_intake SET record = $1, token_hash = $2 WHERE key = $3', [
            text,
            out.intake.tokenHash,
            key,
          ]);
        } else {
          const ins = await c.query(
            'INSERT INTO orv_intake (key, record, token_hash) VALUES ($1, $2, $3) ON CONFLICT (key) DO NOTHING',
            [key, text, out.intake.tokenHash],
          );
          if (ins.rowCount === 0) throw new Retry();
        }
      }
      return out.result;
    });
  }

  async updateSession(key, fn) {
    return this.tx(async (c) => {
      const current = await this.read(c, key, true);
      const count = await c.query('SELECT COUNT(*)::int AS c FROM orv_solutions WHERE participant_key = $1', [key]);
      current.solutionCount = count.rows[0].c;
      const out = fn(current);
      if (out.session) {
        await c.query('UPDATE orv_sessions SET record = $1 WHERE key = $2', [JSON.stringify(out.session), key]);
      }
      if (out.solution) {
        await c.query('INSERT INTO orv_solutions (participant_key, file_name, record) VALUES ($1, $2, $3)', [
          key,
          out.solution.fileName,
          JSON.stringify(out.solution.record),
        ]);
      }
      return out.result;
    });
  }

  async startSession(key, fn) {
    return this.tx(async (c) => {
      const out = fn(await this.read(c, key, true));
      if (!out.assign) return out.result;
      const { stratum, makeBlock, make, take } = out.assign;
      const row = await c.query('SELECT state FROM orv_randomization WHERE stratum = $1 FOR UPDATE', [stratum]);
      const taken = take(row.rows[0] ? JSON.parse(row.rows[0].state) : null, makeBlock);
      const made = make(taken.condition);
      await c.query('INSERT INTO orv_sessions (key, record) VALUES ($1, $2)', [key, JSON.stringify(made.session)]);
      if (row.rows[0]) {
        await c.query('UPDATE orv_randomization SET state = $1 WHERE stratum = $2', [JSON.stringify(taken.state), stratum]);
      } else {
        // Two instances creating the stratum's first block at once: one insert wins, the other
        // transaction fails on the unique stratum and runs again against the stored queue.
        await c.query('INSERT INTO orv_randomization (stratum, state) VALUES ($1, $2)', [stratum, JSON.stringify(taken.state)]);
      }
      return made.result;
    });
  }

  async appendEvents(kind, participantKey, entries) {
    if (entries.length === 0) return;
    await this.pool.query(
      `INSERT INTO orv_events (kind, participant_key, event_id, line)
       SELECT $1, $2, e.id, e.line FROM unnest($3::text[], $4::text[]) WITH ORDINALITY AS e(id, line, o)
       ORDER BY e.o
       ON CONFLICT (kind, participant_key, event_id) DO NOTHING`,
      [kind, participantKey, entries.map((e) => e.id), entries.map((e) => e.line)],
    );
  }

  async snapshot() {
    return this.tx(async (c) => {
      const all = async (sql) => (await c.query(sql)).rows;
      return {
        intake: (await all('SELECT key, record FROM orv_intake ORDER BY n')).map((r) => [r.key, JSON.parse(r.record)]),
        sessions: (await all('SELECT key, record FROM orv_sessions ORDER BY n')).map((r) => [r.key, JSON.parse(r.record)]),
        randomization: (await all('SELECT stratum, state FROM orv_randomization ORDER BY n')).map((r) => [
          r.stratum,
          JSON.parse(r.state),
        ]),
        events: (await all("SELECT line FROM orv_events WHERE kind = 'analytic' ORDER BY n")).map((r) => r.line),
        intakeEvents: (await all("SELECT line FROM orv_events WHERE kind = 'intake' ORDER BY n")).map((r) => r.line),
        solutions: (await all('SELECT file_name, record FROM orv_solutions ORDER BY n')).map((r) => ({
          fileName: r.file_name,
          record: JSON.parse(r.record),
        })),
      };
    }, 'BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY');
  }

  async records() {
    return this.tx(async (c) => ({
      intake: (await c.query('SELECT record FROM orv_intake ORDER BY n')).rows.map((r) => JSON.parse(r.record)),
      sessions: (await c.query('SELECT record FROM orv_sessions ORDER BY n')).rows.map((r) => JSON.parse(r.record)),
    }), 'BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY');
  }
}
