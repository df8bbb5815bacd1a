// @ts-check
// esbuild plugin: an import of "lucide-static/icons/<name>.svg" becomes a module whose default
// export is that icon's drawing as a list of [tag, attributes] nodes, taken from the installed
// package. Only the icons the editor imports end up in the bundle; nothing is fetched at run time.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const ICON_IMPORT = /^lucide-static\/icons\/([a-z0-9-]+)\.svg$/;

/** @type {Promise<Record<string, unknown>> | null} */
let nodes = null;

/** @returns {import('esbuild').Plugin} */
export function lucideIcons() {
  return {
    name: 'lucide-icons',
    setup(build) {
      build.onResolve({ filter: /^lucide-static\/icons\// }, (args) => {
        const name = ICON_IMPORT.exec(args.path)?.[1];
        if (!name) return { errors: [{ text: `not an icon import: ${args.path}` }] };
        return { path: name, namespace: 'lucide-icon' };
      });
      build.onLoad({ filter: /.*/, namespace: 'lucide-icon' }, async (args) => {
        nodes ??= readFile(require.resolve('lucide-static/icon-nodes.json'), 'utf8').then(
          (text) => /** @type {Record<string, unknown>} */ (JSON.parse(text)),
        );
        const drawing = (await nodes)[args.path];
        if (!Array.isArray(drawing)) return { errors: [{ text: `lucide-static has no icon "${args.path}"` }] };
        return { contents: `export default ${JSON.stringify(drawing)};`, loader: 'js' };
      });
    },
  };
}
