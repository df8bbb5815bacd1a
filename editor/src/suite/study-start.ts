// The suite launcher opens the editor with ?studyStart=new|open: once the page has loaded,
// press the editor's New or Open command as soon as it exists and is enabled, then take the
// parameter off the address without reloading.
export function runStudyStart(win: Window, options: { delay?: number; interval?: number; tries?: number } = {}): Promise<boolean> {
  const params = new URLSearchParams(win.location.search);
  const wanted = params.get('studyStart');
  if (wanted !== 'new' && wanted !== 'open') return Promise.resolve(false);
  const strip = () => {
    const now = new URLSearchParams(win.location.search);
    now.delete('studyStart');
    const rest = now.toString();
    win.history.replaceState(win.history.state, '', `${win.location.pathname}${rest ? `?${rest}` : ''}${win.location.hash}`);
  };
  const { delay = 650, interval = 100, tries = 50 } = options;
  return new Promise((resolve) => {
    const begin = () =>
      win.setTimeout(() => {
        let attempt = 0;
        const tryPress = () => {
          attempt += 1;
          const button = win.document.querySelector<HTMLButtonElement>(`button[data-tavro-command="${wanted}"]`);
          if (button && !button.disabled) {
            strip();
            button.click();
            resolve(true);
          } else if (attempt >= tries) {
            strip();
            resolve(false);
          } else win.setTimeout(tryPress, interval);
        };
        tryPress();
      }, delay);
    if (win.document.readyState === 'complete') begin();
    else win.addEventListener('load', begin, { once: true });
  });
}
