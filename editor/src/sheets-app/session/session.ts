// The document session: the one current workbook, its calculation engine and its history.
// Every change is a command: dispatch checks it, takes a core snapshot, runs the family's named
// core operations, takes the change set, pushes one history entry and emits "changed".
// Selection and scrolling are view state and never enter the history.
import type { CalculationEngine } from '../../engine/calculation-engine';
import { CoreCommandRunner, type ChangeSet, type CoreCommandModule } from '../../engine/core-commands';
import type { RangeRecord, WorkbookModel, WorkbookSnapshot } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import { disposeEntry, type HistoryEntry } from '../history/entry';
import { History } from '../history/history';
import { cellSelection, copySelection, type Selection } from '../view/selection';
import type { SheetsCommand } from './command-types';
import { Emitter } from './events';
import type { CommandContext, CommandHandler, RunResult } from './handler';
import { HANDLERS } from './handlers';
import { rangeArea } from './limits';
import { sheetRefusal, structureRefusal } from './protection';

export type DispatchResult = { ok: true; entry: HistoryEntry | null } | { ok: false; reason: string };

export interface SessionEvents extends Record<string, unknown> {
  // The model changed: a command, an undo or a redo.
  changed: { changes: ChangeSet | null; entry: HistoryEntry; direction: 'do' | 'undo' | 'redo' };
  // A history entry was pushed (the activity bridge listens).
  pushed: HistoryEntry;
  // A whole new workbook became current.
  loaded: { path: string };
  // Counters of the dirty state moved.
  dirty: boolean;
  selection: Selection;
}

export interface SessionParts {
  module: CoreCommandModule;
  createModel(data?: unknown): WorkbookModel;
  createEngine(model: WorkbookModel): CalculationEngine;
}

// Cell ranges up to this size are compared before and after an edit, so that typing the same
// value again leaves no entry; larger ones are taken as changed.
const COMPARED_CELLS = 10000;

export class DocumentSession {
  readonly events = new Emitter<SessionEvents>();
  readonly history = new History();
  readonly #parts: SessionParts;
  #model: WorkbookModel;
  #runner: CoreCommandRunner;
  readonly #engine: CalculationEngine;
  #selection: Selection;
  #revision = 0;
  filePath = '';
  // Turns a command into the one that runs, e.g. a cell edit into the same edit on every sheet of
  // a sheet group. Set by the sheet tabs; absent, commands run as given.
  widen: ((command: SheetsCommand) => SheetsCommand) | null = null;

  constructor(parts: SessionParts) {
    this.#parts = parts;
    this.#model = parts.createModel();
    this.#engine = parts.createEngine(this.#model);
    this.#runner = new CoreCommandRunner(parts.module, this.#model, this.#engine);
    this.#selection = cellSelection(this.#model.activeSheetId);
    this.#revision = this.#currentRevision();
  }

