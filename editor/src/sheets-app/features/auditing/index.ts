// Formula auditing on the Formulas tab: arrows to precedents and dependents, step-by-step
// evaluation and the watch window.
import type { Feature, SheetsApp } from '../feature';
import { ArrowLayer } from './arrows';
import './auditing-texts';
import { openEvaluateDialog } from './evaluate-dialog';
import { tracePrecedents, traceDependents, type TraceOutcome } from './trace';
import { WatchWindow } from './watch-window';

let arrows: ArrowLayer | null = null;
let watch: WatchWindow | null = null;

function report(app: SheetsApp, outcome: TraceOutcome): void {
  app.toast(outcome.message, outcome.ok ? 'info' : 'error');
  if (outcome.ok && outcome.warning) app.toast(outcome.warning, 'info');
}

export const auditingFeature: Feature = {
  id: 'auditing',
  actions: [
    { id: 'trace-precedents', tab: 'formulas', group: 'auditing', textKey: 'audit.tracePrecedents', fallback: 'Trace Precedents', icon: 'arrow-right-left', run: (app) => report(app, tracePrecedents(app, arrows)) },
    { id: 'trace-dependents', tab: 'formulas', group: 'auditing', textKey: 'audit.traceDependents', fallback: 'Trace Dependents', icon: 'arrow-left-right', run: (app) => report(app, traceDependents(app, arrows)) },
    { id: 'remove-arrows', tab: 'formulas', group: 'auditing', textKey: 'audit.removeArrows', fallback: 'Remove Arrows', icon: 'x', run: () => arrows?.show(null) },
    {
      id: 'evaluate-formula',
      tab: 'formulas',
      group: 'auditing',
      textKey: 'audit.evaluate',
      fallback: 'Evaluate Formula',
      icon: 'sigma',
      run: (app) => {
        const refusal = openEvaluateDialog(app);
        if (refusal) app.toast(refusal, 'error');
      },
    },
    { id: 'watch-window', tab: 'formulas', group: 'auditing', textKey: 'audit.watch', fallback: 'Watch Window', icon: 'search', run: () => watch?.open() },
  ],
  install(app) {
    if (app.grid) arrows = new ArrowLayer(app.doc, app.grid);
    watch = new WatchWindow(app);
    // Every recorded change clears the arrows; switching sheets only hides them.
    app.session.events.on('changed', () => arrows?.show(null));
    app.session.events.on('loaded', () => arrows?.show(null));
    app.session.events.on('selection', () => arrows?.schedule());
  },
};
