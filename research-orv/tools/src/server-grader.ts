// The grader as the study server runs it: the final test graded again from the stored workbook,
// with formula results computed by the WebAssembly core, so the recorded score never rests on
// the participant's browser alone. Bundled into the site by the editor build.
import { createActivityValidation } from '../../../editor/src/activity/validation';
import { createOfflineBridge } from '../../../editor/src/research/grader/offline-bridge';
import { createResearchGrader } from '../../../editor/src/research/grader/grader';
import type { Rec } from '../../../editor/src/research/grader/types';
import { loadNodeEngine } from './node-engine';

export interface ServerGrade {
  score: number;
  earned: number;
  total: number;
  graderVersion: string;
  criteria: { criterionId: string; earned: number; level: string; pathwayId: string }[];
}

export async function createServerGrader(siteDir: string): Promise<(finalTest: Rec, workbook: Rec) => ServerGrade> {
  const compute = await loadNodeEngine(siteDir);
  const grader = createResearchGrader(createActivityValidation());
  return (finalTest, workbook) => {
    const computed = compute(workbook);
    try {
      const g = grader.grade(finalTest, createOfflineBridge(workbook, computed.values));
      return {
        score: g.score,
        earned: g.earned,
        total: g.total,
        graderVersion: g.graderVersion,
        criteria: g.criteria.map((c) => ({ criterionId: c.criterionId, earned: c.earned, level: c.level, pathwayId: c.pathwayId })),
      };
    } finally {
      computed.dispose();
    }
  };
}
