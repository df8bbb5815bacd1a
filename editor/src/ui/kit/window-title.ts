// The window title text and the about window's fixed frame.

export interface WindowTitleState {
  title?: string;
  appName?: string;
  dirty?: boolean;
  recovered?: boolean;
  readOnly?: boolean;
  saving?: boolean;
  labels?: { untitled?: string; saving?: string; recovered?: string; readOnly?: string };
}

export function documentWindowTitle(state: WindowTitleState = {}): string {
  const labels = state.labels ?? {};
  const title = String(state.title ?? '').trim() || (labels.untitled ?? 'Untitled');
  let text = title;
  if (state.appName) text += ` — ${state.appName}`;
  if (state.saving) text += ` — ${labels.saving ?? 'Saving…'}`;
  if (state.recovered) text += ` — ${labels.recovered ?? 'Recovered'}`;
  if (state.readOnly) text += ` — ${labels.readOnly ?? 'Read-only'}`;
  return state.dirty ? `• ${text}` : text;
}

export interface AboutWindowOptions {
  width: 480;
  height: 520;
  resizable: false;
  maximizable: false;
  fullscreen: false;
  [key: string]: unknown;
}

// Callers may add a title or a parent; the frame itself does not change.
export function aboutWindowOptions(overrides: Readonly<Record<string, unknown>> = {}): AboutWindowOptions {
  return { ...overrides, width: 480, height: 520, resizable: false, maximizable: false, fullscreen: false };
}
