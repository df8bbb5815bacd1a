// Every tool family of the editor, in the order their ribbon groups appear.
import { auditingFeature } from './auditing/index';
import { autosumFeature } from './autosum/index';
import type { Feature } from './feature';
import { findFeature } from './find/index';
import { formattingFeature } from './formatting/index';
import { languageFeature } from './language/index';
import { namesFeature } from './names/index';
import { objectsFeature } from './objects/index';
import { protectionFeature } from './protection/index';
import { reviewFeature } from './review/index';
import { scenariosFeature } from './scenarios/index';
import { statusBarFeature } from './status-bar/index';
import { viewFeature } from './view/index';
import { whatIfFeature } from './what-if/index';

export const FEATURES: readonly Feature[] = [
  statusBarFeature,
  formattingFeature,
  autosumFeature,
  findFeature,
  namesFeature,
  auditingFeature,
  whatIfFeature,
  scenariosFeature,
  objectsFeature,
  reviewFeature,
  protectionFeature,
  viewFeature,
  // Last: it applies the chosen language to everything the others built.
  languageFeature,
];
