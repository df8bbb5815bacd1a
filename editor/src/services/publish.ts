// Components hand their services to each other as frozen globals named Tavro…; a service is
// published once and can be neither replaced nor changed afterwards.

const SERVICE_NAME = /^Tavro[A-Z][A-Za-z0-9]*$/;

export type Frozen<T> = T extends (...args: never[]) => unknown
  ? T
  : T extends object
    ? { readonly [K in keyof T]: Frozen<T[K]> }
    : T;

function isPlainData(value: unknown): value is object {
  if (typeof value !== 'object' || value === null) return false;
  if (Array.isArray(value)) return true;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

// Freezes the service and the plain records and lists it holds. Class instances and functions
// are left as they are: they may own state that must stay mutable (an engine module's memory).
export function freezeService<T extends object>(service: T): Frozen<T> {
  const visit = (value: object): void => {
    if (Object.isFrozen(value)) return;
    Object.freeze(value);
    for (const key of Reflect.ownKeys(value)) {
      const child: unknown = Reflect.get(value, key);
      if (isPlainData(child)) visit(child);
    }
  };
  visit(service);
  return service as Frozen<T>;
}

export function publishService<T extends object>(name: string, service: T, scope: object = globalThis): Frozen<T> {
  if (!SERVICE_NAME.test(name)) {
    throw new TypeError(`service name "${name}" must start with Tavro and a capital letter`);
  }
  if (Object.prototype.hasOwnProperty.call(scope, name)) {
    throw new Error(`service ${name} is already published`);
  }
  const frozen = freezeService(service);
  Object.defineProperty(scope, name, {
    value: frozen,
    enumerable: true,
    writable: false,
    configurable: false,
  });
  return frozen;
}
