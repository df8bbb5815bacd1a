// A small typed event source: the session tells the page parts what happened.
export class Emitter<Events extends Record<string, unknown>> {
  readonly #listeners = new Map<keyof Events, Set<(detail: never) => void>>();

  on<K extends keyof Events>(name: K, listener: (detail: Events[K]) => void): () => void {
    let set = this.#listeners.get(name);
    if (!set) this.#listeners.set(name, (set = new Set()));
    set.add(listener as (detail: never) => void);
    return () => set.delete(listener as (detail: never) => void);
  }

  emit<K extends keyof Events>(name: K, detail: Events[K]): void {
    for (const listener of [...(this.#listeners.get(name) ?? [])]) {
      // One listener's failure must not keep the others from hearing about the change.
      try {
        (listener as (detail: Events[K]) => void)(detail);
      } catch (error) {
        console.error('[Tavro Calculate] listener failed', error);
      }
    }
  }
}
