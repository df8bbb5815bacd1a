// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';
import { auditingFeature } from './auditing/index';
import { autosumFeature } from './autosum/index';
import { chartsFeature } from './charts/charts-feature';
import { clipboardFeature } from './clipboard/index';
import { commentsFeature } from './comments/index';
import { conditionalFormatsFeature } from './conditional-formats';
import { dataToolsFeature } from './data-tools/index';
import { evidenceFeature } from './evidence/index';
import { findFeature } from './find/index';
import { formattingFeature } from './formatting/index';
import { languageFeature } from './language/index';
import { linesFeature } from './lines/index';
import { namesFeature } from './names/index';
import { objectsFeature } from './objects/index';
import { protectionFeature } from './protection/index';
import { recentFilesFeature } from './recent-files/index';
import { reviewFeature } from './review/index';
import { scenariosFeature } from './scenarios/index';
import { settingsFeature } from './settings/index';
import { sheetsFeature } from './sheets/index';
import { sortFilterFeature } from './sort-filter/index';
import { statusBarFeature } from './status-bar/index';
import { tablesFeature } from './tables/index';
import { validationFeature } from './validation';
import { viewFeature } from './view/index';
import { whatIfFeature } from './what-if/index';
import { printFeature } from './print/index';
import { exportPicturesFeature } from './export-pictures/index';
import { helpFeature } from './help/index';
import { activityAuthorFeature } from './activity-author/index';
import { pivotsFeature } from './pivots/index';

export const FEATURES: readonly Feature[] = [
  clipboardFeature,
  formattingFeature,
  autosumFeature,
  findFeature,
  statusBarFeature,
  namesFeature,
  auditingFeature,
  whatIfFeature,
  scenariosFeature,
  objectsFeature,
  chartsFeature,
  conditionalFormatsFeature,
  validationFeature,
  reviewFeature,
  protectionFeature,
  recentFilesFeature,
  viewFeature,
  languageFeature,
  sheetsFeature,
  linesFeature,
  sortFilterFeature,
  dataToolsFeature,
  tablesFeature,
  commentsFeature,
  evidenceFeature,
  settingsFeature,
  printFeature,
  exportPicturesFeature,
  helpFeature,
  activityAuthorFeature,
  pivotsFeature,
];
