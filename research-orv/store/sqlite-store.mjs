// The default store: one SQLite file in WAL mode with full synchronous commits, so an
// acknowledged write is on disk before the answer leaves.
import fs from 'node:fs';
import path from 'node:path';
import Database from 'better-sqlite3';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS intake (
  n INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL,
  token_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  n INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS randomization (
  n INTEGER PRIMARY KEY AUTOINCREMENT,
  stratum TEXT NOT NULL UNIQUE,
  state TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS events (
  n INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  participant_key TEXT NOT NULL,
  event_id TEXT NOT NULL,
  line TEXT NOT NULL,
  UNIQUE (kind, participant_key, event_id)
);
CREATE TABLE IF NOT EXISTS solutions (
  n INTEGER PRIMARY KEY AUTOINCREMENT,
  participant_key TEXT NOT NULL,
  file_name TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS solutions_by_participant ON solutions (participant_key);
`;

export class SqliteStore {
  constructor(file) {
    this.file = file;
  }

  async init() {
    fs.mkdirSync(path.dirname(this.file), { recursive: true, mode: 0o700 });
    // Participants' answers: readable by the researcher's account only.
    fs.closeSync(fs.openSync(this.file, 'a', 0o600));
    const db = new Database(this.file);
    db.pragma('journal_mode = WAL');
    db.pragma('synchronous = FULL');
    db.pragma('busy_timeout = 5000');
    db.exec(SCHEMA);
    this.db = db;
    const q = (sql) => db.prepare(sql);
    this.q = {
      intake: q('SELECT record, token_hash FROM intake WHERE key = ?'),
      insertIntake: q('INSERT INTO intake (key, record, token_hash) VALUES (?, ?, ?)'),
      updateIntake: q('UPDATE intake SET record = ?, token_hash = ? WHERE key = ?'),
      session: q('SELECT record FROM sessions WHERE key = ?'),
      insertSession: q('INSERT INTO sessions (key, record) VALUES (?, ?)'),
      updateSession: q('UPDATE sessions SET record = ? WHERE key = ?'),
      stratum: q('SELECT state FROM randomization WHERE stratum = ?'),
      insertStratum: q('INSERT INTO randomization (stratum, state) VALUES (?, ?)'),
      updateStratum: q('UPDATE randomization SET state = ? WHERE stratum = ?'),
      insertEvent: q(
        'INSERT OR IGNORE INTO events (kind, participant_key, event_id, line) VALUES (?, ?, ?, ?)',
      ),
      solutionCount: q('SELECT COUNT(*) AS c FROM solutions WHERE participant_key = ?'),
      insertSolution: q('INSERT INTO solutions (participant_key, file_name, record) VALUES (?, ?, ?)'),
    };
  }

  async close() {
    this.db?.close();
    this.db = undefined;
  }

  read(key) {
    const i = this.q.intake.get(key);
    const s = this.q.session.get(key);
    return {
      intake: i ? { record: JSON.parse(i.record), tokenHash: i.token_hash } : null,
      session: s ? JSON.parse(s.record) : null,
    };
  }

  async loadParticipant(key) {
    return this.read(key);
  }

  async updateIntake(key, fn) {
    return this.db
      .transaction(() => {
        const current = this.read(key);
        const out = fn(current);
        if (out.intake) {
          const text = JSON.stringify(out.intake.record);
          if (current.intake) this.q.updateIntake.run(text, out.intake.tokenHash, key);
          else this.q.insertIntake.run(key, text, out.intake.tokenHash);
        }
        return out.result;
      })
      .immediate();
  }

  async updateSession(key, fn) {
    return this.db
      .transaction(() => {
        const current = this.read(key);
        current.solutionCount = this.q.solutionCount.get(key).c;
        const out = fn(current);
        if (out.session) this.q.updateSession.run(JSON.stringify(out.session), key);
        if (out.solution) {
          this.q.insertSolution.run(key, out.solution.fileName, JSON.stringify(out.solution.record));
        }
        return out.result;
      })
      .immediate();
  }

  async startSession(key, fn) {
    return this.db
      .transaction(() => {
        const out = fn(this.read(key));
        if (!out.assign) return out.result;
        const { stratum, makeBlock, make, take } = out.assign;
        const row = this.q.stratum.get(stratum);
        const taken = take(row ? JSON.parse(row.state) : null, makeBlock);
        const made = make(taken.condition);
        this.q.insertSession.run(key, JSON.stringify(made.session));
        if (row) this.q.updateStratum.run(JSON.stringify(taken.state), stratum);
        else this.q.insertStratum.run(stratum, JSON.stringify(taken.state));
        return made.result;
      })
      .immediate();
  }

  async appendEvents(kind, participantKey, entries) {
    if (entries.length === 0) return;
    this.db
      .transaction(() => {
        for (const e of entries) this.q.insertEvent.run(kind, participantKey, e.id, e.line);
      })
      .immediate();
  }

  async snapshot() {
    return this.db
      .transaction(() => {
        const all = (sql) => this.db.prepare(sql).all();
        return {
          intake: all('SELECT key, record FROM intake ORDER BY n').map((r) => [
            r.key,
            JSON.parse(r.record),
          ]),
          sessions: all('SELECT key, record FROM sessions ORDER BY n').map((r) => [
            r.key,
            JSON.parse(r.record),
          ]),
          randomization: all('SELECT stratum, state FROM randomization ORDER BY n').map((r) => [
            r.stratum,
            JSON.parse(r.state),
          ]),
          events: all("SELECT line FROM events WHERE kind = 'analytic' ORDER BY n").map(
            (r) => r.line,
          ),
          intakeEvents: all("SELECT line FROM events WHERE kind = 'intake' ORDER BY n").map(
            (r) => r.line,
          ),
          solutions: all('SELECT file_name, record FROM solutions ORDER BY n').map((r) => ({
            fileName: r.file_name,
            record: JSON.parse(r.record),
          })),
        };
      })
      .deferred();
  }

  // Administrator summary: sessions and intake records only.
  async records() {
    const all = (sql) => this.db.prepare(sql).all();
    return {
      intake: all('SELECT record FROM intake ORDER BY n').map((r) => JSON.parse(r.record)),
      sessions: all('SELECT record FROM sessions ORDER BY n').map((r) => JSON.parse(r.record)),
    };
  }
}
