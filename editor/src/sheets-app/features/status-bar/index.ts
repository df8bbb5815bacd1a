// The status bar's selection part: the labels of the selected ranges, the count, sum and average
// of their values and the ready state. The figures come from one core call per selection change
// or change of the workbook, coalesced to one per animation frame; never per painted frame.
import { t } from '../../../ui/texts';
import '../../view/assist-texts';
import type { Feature, SheetsApp } from '../feature';
import { cellRef, colLetters } from '../../view/formula-refs';
import { rangeLabel, selectedRanges } from '../../view/selection';
import { statusFigures } from './status-figures';

function install(app: SheetsApp): void {
  const { doc, session } = app;
  const bar = doc.querySelector('.status-bar');
  if (!bar) return;
  const group = doc.createElement('div');
  group.className = 'selection-status';
  const ranges = doc.createElement('span');
  ranges.className = 'status-ranges';
  const figures = doc.createElement('span');
  figures.className = 'status-figures';
  figures.setAttribute('aria-live', 'polite');
  const ready = doc.createElement('span');
  ready.className = 'status-ready';
  group.append(ranges, figures, ready);
  bar.insertBefore(group, bar.querySelector('.zoom-controls'));

  let pending = 0;
  const update = (): void => {
    pending = 0;
    const selection = session.selection;
    const list = selectedRanges(selection);
    ranges.textContent = list.map((range) => rangeLabel(range, cellRef, colLetters)).join(', ');
    const answer = session.runner.run('selectionStats', { sheet: selection.sheetId, ranges: list });
    figures.textContent = statusFigures(answer.ok ? answer.result : null, {
      count: t('status.count', 'Count: '),
      sum: t('status.sum', 'Sum: '),
      average: t('status.average', 'Average: '),
    });
    const sheet = session.model.sheetById(selection.sheetId);
    ready.textContent = sheet?.['protected'] === true ? t('status.protected', 'Protected') : t('status.ready', 'Ready');
  };
  const schedule = (): void => {
    if (pending) return;
    pending = app.win.requestAnimationFrame(update);
  };
  session.events.on('selection', schedule);
  session.events.on('changed', schedule);
  session.events.on('loaded', schedule);
  update();
}

export const statusBarFeature: Feature = { id: 'status-bar', install };
