// The desktop host injects a script message handler named "tavro"; in a plain browser it is absent
// and the editor must work without it.

export interface HostMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface WebkitScope {
  webkit?: { messageHandlers?: { tavro?: HostMessageHandler } };
}

export function detectHost(scope: object): HostMessageHandler | null {
  const handler = (scope as WebkitScope).webkit?.messageHandlers?.tavro;
  return handler !== undefined && typeof handler.postMessage === 'function' ? handler : null;
}
