// The editor's half of the close protocol. The host holds back a close while the workbook is
// dirty and raises tavro-dirty-close; this asks the question once and either lets the window
// close (finish_close) or saves first. The "asking" guard stays set until the save started by
// the answer has finished or failed, so repeated close requests meanwhile neither open a
// second question nor start a second save.
import type { HostCall } from './dirty-report';

export type CloseDecision = 'save' | 'discard' | 'cancel';
type SaveHandler = () => unknown;

export class CloseProtocol {
  readonly #call: HostCall;
  readonly #ask: () => Promise<CloseDecision | string>;
  #handler: SaveHandler | null = null;
  #asking = false;
  #saving = false;

  constructor(call: HostCall, ask: () => Promise<CloseDecision | string>) {
    this.#call = call;
    this.#ask = ask;
  }

  get asking(): boolean {
    return this.#asking;
  }

  onRequestSaveBeforeClose(handler: SaveHandler): void {
    this.#handler = handler;
  }

  // The listener of tavro-dirty-close.
  async requestClose(): Promise<void> {
    if (this.#asking) return;
    this.#asking = true;
    let waitForSave = false;
    try {
      const decision = await this.#ask();
      if (decision === 'discard') {
        await this.#finish();
      } else if (decision === 'save' && this.#handler) {
        waitForSave = true;
        this.#saving = true;
        this.#startSave(this.#handler);
      }
    } catch (error) {
      console.warn('[Tavro Calculate] the close question failed', error);
    } finally {
      if (!waitForSave) this.#asking = false;
    }
  }

  // Called by the editor once the save before closing has ended.
  completeCloseSave(success: boolean): void {
    this.#saving = false;
    this.#asking = false;
    if (success) void this.#finish();
  }

  #startSave(handler: SaveHandler): void {
    let result: unknown;
    try {
      result = handler();
    } catch (error) {
      console.warn('[Tavro Calculate] the save before closing failed', error);
      this.completeCloseSave(false);
      return;
    }
    // A handler that returns its save lets the guard follow that save even if it never calls
    // completeCloseSave; one that returns nothing must call it.
    if (result !== null && typeof result === 'object' && typeof (result as PromiseLike<unknown>).then === 'function') {
      Promise.resolve(result as PromiseLike<unknown>).then(
        () => {
          if (this.#saving) this.completeCloseSave(false);
        },
        () => {
          if (this.#saving) this.completeCloseSave(false);
        },
      );
    }
  }

  async #finish(): Promise<void> {
    try {
      await this.#call('finish_close');
    } catch (error) {
      console.warn('[Tavro Calculate] finish_close failed', error);
    }
  }
}
