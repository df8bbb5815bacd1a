// The status line that tells whether the engine answered.
import { tf } from './texts';

export const ENGINE_FAILED_TEXT = 'Tavro Calculate engine/shared charts failed to load.';

export function showEngineReady(element: HTMLElement, version: string): void {
  // The version stays on the element, so that a change of language can write the line again.
  element.dataset['engineVersion'] = version;
  element.textContent = tf('engine.ready', { version }, 'Engine {version} ready');
  element.dataset['state'] = 'ready';
}

export function showEngineFailed(element: HTMLElement): void {
  element.textContent = ENGINE_FAILED_TEXT;
  element.dataset['state'] = 'error';
}
