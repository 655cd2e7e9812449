// The package as users get it: `npm pack` in web/, installed offline into an empty project,
// imported by Node and built by Vite for browsers; its runtime files within their size budget.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import * as namari from 'namari';

const web = fileURLToPath(new URL('..', import.meta.url));
// What a page or Node loads: every file the package ships but its declarations.
const packed = JSON.parse(readFileSync(join(web, 'package.json'), 'utf8')).files;
const runtimeFiles = packed.filter((file) => !file.endsWith('.d.ts'));
// The budget for what a page loads of the package. It was 32 KiB until 1.3 put the library's
// dictionary checker into the module (check(), 1.8 KB gzipped) and the loader began to tell UTF-16
// and Shift_JIS files apart (0.5 KB). A module of its own for the checker, fetched at the first
// check(), would keep converting pages at 32 KiB, but it would weigh 8 KB (its own allocator and
// line reader) and make check() the one function that returns a promise. Link-time optimisation
// of the module then took back 1 KB of what 1.4's UTF-16 dictionaries added to it. 1.4's faster
// matcher (groups of second characters, pair bits, word scans) adds 2.2 KB to the module's walks:
// 38 KiB until those are kept out of the build for size. Its window test for the built-in pairs
// (in the module, in the walk that converts UTF-16 text alone), the first threes in the pair bits
// and the radix sort of UTF-8 pairs came to 1.3 KB more, within it.
const budget = 38 * 1024;

function run(command, args, cwd) {
  return execFileSync(command, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/** Node's output for a module script run in cwd. */
function node(cwd, script, options = []) {
  return run(process.execPath, [...options, '--input-type=module', '-e', script], cwd).trim();
}

// Vite comes from web/'s devDependencies (npm ci); without them its test is skipped, except in CI.
let vite;
try {
  vite = join(dirname(createRequire(join(web, 'package.json')).resolve('vite/package.json')), 'bin/vite.js');
} catch (error) {
  if (process.env.CI === 'true') throw error;
}

describe('the npm package', () => {
  let work;
  let project;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'namari-package-'));
    const [packed] = JSON.parse(run('npm', ['pack', '--json', '--pack-destination', work], web));
    project = join(work, 'project');
    mkdirSync(project);
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'user', private: true, type: 'module' }));
    run('npm', ['install', '--offline', '--no-audit', '--no-fund', join(work, packed.filename)], project);
  });

  after(() => rmSync(work, { recursive: true, force: true }));

  it('holds the runtime, its declarations, its README and licence, and nothing else', () => {
    const installed = join(project, 'node_modules/namari');
    const files = readdirSync(installed, { recursive: true })
      .filter((name) => statSync(join(installed, name)).isFile())
      .sort();
    assert.deepEqual(files, ['LICENSE', 'README.md', ...packed, 'package.json'].sort());
    const manifest = JSON.parse(readFileSync(join(installed, 'package.json'), 'utf8'));
    assert.equal(manifest.dependencies, undefined);
  });

  it('works in Node when installed, with nothing to call first', () => {
    const output = node(project, `
      import { convert, matches, version } from 'namari';
      console.log(JSON.stringify([convert('わたしは、それでいいです。'), matches('です')[0].replacement, version]));`);
    assert.deepEqual(JSON.parse(output), ['うちは、ほいてええちや。', 'じゃ', namari.version]);
  });

  it('declares exactly what it exports', () => {
    const declarations = readFileSync(join(web, 'lib/namari.d.ts'), 'utf8');
    const declared = [...declarations.matchAll(/^export declare (?:const|function|class) (\w+)/gm)].map((m) => m[1]);
    assert.deepEqual(declared.sort(), Object.keys(namari).sort());
  });

  it(`keeps its runtime files within ${budget / 1024} KiB gzipped`, (t) => {
    let total = 0;
    for (const file of runtimeFiles) {
      const size = gzipSync(readFileSync(join(web, file)), { level: 9 }).length;
      t.diagnostic(`${file}: ${size} bytes gzipped`);
      total += size;
    }
    t.diagnostic(`runtime: ${total} bytes gzipped`);
    assert.ok(total <= budget, `${total} bytes gzipped`);
  });

  it('is bundled by Vite, and the bundle loads its module with fetch', { skip: !vite && 'no vite: run npm ci in web/' }, () => {
    writeFileSync(join(project, 'main.js'), `import { convert } from 'namari';\nglobalThis.converted = convert('わたしです');\n`);
    writeFileSync(join(project, 'vite.config.js'), `export default {
      base: './',
      logLevel: 'error',
      build: { rollupOptions: { input: 'main.js', output: { entryFileNames: 'main.js' } } },
    };\n`);
    run(process.execPath, [vite, 'build'], project);
    const assets = readdirSync(join(project, 'dist/assets'));
    assert.ok(assets.some((name) => name.endsWith('.wasm')), assets.join(', '));
    // The browser entry, in Node with a fetch that serves the bundle's files as a server would:
    // with the type that lets the module compile as it arrives, and with one that does not.
    for (const type of ['application/wasm', 'application/octet-stream']) {
      const output = node(project, `
        import { readFile } from 'node:fs/promises';
        globalThis.fetch = async (url) =>
          new Response(await readFile(new URL(url)), { headers: { 'content-type': '${type}' } });
        await import('./dist/main.js');
        console.log(globalThis.converted);`);
      assert.equal(output, 'うちじゃ', type);
    }
  });
});
