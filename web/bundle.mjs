// Writes lib/core.js, the package's functions in one file, from the modules of src/, one per
// concern: src/core.js holds the public names and imports the others. A page loads what the
// package ships file by file, and each file is compressed on its own: the six as they are would
// weigh 2 KB more gzipped than the one. The modules run nothing of each other's when they load, so
// their order in the file does not matter.
//
// Usage: node bundle.mjs (the build runs it)
import { readFileSync, writeFileSync } from 'node:fs';

const source = new URL('./src/', import.meta.url);
const importLine = /^import \{[^}]*\} from '\.\/([\w-]+\.js)';$/;
const reexportLine = /^export (\{[^}]*\}) from '\.\/[\w-]+\.js';$/;
const parts = [];
const seen = new Set();

/** Adds a module and, first, those it imports, each once, without their imports and exports. */
function add(name) {
  if (seen.has(name)) return;
  seen.add(name);
  const lines = readFileSync(new URL(name, source), 'utf8').split('\n');
  const kept = [];
  for (const line of lines) {
    const imported = importLine.exec(line);
    if (imported) {
      add(imported[1]);
      continue;
    }
    if (line.startsWith('import ')) throw new Error(`bundle.mjs: ${name}: an import of one line from ./ only: ${line}`);
    const reexport = reexportLine.exec(line);
    if (name === 'core.js') kept.push(reexport ? `export ${reexport[1]};` : line);
    else if (line.startsWith('export {') || line.startsWith('export default')) throw new Error(`bundle.mjs: ${name}: ${line}`);
    else kept.push(line.replace(/^export (?=(?:async )?(?:function|const|let|class) )/, ''));
  }
  parts.push(kept.join('\n').trimEnd());
}

add('core.js');
writeFileSync(
  new URL('./lib/core.js', import.meta.url),
  `// Made by web/bundle.mjs from web/src/: edit those.\n\n${parts.join('\n\n')}\n`,
);
