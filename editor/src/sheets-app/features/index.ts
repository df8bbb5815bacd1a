// Every tool family of the editor, in the order their ribbon groups appear.
import { clipboardFeature } from './clipboard/index';
import type { Feature } from './feature';
import { auditingFeature } from './auditing/index';
import { objectsFeature } from './objects/index';
import { scenariosFeature } from './scenarios/index';
import { statusBarFeature } from './status-bar/index';
import { whatIfFeature } from './what-if/index';

export const FEATURES: readonly Feature[] = [
  clipboardFeature,
  statusBarFeature,
  auditingFeature,
  whatIfFeature,
  scenariosFeature,
  objectsFeature,
];
