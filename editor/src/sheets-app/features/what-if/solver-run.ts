// Runs a solver call in the solver worker over a copy of the workbook document, so the page
// stays responsive and Stop ends the search at once; where no worker can start, on the page.
import type { SolveArgs, SolveFound } from '../../../engine/commands/analysis-commands';
import type { CommandAnswer } from '../../../engine/core-commands';
import type { DocumentSession } from '../../session/session';

export interface SolverRun {
  result: Promise<CommandAnswer<'solveCells'> | null>;
  // Ends the search; the result then resolves to null.
  stop(): void;
}

export function startSolver(win: Window, session: DocumentSession, args: SolveArgs): SolverRun {
  let worker: Worker | null = null;
  try {
    const Workers = (win as Window & { Worker?: typeof Worker }).Worker;
    worker = typeof Workers === 'function' ? new Workers(new URL('solver-worker.js', win.document.baseURI)) : null;
  } catch {
    worker = null;
  }
  if (!worker) {
    const answer = session.runner.run('solveCells', args);
    return { result: Promise.resolve(answer), stop: () => undefined };
  }
  const running = worker;
  let settle: (answer: CommandAnswer<'solveCells'> | null) => void = () => undefined;
  const result = new Promise<CommandAnswer<'solveCells'> | null>((resolve) => {
    settle = resolve;
  });
  const finish = (answer: CommandAnswer<'solveCells'> | null): void => {
    running.terminate();
    settle(answer);
  };
  running.addEventListener('message', (event: MessageEvent<{ type: 'done'; answer: string } | { type: 'error'; message: string }>) => {
    const reply = event.data;
    if (reply.type === 'done') finish(JSON.parse(reply.answer) as CommandAnswer<'solveCells'>);
    else finish({ ok: false, error: reply.message });
  });
  running.addEventListener('error', (event) => {
    event.preventDefault();
    // The worker could not run: the same call on the page still answers.
    running.terminate();
    settle(session.runner.run('solveCells', args));
  });
  running.postMessage({ documentText: session.model.serialize(), args });
  return { result, stop: () => finish(null) };
}

export type { SolveFound };
