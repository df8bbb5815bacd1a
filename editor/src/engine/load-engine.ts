// Starts the WebAssembly engine module. The module's script defines a global factory
// (emscripten MODULARIZE); the factory's promise resolves to the module instance.

export interface EngineModule {
  engineVersion(): string;
}

export interface EngineModuleArgs {
  locateFile?: (path: string, scriptDirectory: string) => string;
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export type EngineFactory = (args: EngineModuleArgs) => Promise<EngineModule>;

export const ENGINE_FACTORY_NAME = 'createTavroEngine';

export class EngineLoadError extends Error {
  override readonly name = 'EngineLoadError';
}

export function findEngineFactory(scope: object): EngineFactory {
  const factory: unknown = Reflect.get(scope, ENGINE_FACTORY_NAME);
  if (typeof factory !== 'function') {
    throw new EngineLoadError(`${ENGINE_FACTORY_NAME} is not defined; the engine script did not load`);
  }
  return factory as EngineFactory;
}

// engineBase is the folder that holds tavro-engine.wasm; the module asks for its files by bare name.
export async function loadEngine(
  factory: EngineFactory,
  engineBase: URL,
  extra: Omit<EngineModuleArgs, 'locateFile'> = {},
): Promise<EngineModule> {
  const module: unknown = await factory({
    ...extra,
    locateFile: (path) => new URL(path, engineBase).href,
  });
  if (typeof module !== 'object' || module === null || typeof Reflect.get(module, 'engineVersion') !== 'function') {
    throw new EngineLoadError('the engine module has no engineVersion entry point');
  }
  return module as EngineModule;
}
