// View commands: frozen panes, grid lines, page switches and zoom.
import type { Feature } from '../feature';
import { VIEW_ACTIONS } from './view-actions';

export const viewFeature: Feature = { id: 'view', actions: VIEW_ACTIONS };
