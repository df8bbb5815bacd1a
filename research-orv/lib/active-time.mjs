// Active time: focused and visible time up to the idle threshold after the latest interaction.
// Heartbeats are not interactions, so an idle but open window stops counting.
const MIRRORED_INTERACTIONS = new Set([
  'activity_workbook_action',
  'activity_selection_changed',
  'activity_instructor_message_opened',
  ...['audio', 'video'].flatMap((m) => ['started', 'progress', 'completed'].map((s) => `activity_instructor_${m}_${s}`)),
]);
const INTERACTION_PREFIXES = ['practice_activity_', 'sims_submitted', 'final_test_', 'post_check_submitted', 'paste_detected'];

export const ACTIVE_TIME_RULE =
  'Sum focused+visible time until idleThreshold after the most recent interaction; heartbeats do not reset inactivity.';

export function isInteraction(type) {
  const t = String(type || '');
  return MIRRORED_INTERACTIONS.has(t) || INTERACTION_PREFIXES.some((p) => t.startsWith(p));
}

// The moment an event happened: the client's clock (server times are the arrival of a batch).
export function eventTime(e) {
  for (const v of [e.clientTimestamp, e.serverTimestamp]) {
    const t = Date.parse(v);
    if (Number.isFinite(t)) return t;
  }
  return NaN;
}

export function activeTimeSeconds(events, idleThresholdSeconds) {
  const threshold = Math.max(1, Number(idleThresholdSeconds) || 90) * 1000;
  let focused = true;
  let visible = true;
  let lastInteraction = null;
  let previous = null;
  let total = 0;
  for (const e of events) {
    const t = eventTime(e);
    if (!Number.isFinite(t)) continue;
    if (previous !== null && focused && visible && lastInteraction !== null) {
      total += Math.max(0, Math.min(t, lastInteraction + threshold) - previous);
    }
    previous = t;
    if (e.type === 'window_blur') focused = false;
    else if (e.type === 'window_focus') focused = true;
    else if (e.type === 'visibility_hidden') visible = false;
    else if (e.type === 'visibility_visible') visible = true;
    if (isInteraction(e.type)) lastInteraction = t;
  }
  return Math.round(total) / 1000;
}
