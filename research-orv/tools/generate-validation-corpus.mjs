// Regenerates the reference corpus; stops at the first case the grader scores otherwise.
//   node research-orv/tools/generate-validation-corpus.mjs [output folder, default validation/reference-corpus]
import { runGraderTool } from './grader-tools.mjs';

process.exitCode = await runGraderTool('generate-validation-corpus', process.argv.slice(2));
