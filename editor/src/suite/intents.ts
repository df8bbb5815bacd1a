// Requests between suite windows ("open this file"): a queue in suite storage, a native channel
// when the platform has one, else the page's broadcast channel to other windows of this origin.
import { appById } from './catalog';
import { isRec, type Rec, type SuiteStorage } from './settings-store';

export const INTENT_SCHEMA = 'tavro-study-intent';
export const INTENT_CHANNEL = 'tavro-study-suite-intents-v1';
export const INTENT_QUEUE = 'study:intents:v1';
export const INTENT_EVENT = 'tavro:suite-intent';
const QUEUE_LIMIT = 100;

export interface Intent {
  schema: typeof INTENT_SCHEMA;
  version: 1;
  id: string;
  action: string;
  targetApp: string;
  sourceApp: string;
  payload: unknown;
  resource: unknown;
  createdAt: string;
}

function randomPart(): string {
  const bytes = new Uint8Array(7);
  globalThis.crypto.getRandomValues(bytes);
  return [...bytes].map((b) => (b % 36).toString(36)).join('');
}

export function createIntent(fields: Rec, sourceApp = ''): Intent {
  const action = typeof fields['action'] === 'string' ? fields['action'].trim() : '';
  if (!action) throw new Error('Suite intent action is required.');
  const target = appById(fields['targetApp']);
  if (!target) throw new Error('Suite intent target app is required or is not currently available.');
  return {
    schema: INTENT_SCHEMA,
    version: 1,
    id: typeof fields['id'] === 'string' && fields['id'] ? fields['id'] : `intent-${Date.now().toString(36)}-${randomPart()}`,
    action,
    targetApp: target.id,
    sourceApp: typeof fields['sourceApp'] === 'string' && fields['sourceApp'] ? fields['sourceApp'] : sourceApp,
    payload: fields['payload'] ?? null,
    resource: fields['resource'] ?? null,
    createdAt: typeof fields['createdAt'] === 'string' ? fields['createdAt'] : new Date().toISOString(),
  };
}

export function validIntent(value: unknown): value is Intent {
  return (
    isRec(value) &&
    value['schema'] === INTENT_SCHEMA &&
    value['version'] === 1 &&
    typeof value['id'] === 'string' &&
    typeof value['action'] === 'string' &&
    value['action'] !== '' &&
    appById(value['targetApp']) !== null
  );
}

export interface NativeIntents {
  send(intent: Intent): Promise<{ delivered?: boolean; launched?: boolean } | unknown>;
  on(listener: (intent: unknown) => void): unknown;
}

export interface IntentOptions {
  appId: string;
  storage: SuiteStorage | null;
  native?: NativeIntents | null;
  channel?: BroadcastChannel | null;
  dispatch?: (intent: Intent) => void;
  // Cross-window exclusion, so that one window takes a request from the queue.
  locks?: { request(name: string, callback: () => Promise<unknown>): Promise<unknown> } | null;
}

export function createIntents(options: IntentOptions) {
  const listeners = new Set<(intent: Intent) => void>();
  let queue: Promise<unknown> = Promise.resolve();

  const readQueue = async (): Promise<Intent[]> => {
    try {
      const stored = await options.storage?.get(INTENT_QUEUE);
      return Array.isArray(stored) ? stored.filter(validIntent) : [];
    } catch {
      return [];
    }
  };
  // Queue edits are serialised like settings writes.
  const editQueue = (edit: (items: Intent[]) => Intent[]): Promise<Intent[]> => {
    const job = async (): Promise<Intent[]> => {
      const items = edit(await readQueue()).slice(-QUEUE_LIMIT);
      try {
        await options.storage?.set(INTENT_QUEUE, items);
      } catch {
        // Unavailable storage: the broadcast still carries the request.
      }
      return items;
    };
    const run = queue.then(() => (options.locks ? (options.locks.request('tavro-study-suite-intents', job) as Promise<Intent[]>) : job()));
    queue = run.catch(() => undefined);
    return run;
  };

  const deliver = (intent: Intent): void => {
    for (const listener of [...listeners]) {
      try {
        listener(intent);
      } catch {
        // Listener errors are ignored.
      }
    }
    options.dispatch?.(intent);
  };

  const receive = async (value: unknown): Promise<void> => {
    if (!validIntent(value) || value.targetApp !== options.appId) return;
    let found = false;
    await editQueue((items) => items.filter((item) => (item.id === value.id ? ((found = true), false) : true)));
    // Another window of this application may have taken it from the queue first.
    if (!found && options.storage) return;
    deliver(value);
  };

  const onMessage = (event: MessageEvent): void => void receive(event.data);
  options.channel?.addEventListener('message', onMessage);
  options.native?.on((intent) => void receive(intent));

  return {
    create: (fields: Rec) => createIntent(fields, options.appId),
    validate: validIntent,
    async send(fields: unknown): Promise<{ delivered: boolean; queued: boolean; intent: Intent }> {
      const intent = validIntent(fields) ? fields : createIntent(isRec(fields) ? fields : {}, options.appId);
      if (intent.targetApp === options.appId && (!isRec(fields) || fields['broadcast'] !== true)) {
        deliver(intent);
        return { delivered: true, queued: false, intent };
      }
      await editQueue((items) => [...items, intent]);
      if (options.native) {
        try {
          const answer = (await options.native.send(intent)) as { delivered?: boolean; launched?: boolean } | null;
          if (answer?.delivered) {
            await editQueue((items) => items.filter((item) => item.id !== intent.id));
            return { delivered: true, queued: false, intent };
          }
          if (answer?.launched) return { delivered: false, queued: true, intent };
        } catch {
          // Falls back to the broadcast channel and the queue.
        }
      }
      try {
        options.channel?.postMessage(intent);
      } catch {
        // The queue keeps it.
      }
      return { delivered: false, queued: true, intent };
    },
    async consumePending(): Promise<Intent[]> {
      const mine: Intent[] = [];
      await editQueue((items) => items.filter((item) => (item.targetApp === options.appId ? (mine.push(item), false) : true)));
      for (const intent of mine) deliver(intent);
      return mine;
    },
    on(listener: (intent: Intent) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose(): void {
      options.channel?.removeEventListener('message', onMessage);
      options.channel?.close();
      listeners.clear();
    },
  };
}

export type IntentService = ReturnType<typeof createIntents>;
