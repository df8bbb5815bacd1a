// The package experts use to judge whether the final test covers its domain: the blueprint as a
// table and as JSON, the test template, blank rating forms for two experts, and a Croatian
// instruction and overview.
import fs from 'node:fs';
import path from 'node:path';
import { writeFileAtomic, writeJsonAtomic } from './atomic-file.mjs';
import { csvLine } from './csv.mjs';

export const EXPERTS = ['expert_a', 'expert_b'];

function pathways(criterion) {
  const src = criterion.fullCredit ?? criterion.condition;
  if (Array.isArray(src)) {
    return src.filter(Boolean).map((p, i) => (p && typeof p === 'object' && p.id ? p.id : `path-${i + 1}`));
  }
  return src ? ['path-1'] : [];
}

function partials(criterion) {
  return (Array.isArray(criterion.partialCredit) ? criterion.partialCredit : []).map(
    (p) => `${p.id ?? 'partial'}:${p.points ?? 0}`,
  );
}

const escapeHtml = (s) =>
  String(s ?? '').replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

export function blueprintRows(blueprint, finalTest) {
  const outcomes = new Map((blueprint.targetOutcomes || []).map((o) => [o.id, o]));
  const tasks = finalTest.tasks || [];
  return (finalTest.criteria || []).map((c, i) => {
    const outcomeId = blueprint.criterionOutcomeMap?.[c.id] ?? '';
    return {
      criterion_id: c.id,
      outcome_id: outcomeId,
      outcome: outcomes.get(outcomeId)?.label ?? '',
      task_text: tasks[i]?.text ?? tasks[i]?.label ?? '',
      criterion_label: c.label ?? '',
      max_points: Math.max(0, Number(c.points) || 0),
      full_credit_paths: pathways(c).join('|'),
      partial_credit_paths: partials(c).join('|'),
    };
  });
}

function instructionText(plan, criteriaCount) {
  const scale = plan.ratingScale || {};
  const anchors = Object.entries(scale.anchors || {}).map(([k, v]) => `  ${k} = ${v}`);
  return [
    'Upute za stručnu procjenu sadržajne valjanosti završnog testa',
    '',
    `Procjenjujete ${criteriaCount} kriterija bodovanja (blueprint.csv, pregled-testa.html).`,
    'Svaki stručnjak ispunjava samo svoje obrasce, samostalno i bez dogovora s drugima:',
    '  expertX-ratings.csv: za svaki kriterij ocjene relevance (relevantnost), clarity (jasnoća),',
    '  representativeness (reprezentativnost) i scoringAlignment (usklađenost bodovanja),',
    '  preporuka (retain = zadržati, revise = revidirati, remove = ukloniti), eventualni valjani',
    '  put rješenja koji nedostaje (missing_valid_solution_path) i komentar;',
    '  expertX-overall.csv: ukupne ocjene za pokrivenost domene, ravnotežu bodova, jasnoću uputa',
    '  i primjerenost transfera.',
    `Ljestvica: cijeli brojevi od ${scale.minimum ?? 1} do ${scale.maximum ?? 4}:`,
    ...anchors,
    '',
  ].join('\n');
}

function overviewHtml(blueprint, finalTest, rows) {
  const li = (items) => items.map((x) => `<li>${x}</li>`).join('');
  const criteria = rows
    .map(
      (r) =>
        `<section><h3>${escapeHtml(r.criterion_id)}: ${escapeHtml(r.criterion_label)}</h3><ul>${li([
          `Ishod: ${escapeHtml(r.outcome_id)} — ${escapeHtml(r.outcome)}`,
          `Zadatak: ${escapeHtml(r.task_text)}`,
          `Bodovi: ${escapeHtml(r.max_points)}`,
          `Putevi za pune bodove: ${escapeHtml(r.full_credit_paths.replace(/\|/g, ', '))}`,
          `Djelomični bodovi: ${escapeHtml(r.partial_credit_paths.replace(/\|/g, ', ') || 'nema')}`,
        ])}</ul></section>`,
    )
    .join('\n');
  return `<!doctype html>
<html lang="hr"><head><meta charset="utf-8"><title>${escapeHtml(finalTest.title || 'Završni test')}</title></head>
<body>
<h1>${escapeHtml(finalTest.title || 'Završni test')}</h1>
<h2>Domena</h2><p>${escapeHtml(blueprint.domain)}</p>
<h2>Uputa sudionicima</h2><p>${escapeHtml(finalTest.instruction)}</p>
<h2>Ciljani ishodi</h2><ul>${li((blueprint.targetOutcomes || []).map((o) => `${escapeHtml(o.id)}: ${escapeHtml(o.label)}`))}</ul>
<h2>Kriteriji</h2>
${criteria}
</body></html>
`;
}

// Replacing a folder deletes it, so only an earlier package (or an empty folder) is replaced.
function clearOutput(outDir) {
  if (!fs.existsSync(outDir)) return;
  const names = fs.readdirSync(outDir);
  if (names.length > 0 && !(names.includes('blueprint.json') && names.includes('expert_a-ratings.csv'))) {
    throw new Error(`refusing to replace ${outDir}: it is not an expert review package`);
  }
  fs.rmSync(outDir, { recursive: true, force: true });
}

export function prepareExpertReview({ outDir, manifest, blueprint, plan }) {
  const finalTest = manifest.finalTest || {};
  clearOutput(outDir);
  fs.mkdirSync(outDir, { recursive: true });
  const rows = blueprintRows(blueprint, finalTest);
  const cols = ['criterion_id', 'outcome_id', 'outcome', 'task_text', 'criterion_label', 'max_points', 'full_credit_paths', 'partial_credit_paths'];
  writeFileAtomic(path.join(outDir, 'blueprint.csv'), `${[csvLine(cols), ...rows.map((r) => csvLine(cols.map((c) => r[c])))].join('\n')}\n`);
  writeJsonAtomic(path.join(outDir, 'blueprint.json'), {
    ...blueprint,
    finalTest: {
      title: finalTest.title ?? '',
      instruction: finalTest.instruction ?? '',
      tasks: finalTest.tasks ?? [],
      criteria: finalTest.criteria ?? [],
    },
  });
  writeJsonAtomic(path.join(outDir, 'final-test-template.json'), finalTest.initialWorkbook ?? {});
  for (const expert of EXPERTS) {
    const ratings = [csvLine(['criterion_id', 'expert_id', ...plan.criterionDimensions, 'recommendation', 'missing_valid_solution_path', 'comments'])];
    for (const r of rows) ratings.push(csvLine([r.criterion_id, expert, ...plan.criterionDimensions.map(() => ''), '', '', '']));
    writeFileAtomic(path.join(outDir, `${expert}-ratings.csv`), `${ratings.join('\n')}\n`);
    const overall = [csvLine(['dimension_id', 'expert_id', 'rating', 'comments'])];
    for (const d of plan.overallDimensions) overall.push(csvLine([d, expert, '', '']));
    writeFileAtomic(path.join(outDir, `${expert}-overall.csv`), `${overall.join('\n')}\n`);
  }
  writeFileAtomic(path.join(outDir, 'UPUTE-HR.txt'), instructionText(plan, rows.length));
  writeFileAtomic(path.join(outDir, 'pregled-testa.html'), overviewHtml(blueprint, finalTest, rows));
  return { criteria: rows.length };
}
