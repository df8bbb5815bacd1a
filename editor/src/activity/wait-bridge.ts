// Activities reach the workbook only through the editor's bridge; it may be published a little
// after they start, announced by "tavro:activity-bridge-ready".
const BRIDGE_READY = 'tavro:activity-bridge-ready';

export function waitForActivityBridge<T>(win: Window, ms: number, failure: () => Error): Promise<T> {
  const now = Reflect.get(win, 'TavroCalculateActivityBridge') as T | undefined;
  if (now) return Promise.resolve(now);
  return new Promise((resolve, reject) => {
    const done = () => {
      win.clearTimeout(timer);
      win.removeEventListener(BRIDGE_READY, done);
      const bridge = Reflect.get(win, 'TavroCalculateActivityBridge') as T | undefined;
      if (bridge) resolve(bridge);
      else reject(failure());
    };
    const timer = win.setTimeout(done, ms);
    win.addEventListener(BRIDGE_READY, done);
  });
}
