// The engine module is built without C++ exceptions: an allocation it cannot get ends the module,
// and the call throws a WebAssembly RuntimeError (or an "Aborted(" error from its glue). The page
// answers with a message of its own instead of the module's text, and asks for a reload since
// the module can no longer be trusted.
import { registerTexts, t } from '../ui/texts';

registerTexts({
  en: { 'engine.outOfMemory': 'The workbook needs more memory than this page has. Reload the page to go on working.' },
  hr: { 'engine.outOfMemory': 'Radna knjiga treba više memorije nego što ova stranica ima. Ponovno učitajte stranicu da biste nastavili.' },
  sl: { 'engine.outOfMemory': 'Delovni zvezek potrebuje več pomnilnika, kot ga ima ta stran. Za nadaljevanje znova naložite stran.' },
});

export function isEngineAbort(error: unknown): boolean {
  if (typeof WebAssembly !== 'undefined' && error instanceof WebAssembly.RuntimeError) return true;
  return error instanceof Error && /^Aborted\(|out of memory|Cannot enlarge memory/i.test(error.message);
}

export function engineAbortText(): string {
  return t('engine.outOfMemory', 'The workbook needs more memory than this page has. Reload the page to go on working.');
}
