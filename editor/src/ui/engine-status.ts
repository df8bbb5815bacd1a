// The status line that tells whether the engine answered.

export const ENGINE_FAILED_TEXT = 'Tavro Calculate engine/shared charts failed to load.';

export function showEngineReady(element: HTMLElement, version: string): void {
  element.textContent = `Engine ${version} ready`;
  element.dataset['state'] = 'ready';
}

export function showEngineFailed(element: HTMLElement): void {
  element.textContent = ENGINE_FAILED_TEXT;
  element.dataset['state'] = 'error';
}
