// A scripted host for adapter tests: records every command and answers from a table.
export interface Call {
  command: string;
  args: Record<string, unknown>;
}

export function fakeHost(answers: Record<string, unknown | ((args: Record<string, unknown>) => unknown)> = {}) {
  const calls: Call[] = [];
  const call = async (command: string, args: Record<string, unknown> = {}) => {
    calls.push({ command, args });
    const answer = answers[command];
    const value = typeof answer === 'function' ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
    if (value instanceof Error) throw value;
    return value ?? null;
  };
  return { calls, call, named: (command: string) => calls.filter((c) => c.command === command) };
}

export function deferred<T>(): { promise: Promise<T>; resolve(value: T): void; reject(error: unknown): void } {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
