// Icon imports are turned into drawings by the build (tools/lucide-icons.mjs).
declare module 'lucide-static/icons/*.svg' {
  const drawing: readonly (readonly [string, Readonly<Record<string, string>>])[];
  export default drawing;
}