  get model(): WorkbookModel {
    return this.#model;
  }
  get calcEngine(): CalculationEngine {
    return this.#engine;
  }
  get runner(): CoreCommandRunner {
    return this.#runner;
  }
  get selection(): Selection {
    return copySelection(this.#selection);
  }
  get revision(): number {
    return this.#revision;
  }

  isDirty(): boolean {
    return this.history.isDirty();
  }

  select(selection: Selection): void {
    if (!this.#model.sheetById(selection.sheetId)) return;
    if (this.#model.activeSheetId !== selection.sheetId) this.#model.activateSheet(selection.sheetId);
    this.#selection = copySelection(selection);
    this.events.emit('selection', this.selection);
  }

  dispatch(given: SheetsCommand): DispatchResult {
    const command = this.widen?.(given) ?? given;
    const handler = HANDLERS[command.type] as CommandHandler<SheetsCommand> | undefined;
    if (!handler) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    const context: CommandContext = { model: this.#model, runner: this.#runner, selection: this.selection };
    const refusal = this.#check(handler, context, command);
    if (refusal) return { ok: false, reason: refusal };

    const target = handler.target?.(command) ?? null;
    const cellsBefore = target && rangeArea(target.range) <= COMPARED_CELLS ? this.#cellsOf(target) : null;
    const before = this.#model.snapshot();
    const revisionBefore = this.#revision;
    const selectionBefore = this.selection;
    let result: RunResult;
    try {
      result = handler.run(context, command);
    } catch (error) {
      result = { ok: false, reason: error instanceof Error && error.message ? error.message : t('command.failed') };
    }
    if (!result.ok) {
      // A failed or refused command leaves the workbook exactly as it was.
      this.#rollBack(before);
      return result;
    }
    if (target && cellsBefore !== null && cellsBefore === this.#cellsOf(target)) {
      // Nothing changed: put back the modified time too, so the change leaves no trace.
      this.#rollBack(before);
      return { ok: true, entry: null };
    }
    const changes = this.#changesSince(revisionBefore);
    if (result.selection) this.#selection = copySelection(result.selection);
    this.#followActiveSheet();
    const entry: HistoryEntry = {
      kind: handler.kind,
      label: handler.label(command),
      time: Date.now(),
      before,
      after: this.#model.snapshot(),
      selectionBefore,
      selectionAfter: this.selection,
      changes,
    };
    this.#forget(result.range ?? null);
    this.history.push(entry);
    this.events.emit('changed', { changes, entry, direction: 'do' });
    this.events.emit('pushed', entry);
    this.events.emit('dirty', this.isDirty());
    return { ok: true, entry };
  }

  undo(): HistoryEntry | null {
    const entry = this.history.undo();
    if (!entry) return null;
    this.#apply(entry.before, entry.selectionBefore);
    this.events.emit('changed', { changes: this.#changesSince(this.#revision), entry, direction: 'undo' });
    this.events.emit('dirty', this.isDirty());
    return entry;
  }

  redo(): HistoryEntry | null {
    const entry = this.history.redo();
    if (!entry) return null;
    this.#apply(entry.after, entry.selectionAfter);
    this.events.emit('changed', { changes: this.#changesSince(this.#revision), entry, direction: 'redo' });
    this.events.emit('dirty', this.isDirty());
    return entry;
  }

  markSaved(): void {
    this.history.markSaved();
    this.events.emit('dirty', this.isDirty());
  }

  resetHistory(saved: boolean): void {
    this.history.reset(saved);
    this.events.emit('dirty', this.isDirty());
  }

  // Makes a new model current; the old one and its history are dropped. Throws when the data is
  // not a workbook, leaving the current one in place.
  load(data: unknown, path: string): void {
    const next = this.#parts.createModel(data);
    const old = this.#model;
    this.history.reset(true);
    this.#engine.setWorkbook(next);
    this.#model = next;
    this.#runner = new CoreCommandRunner(this.#parts.module, next, this.#engine);
    old.dispose();
    this.#selection = cellSelection(next.activeSheetId);
    this.#revision = this.#currentRevision();
    this.filePath = path;
    this.events.emit('loaded', { path });
    this.events.emit('dirty', this.isDirty());
  }

  dispose(): void {
    for (const entry of [...this.history.undoEntries, ...this.history.redoEntries]) disposeEntry(entry);
    this.#engine.dispose();
    this.#model.dispose();
  }

  #check(handler: CommandHandler<SheetsCommand>, context: CommandContext, command: SheetsCommand): string | null {
    if (handler.structure) {
      const refusal = structureRefusal(this.#model);
      if (refusal) return refusal;
    }
    const guard = handler.protectedBy?.(command);
    if (guard) {
      if (!this.#model.sheetById(guard.sheetId)) return t('command.failed', 'The change could not be made.');
      const refusal = sheetRefusal(this.#model, guard.sheetId, guard.action);
      if (refusal) return refusal;
    }
    return handler.check?.(context, command) ?? null;
  }

  #rollBack(before: WorkbookSnapshot): void {
    this.#model.restore(before);
    before.dispose();
    this.#engine.invalidateAll();
    this.#revision = this.#currentRevision();
  }

  // Restoring a snapshot gives back the exact normalised state the model held; the engine
  // forgets everything, and the view follows the restored active sheet.
  #apply(snapshot: WorkbookSnapshot, selection: Selection): void {
    this.#model.restore(snapshot);
    this.#engine.invalidateAll();
    this.#selection = copySelection(selection);
    this.#followActiveSheet();
  }

  #followActiveSheet(): void {
    const active = this.#model.activeSheetId;
    if (!this.#model.sheetById(this.#selection.sheetId)) this.#selection = cellSelection(active);
    else if (this.#selection.sheetId !== active) this.#model.activateSheet(this.#selection.sheetId);
  }

  #cellsOf({ sheetId, range }: { sheetId: string; range: RangeRecord }): string {
    const cells: unknown[] = [];
    for (let row = range.minRow; row <= range.maxRow; row++) {
      for (let col = range.minCol; col <= range.maxCol; col++) cells.push(this.#model.getCell(sheetId, row, col));
    }
    return JSON.stringify(cells);
  }

  // Until every model operation records its changes and the engine follows revisions by itself,
  // the session tells the engine what to forget.
  #forget(range: { sheetId: string; range: RangeRecord } | null): void {
    if (range) this.#engine.invalidateRange(range.sheetId, range.range, { formulaChanged: true });
    else this.#engine.invalidateAll();
  }

  #changesSince(revision: number): ChangeSet | null {
    const answer = this.#runner.run('changesSince', { since: revision });
    this.#revision = answer.revision ?? this.#revision;
    return answer.ok ? answer.result : null;
  }

  #currentRevision(): number {
    const answer = this.#runner.run('changesSince', { since: 0 });
    return answer.revision ?? 0;
  }
}
