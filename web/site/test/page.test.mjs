// The built page in a real browser: Debian's chromium, headless, driven by playwright-core.
//
// NAMARI_SITE_DIR is the built site (default build/wasm/site), NAMARI_SCREENSHOT_DIR where the
// screenshots go (default build/wasm/screenshots), NAMARI_CHROMIUM the browser (/usr/bin/chromium).
// The expected results come from the package itself, run in node.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import * as namari from 'namari';
import { chromium } from 'playwright-core';
import { serveDirectory } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(here, '../../../build/wasm');
const siteDir = resolve(process.env.NAMARI_SITE_DIR ?? join(buildDir, 'site'));
const screenshotDir = resolve(process.env.NAMARI_SCREENSHOT_DIR ?? join(buildDir, 'screenshots'));
const fixtures = join(here, 'fixtures');
// namari-utf8 reads the saved dictionary when there is one: NAMARI_UTF8, or the release build's.
// Until it takes -d, the saved file is read by the package alone.
const namariUtf8 = [process.env.NAMARI_UTF8, resolve(here, '../../../build/release/filter/namari-utf8')].find(
  (path) => path && existsSync(path) && spawnSync(path, ['--help'], { encoding: 'utf8' }).stdout?.includes('--dictionary'),
);

const kWeightLimit = 64 * 1024;
const kPhone = { width: 360, height: 740 };
const kDesktop = { width: 1280, height: 900 };

let server;
let userDataDir;
let context;
let page;
const consoleErrors = [];
const foreignRequests = [];
const failedRequests = [];

function watch(target) {
  target.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  target.on('pageerror', (error) => consoleErrors.push(String(error)));
}

async function openPage() {
  await page.goto(`${server.origin}/`);
  try {
    await page.locator('#version').filter({ hasText: namari.version }).waitFor();
  } catch (error) {
    throw new Error(`the page did not start: ${consoleErrors.join('; ')}`, { cause: error });
  }
}

async function setText(text) {
  await page.locator('#input').fill(text);
}

// The output as the user sees it: its text, and each mark with what it claims to replace.
function readOutput() {
  return page.locator('#output').evaluate((output) => ({
    text: output.textContent,
    // Blocks of lines, and marks in them: anything else came from parsing the text as markup.
    strays: [...output.querySelectorAll('*')]
      .filter((element) => {
        const block = element.localName === 'mark' ? element.parentElement : element;
        return block.localName !== 'div' || block.parentElement !== output;
      })
      .map((element) => element.localName),
    marks: [...output.querySelectorAll('mark')].map((mark) => ({
      replacement: mark.textContent,
      original: mark.dataset.original,
      label: mark.getAttribute('aria-label'),
      tabIndex: mark.tabIndex,
    })),
  }));
}

function assertShowsConversionOf(shown, text) {
  assert.equal(shown.text, namari.convert(text));
  assert.deepEqual(shown.strays, []);
  const expected = namari.matches(text);
  assert.deepEqual(
    shown.marks.map(({ replacement, original }) => ({ replacement, original })),
    expected.map(({ replacement, original }) => ({ replacement, original })),
  );
  for (const mark of shown.marks) assert.ok(mark.label.includes(mark.original), mark.label);
  // One tab stop for all the marks, on the first.
  assert.deepEqual(
    shown.marks.map((mark) => mark.tabIndex),
    shown.marks.map((_, i) => (i === 0 ? 0 : -1)),
  );
}

// What the tooltip shows, or null while it is hidden; it must lie within the output's width.
async function tooltip() {
  const { visible, text, inside } = await page.evaluate(() => {
    const tip = document.getElementById('tooltip').getBoundingClientRect();
    const box = document.getElementById('output').getBoundingClientRect();
    return {
      visible: getComputedStyle(document.getElementById('tooltip')).visibility === 'visible',
      text: document.getElementById('tooltip').textContent,
      inside: tip.left >= box.left - 0.5 && tip.right <= box.right + 0.5,
    };
  });
  if (visible) assert.ok(inside, `the tooltip "${text}" stays inside the output's width`);
  return visible ? text : null;
}

before(async () => {
  server = await serveDirectory(siteDir);
  userDataDir = await mkdtemp(join(tmpdir(), 'namari-chromium-'));
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.NAMARI_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    acceptDownloads: true,
    viewport: kDesktop,
    locale: 'ja-JP',
  });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  context.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${server.origin}/`) && !url.startsWith(`blob:${server.origin}/`)) {
      foreignRequests.push(url);
    }
  });
  context.on('requestfailed', (request) => {
    failedRequests.push(`${request.url()}: ${request.failure()?.errorText}`);
  });
  context.on('response', (response) => {
    if (response.status() >= 400) failedRequests.push(`${response.url()}: ${response.status()}`);
  });
  page = context.pages()[0] ?? (await context.newPage());
  watch(page);
  await openPage();
});

after(async () => {
  await context?.close();
  await server?.close();
  if (userDataDir) await rm(userDataDir, { recursive: true, force: true });
});

test('the dialect appears as you type, each replaced phrase marked', async () => {
  for (const text of [
    'わたしは、それでいいです。',
    // Characters outside the Basic Multilingual Plane shift every UTF-16 index after them.
    '🌧𠮷わたしは、すぐ返事をください。',
    'ですから、\nわたしたちは\n\n近所に住んでいるのです。',
    // Markup in the text stays text.
    '<b>わたし</b><img src=x onerror="document.title=1">です。',
  ]) {
    await setText('');
    await page.locator('#input').pressSequentially(text.slice(0, 6));
    assertShowsConversionOf(await readOutput(), text.slice(0, 6));
    await page.locator('#input').pressSequentially(text.slice(6));
    assertShowsConversionOf(await readOutput(), text);
  }
  await setText('あいうえお');
  assertShowsConversionOf(await readOutput(), 'あいうえお');
  await setText('');
  assert.equal(await page.locator('#output').textContent(), '');
});

test('a mark shows its original on hover and on keyboard focus', async () => {
  const text = 'わたしは、それでいいです。ですから、すぐに返事をください。';
  await setText(text);
  const expected = namari.matches(text);
  const marks = page.locator('#output mark');

  await page.mouse.move(0, 0);
  assert.equal(await tooltip(), null);
  for (const i of [1, expected.length - 1]) {
    await marks.nth(i).hover();
    assert.match(await tooltip(), new RegExp(expected[i].original));
  }
  await page.mouse.move(0, 0);
  assert.equal(await tooltip(), null);

  // Tab reaches the first mark past the examples; the arrow keys walk the others.
  await page.locator('#input').focus();
  let presses = 0;
  while (!(await marks.first().evaluate((mark) => mark === document.activeElement))) {
    assert.ok(++presses < 10, 'the first mark is reached with Tab');
    await page.keyboard.press('Tab');
  }
  assert.match(await tooltip(), new RegExp(expected[0].original));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  const focused = await page.evaluate(() => ({
    text: document.activeElement.textContent,
    tabIndex: document.activeElement.tabIndex,
    stops: document.querySelectorAll('#output [tabindex="0"]').length,
  }));
  assert.deepEqual(focused, { text: expected[2].replacement, tabIndex: 0, stops: 1 });
  assert.match(await tooltip(), new RegExp(expected[2].original));
  await page.keyboard.press('End');
  assert.equal(
    await page.evaluate(() => document.activeElement.textContent),
    expected.at(-1).replacement,
  );
  // Shift+Tab leaves the output for the control before it.
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'example');
});

test('each example is tried with one click, and the copy button copies the result', async () => {
  const examples = page.locator('button.example');
  assert.ok((await examples.count()) >= 3);
  for (const example of await examples.all()) {
    await example.click();
    const text = await example.textContent();
    assert.equal(await page.locator('#input').inputValue(), text);
    assertShowsConversionOf(await readOutput(), text);
    assert.ok(namari.matches(text).length > 0, `${text} shows a replacement`);
  }
  await setText('わたしは、それでいいです。\nすぐ行きます。');
  await page.locator('#copy').click();
  assert.equal(
    await page.evaluate(() => navigator.clipboard.readText()),
    namari.convert('わたしは、それでいいです。\nすぐ行きます。'),
  );
});

// A file is opened by the file field or by a drop, shown decoded, and saved as the library
// converts its very bytes: the byte order mark, CR LF and a last line without a line end included.
test('a UTF-8 and a Shift_JIS file, each in and out', async () => {
  for (const { name, encoding, label, drop } of [
    { name: 'letter-utf8.txt', encoding: 'utf-8', label: 'UTF-8', drop: false },
    { name: 'letter-sjis.txt', encoding: 'shift_jis', label: 'Shift_JIS', drop: false },
    { name: 'letter-sjis.txt', encoding: 'shift_jis', label: 'Shift_JIS', drop: true },
  ]) {
    const bytes = await readFile(join(fixtures, name));
    if (drop) {
      const dataTransfer = await page.evaluateHandle(
        ([data, fileName]) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(data)], fileName, { type: 'text/plain' }));
          return transfer;
        },
        [[...bytes], name],
      );
      await page.locator('#output').dispatchEvent('drop', { dataTransfer });
    } else {
      await page.locator('#file').setInputFiles(join(fixtures, name));
    }
    await page.locator('#file-status').filter({ hasText: label }).waitFor();

    const decoded = new TextDecoder(encoding).decode(bytes).replaceAll('\r\n', '\n');
    assert.equal(await page.locator('#input').inputValue(), decoded);
    assertShowsConversionOf(await readOutput(), decoded);

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.locator('#save').click(),
    ]);
    assert.equal(download.suggestedFilename(), name.replace('.txt', '-namari.txt'));
    const saved = await readFile(await download.path());
    const expected = Buffer.from(namari.convertBytes(new Uint8Array(bytes), encoding));
    assert.ok(!expected.equals(bytes), `${name} has phrases to replace`);
    assert.ok(saved.equals(expected), `${name} saved as the library converts it`);
  }

  // Editing the text closes the file: its save would no longer match what the box shows.
  await page.locator('#input').press('End');
  await page.keyboard.type('。');
  assert.equal(await page.locator('#save').isDisabled(), true);
});

test('the dictionary lists every phrase, and its search filters both columns', async () => {
  const all = namari.phrases();
  const rows = page.locator('#phrases tr');
  const visible = () =>
    rows.evaluateAll((list) =>
      list.filter((row) => !row.hidden).map((row) => [...row.cells].slice(0, 2).map((c) => c.textContent)),
    );
  assert.deepEqual(await visible(), all);
  // Rows: the query, then how many phrases hold it in the standard and in the dialect column.
  for (const [query, inStandard, inDialect] of [
    ['わたし', 1, 0],
    ['ちったあ', 0, 3],
    ['だ', 14, 2],
    ['zzz', 0, 0],
    // The end of one column's text and the start of the other's: in no phrase.
    ['あほばか', 0, 0],
  ]) {
    assert.equal(all.filter(([key]) => key.includes(query)).length, inStandard, query);
    assert.equal(all.filter(([, value]) => value.includes(query)).length, inDialect, query);
    await page.locator('#search').fill(query);
    const expected = all.filter(([key, value]) => key.includes(query) || value.includes(query));
    assert.deepEqual(await visible(), expected, query);
    assert.match(await page.locator('#dictionary-count').textContent(), new RegExp(expected.length));
  }
  await page.locator('#search').fill('');
  assert.equal((await visible()).length, all.length);
});

test('the English toggle switches the text and the lang attribute, and is remembered', async () => {
  const state = () =>
    page.evaluate(() => ({
      lang: document.documentElement.lang,
      heading: document.querySelector('#convert-heading').textContent,
      button: document.querySelector('#language').textContent,
      title: document.title,
    }));
  const japanese = await state();
  assert.equal(japanese.lang, 'ja');
  await page.locator('#language').click();
  const english = await state();
  assert.deepEqual(english, {
    lang: 'en',
    heading: 'Convert',
    button: '日本語',
    title: english.title,
  });
  assert.match(english.title, /namari/);
  await openPage();
  assert.deepEqual(await state(), english);
  // The Japanese text still carries its own language.
  assert.equal(await page.locator('#input').getAttribute('lang'), 'ja');
  await page.locator('#language').click();
  assert.deepEqual(await state(), japanese);
});

test('fits a 360 px phone and a desktop, light and dark, in both languages', async () => {
  await mkdir(screenshotDir, { recursive: true });
  const backgrounds = new Set();
  for (const language of ['ja', 'en']) {
    if ((await page.evaluate(() => document.documentElement.lang)) !== language) {
      await page.locator('#language').click();
    }
    for (const [size, viewport] of [
      ['phone', kPhone],
      ['desktop', kDesktop],
    ]) {
      for (const colorScheme of ['light', 'dark']) {
        await page.setViewportSize(viewport);
        await page.emulateMedia({ colorScheme });
        await page.locator('#search').fill('');
        await page.locator('button.example').nth(3).click();
        await page.locator('#output mark').last().hover();
        const layout = await page.evaluate(() => ({
          overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
          background: getComputedStyle(document.body).backgroundColor,
        }));
        assert.equal(layout.overflow, 0, `${language} ${size} ${colorScheme}: no sideways scroll`);
        backgrounds.add(`${colorScheme} ${layout.background}`);
        await page.screenshot({
          path: join(screenshotDir, `${language}-${size}-${colorScheme}.png`),
          fullPage: true,
        });
      }
    }
  }
  // One background per scheme, and the two differ.
  assert.equal(backgrounds.size, 2, [...backgrounds].join(', '));
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize(kDesktop);
  await page.locator('#language').click();
});

test('a 100 KB text updates correctly; the time of an update is reported', async (t) => {
  const line = 'わたしは、以前から近所に住んでいるのです。そんなことは言わないでください。\n';
  const base = line.repeat(Math.ceil((100 * 1024) / Buffer.byteLength(line)));
  // Typing 100 KB key by key would take minutes: the text arrives as a paste does, in one event,
  // and then takes edits one at a time. The text box's own layout is not the page's work.
  const times = await page.evaluate((base) => {
    const input = document.getElementById('input');
    const output = document.getElementById('output');
    const runs = [];
    for (let i = 0; i <= 15; i += 1) {
      input.value = base + 'です。'.repeat(i);
      input.getBoundingClientRect();
      const start = performance.now();
      input.dispatchEvent(new Event('input', { bubbles: true }));
      const rendered = performance.now();
      output.getBoundingClientRect();
      runs.push([rendered - start, performance.now() - start]);
    }
    return runs.slice(1);
  }, base);
  const text = base + 'です。'.repeat(15);
  const expected = namari.matches(text);
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  t.diagnostic(
    `100 KB update (${expected.length} marks): ` +
      `script ${median(times.map(([script]) => script)).toFixed(1)} ms, ` +
      `with style and layout ${median(times.map(([, all]) => all)).toFixed(1)} ms (median of 15)`,
  );

  // Blocks far from the screen may still wait for their marks; those there are the first ones.
  const shown = await readOutput();
  assert.equal(shown.text, namari.convert(text));
  assert.deepEqual(shown.strays, []);
  assert.deepEqual(
    shown.marks.map(({ original, replacement }) => ({ original, replacement })),
    expected
      .slice(0, shown.marks.length)
      .map(({ original, replacement }) => ({ original, replacement })),
  );
  // The keyboard reaches the very last mark, and the pointer one in the middle once scrolled to.
  await page.locator('#output mark').first().focus();
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.original), expected.at(-1).original);
  assert.match(await tooltip(), new RegExp(expected.at(-1).original));
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.original), expected.at(-2).original);
  await page.locator('#output').evaluate((output) => {
    output.scrollTop = output.scrollHeight / 2;
  });
  await page.waitForFunction(() => {
    const box = document.getElementById('output').getBoundingClientRect();
    const middle = document.elementFromPoint(box.left + 20, box.top + box.height / 2);
    return middle?.closest('#output > div')?.querySelector('mark');
  });

  await page.locator('#input').evaluate((input) => {
    input.value = '';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
});

test('works offline once the service worker has installed', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await openPage();
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
  const served = server.log.length;
  await context.setOffline(true);
  try {
    await openPage();
    await setText('わたしは、それでいいです。');
    assertShowsConversionOf(await readOutput(), 'わたしは、それでいいです。');
    assert.equal(server.log.length, served, 'nothing reached the server');
  } finally {
    await context.setOffline(false);
  }
});

// ---- Your own dictionary ------------------------------------------------------------------------

async function setDictionary(text) {
  await page.locator('#own').fill(text);
}

// The list of pairs as shown: the search's rows, each with its own-mark or none.
function listedPairs() {
  return page.locator('#phrases tr').evaluateAll((rows) =>
    rows.map((row) => [row.cells[0].textContent, row.cells[1].textContent, row.cells[0].dataset.own ?? '']),
  );
}

test('pairs written in the dictionary box change the output at once, marked and listed as mine', async () => {
  await setText('わたしは、それでいいです。\nテストです');
  await page.locator('#own').click();
  await page.keyboard.type('テスト');
  // Tab leaves the box as everywhere on the page; the button writes a tab at the caret.
  await page.locator('#own-tab').click();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'own');
  await page.keyboard.type('てすと\nです\tだす'.replace('\t', ''));
  await page.locator('#own').press('ArrowLeft');
  await page.locator('#own').press('ArrowLeft');
  await page.locator('#own-tab').click();
  const dictionary = 'テスト\tてすと\nです\tだす';
  assert.equal(await page.locator('#own').inputValue(), dictionary);
  const converter = new namari.Converter({ dictionary });
  const text = 'わたしは、それでいいです。\nテストです';
  const shown = await readOutput();
  assert.equal(shown.text, converter.convert(text));
  assert.deepEqual(
    shown.marks.map(({ replacement, original }) => [original, replacement]),
    converter.matches(text).map(({ original, replacement }) => [original, replacement]),
  );
  assert.ok(shown.marks.some(({ original, label }) => original === 'テスト' && label.includes('テスト')));
  assert.match(await page.locator('#own-status').textContent(), /2/);

  await page.locator('#search').fill('す');
  const listed = await listedPairs();
  assert.deepEqual(
    listed.map(([from, to]) => [from, to]),
    converter.phrases().filter((pair) => pair.some((part) => part.includes('す'))),
  );
  assert.deepEqual(listed.filter(([, , mine]) => mine).map(([from, to, mine]) => [from, to, mine]), [
    ['です', 'だす', '自分'],
    ['テスト', 'てすと', '自分'],
  ]);
  await page.locator('#search').fill('');
});

test('a wrong line is shown with its number and reason, and the last good dictionary stays', async () => {
  await setDictionary('テスト\tてすと\nです\tだす');
  await setText('テストです');
  assert.equal((await readOutput()).text, 'てすとだす');
  for (const [dictionary, line, japanese] of [
    ['テスト\tてすと\nです\tだす\nわたし', 3, '標準語の語と方言の語の間にタブがありません'],
    ['テスト\tてすと\n\tだす', 2, '標準語の語が空です'],
  ]) {
    await setDictionary(dictionary);
    const status = page.locator('#own-status');
    assert.match(await status.textContent(), new RegExp(`^${line} 行目: ${japanese}`));
    assert.equal(await page.locator('#own').getAttribute('aria-invalid'), 'true');
    assert.equal((await readOutput()).text, 'てすとだす', 'the last good dictionary in use');
  }
  await page.locator('#language').click();
  assert.match(
    await page.locator('#own-status').textContent(),
    /^Line 2: the phrase is empty\. Until it is fixed, the last good dictionary stays in use\.$/,
  );
  await page.locator('#language').click();
  await setDictionary('テスト\tてすと');
  assert.equal(await page.locator('#own').getAttribute('aria-invalid'), null);
  assert.equal((await readOutput()).text, 'てすとじゃ');
});

test('the built-in switch, and a reload, online and offline, keep the dictionary', async () => {
  await setDictionary('テスト\tてすと');
  await setText('わたしはテストです');
  await page.locator('#builtin').uncheck();
  assert.equal((await readOutput()).text, 'わたしはてすとです');
  assert.deepEqual(await listedPairs(), [['テスト', 'てすと', '自分']]);
  await openPage();
  assert.equal(await page.locator('#own').inputValue(), 'テスト\tてすと');
  assert.equal(await page.locator('#builtin').isChecked(), false);
  await setText('わたしはテストです');
  assert.equal((await readOutput()).text, 'わたしはてすとです');
  await page.locator('#builtin').check();
  await context.setOffline(true);
  try {
    await openPage();
    await setText('わたしはテストです');
    assert.equal((await readOutput()).text, 'うちはてすとじゃ');
  } finally {
    await context.setOffline(false);
  }
});

// The checker's findings as the page shows them: [line, reason in English, warning].
function findingsOf(dictionary) {
  return namari.check(dictionary).map(({ line, reason, warning }) => [line, reason, warning]);
}

// The list of findings under the editor: each item's text and kind, and the line it goes to.
function shownFindings() {
  return page.locator('#own-findings li').evaluateAll((items) =>
    items.map((item) => [item.textContent, item.className, Number(item.querySelector('button')?.dataset.line ?? 0)]),
  );
}

test('the checker\'s errors and warnings show at their lines, in the box and in the rows', async () => {
  const dictionary = '# 自分の辞書\nテスト\tてすと\nです \tだす\nわたし\nそれでいい\tそれでいい\nテスト\tテスト\nABC\tエービーシー\u3000';
  await setDictionary(dictionary);
  const findings = findingsOf(dictionary);
  assert.deepEqual(
    findings.map(([line, , warning]) => [line, warning]),
    [[3, true], [4, false], [6, true], [7, true]],
  );
  await page.locator('#language').click();
  assert.deepEqual(
    await shownFindings(),
    findings.map(([line, reason, warning]) => [`Line ${line}${warning ? ' (warning)' : ''}: ${reason}`, warning ? 'warning' : 'error', line]),
  );
  await page.locator('#language').click();
  const japanese = await shownFindings();
  assert.equal(japanese[2][0], '6 行目 (注意): 同じ標準語の語が 2 行目にもあります。この行が使われます');
  assert.ok(japanese.every(([text]) => !/[a-z]{3}/.test(text)), 'every reason in Japanese');
  // A finding selects its line in the box.
  await page.locator('#own-findings button[data-line="6"]').click();
  assert.equal(
    await page.locator('#own').evaluate((box) => box.value.slice(box.selectionStart, box.selectionEnd)),
    'テスト\tテスト',
  );
  await inEveryLook(async (look) => page.locator('section.own').screenshot({ path: join(screenshotDir, `own-findings-${look}.png`) }));
  await page.locator('#language').click();
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize(kDesktop);

  // Past 2,000 lines, in the rows: each line marked, its reasons on it, the button going to it,
  // and how many times its pair fired, none for a line that a later one overrides.
  await setText('一、一、丁');
  const lines = Array.from({ length: 2500 }, (_, i) => `${String.fromCodePoint(0x4e00 + i)}\t${i}`);
  lines[2199] = 'です \tだす';
  lines[2299] = lines[0];
  // As a paste: one input event, after which the box gives way to the rows.
  await page.locator('#own').evaluate((box, text) => {
    box.value = text;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }, lines.join('\n'));
  await page.locator('#own-table').waitFor();
  await page.locator('#own-findings button[data-line="2300"]').click();
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '2300 行目の標準語');
  const marked = await page.locator('#own-rows .own-row.warned').evaluateAll((rows) =>
    rows.map((row) => [Number(row.getAttribute('aria-rowindex')) - 1, row.title]),
  );
  assert.deepEqual(marked.filter(([line]) => line === 2300), [[2300, '2300 行目 (注意): 同じ標準語の語が 1 行目にもあります。この行が使われます']]);
  const firedAt = (line) => page.locator(`#own-rows .own-row[aria-rowindex="${line + 1}"] .row-fired`).textContent();
  assert.equal(await firedAt(2300), '2');
  await setText('一');
  assert.equal(await firedAt(2300), '1');
  await page.locator('#own-findings button[data-line="2200"]').click();
  assert.deepEqual(
    await page.locator('#own-rows .own-row.warned[aria-rowindex="2201"]').evaluate((row) => [row.title, row.querySelector('input').getAttribute('aria-description')]),
    Array(2).fill('2200 行目 (注意): タブの前の空白は標準語の語に入ります'),
  );
  assert.equal(await firedAt(2200), '0');
  await scrollToLine(1);
  assert.deepEqual([await firedAt(1), await firedAt(2)], ['', '0']);
  await setText('');
  await page.locator('#own-file').setInputFiles({ name: 'empty.tsv', mimeType: 'text/plain', buffer: Buffer.alloc(0) });
  await page.locator('#own').waitFor();
  assert.equal(await page.locator('#own-findings').isHidden(), true);
});

// The list as shown: phrase, replacement and how many times the pair fired.
function listedCounts() {
  return page.locator('#phrases tr').evaluateAll((rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
}

test('each pair shows how many times it fired in the text, and the list filters to the pairs that did not', async () => {
  const dictionary = 'テスト\tてすと\nです\tだす\nいない\tおらん\nそれでいい\tそれでいい';
  await setDictionary(dictionary);
  const converter = new namari.Converter({ dictionary });
  // Counted as the marks show them: by phrase, over the whole text.
  const countsIn = (text) => {
    const counts = new Map();
    for (const { original } of converter.matches(text)) counts.set(original, (counts.get(original) ?? 0) + 1);
    return converter.phrases().map(([from, to]) => [from, to, String(counts.get(from) ?? 0)]);
  };
  for (const text of ['テストです。テストです', 'わたしは、それでいいです。\nテスト、テスト、テスト']) {
    await setText(text);
    const counts = countsIn(text);
    assert.deepEqual(await listedCounts(), counts);
    await page.locator('#unfired').check();
    await page.waitForFunction((count) => document.querySelectorAll('#phrases tr').length === count, counts.filter(([, , n]) => n === '0').length);
    assert.deepEqual(await listedCounts(), counts.filter(([, , n]) => n === '0'));
    // With a search, both at once.
    await page.locator('#search').fill('テ');
    assert.deepEqual(await listedCounts(), counts.filter(([from, to, n]) => n === '0' && (from + to).includes('テ')));
    await page.locator('#search').fill('');
    await page.locator('#unfired').uncheck();
  }
  const unfired = page.locator('#phrases tr td:first-child').filter({ hasText: /^いない$/ });
  assert.equal(await unfired.count(), 1);
  await page.locator('#unfired').check();
  await page.locator('#search').fill('い');
  await page.locator('section.dictionary').screenshot({ path: join(screenshotDir, 'dictionary-unfired.png') });
  await page.locator('#search').fill('');
  await page.locator('#unfired').uncheck();
  await setDictionary('');
  await setText('');
});

test('the built-in pairs copied into one\'s own dictionary convert as before, one\'s own still winning', async () => {
  const mine = 'です\tだす\nテスト\tてすと';
  await setDictionary(mine);
  const text = 'わたしは、それでいいです。\nテストです。すぐに返事をください';
  await setText(text);
  const before = (await readOutput()).text;
  assert.equal(before, new namari.Converter({ dictionary: mine }).convert(text));
  await page.locator('#own-copy-builtin').click();
  await page.locator('#own-file-status').filter({ hasText: '組みこみの組' }).waitFor();
  const copied = namari.phrases().filter(([phrase]) => phrase !== 'です');
  const expected = [`# namari ${namari.version} の組みこみの組`, ...copied.map((pair) => pair.join('\t')), '# 自分の組', mine].join('\n');
  assert.equal(await page.locator('#own').inputValue(), expected);
  assert.equal(await page.locator('#builtin').isChecked(), false);
  assert.equal(await page.locator('#own-copy-builtin').isDisabled(), true);
  assert.deepEqual(namari.check(expected), []);
  assert.equal(await page.locator('#own-findings').isHidden(), true);
  assert.equal((await readOutput()).text, before);
  assert.match(await page.locator('#own-file-status').textContent(), new RegExp(`${copied.length} 組`));
  // Every pair in use is now one's own, to change or delete: here the built-in pair of わたし.
  assert.ok((await listedPairs()).every(([, , own]) => own === '自分'));
  const edited = expected.replace(/^わたし\t.*\n/m, '');
  await setDictionary(edited);
  assert.equal((await readOutput()).text, new namari.Converter({ dictionary: edited, builtin: false }).convert(text));
  assert.match((await readOutput()).text, /^わたしは/);
  await page.locator('#builtin').check();
  await setDictionary('');
  await setText('');
});

test('a dictionary file opens and saves byte for byte, and saves as namari-utf8 -d reads it', async () => {
  // A file that is not UTF-8 is refused, and the dictionary stays as it was.
  await setDictionary('テスト\tてすと');
  await page.locator('#own-file').setInputFiles(join(fixtures, 'letter-sjis.txt'));
  await page.locator('#own-file-status').filter({ hasText: 'letter-sjis.txt は UTF-8 ではない' }).waitFor();
  assert.match(await page.locator('#own-file-status').textContent(), /Shift_JIS のファイルのようです。UTF-8 で保存してください/);
  assert.equal(await page.locator('#own').inputValue(), 'テスト\tてすと');

  const file = join(fixtures, 'own-dictionary.tsv');
  const bytes = await readFile(file);
  await page.locator('#own-file').setInputFiles(file);
  await page.locator('#own-file-status').filter({ hasText: 'own-dictionary.tsv' }).waitFor();
  const dictionary = new TextDecoder().decode(bytes);
  const converter = new namari.Converter({ dictionary });
  const text = '先生、わたしは、それでいいです。すぐにOKです';
  await setText(text);
  assert.equal((await readOutput()).text, converter.convert(text));

  const save = async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#own-save').click()]);
    return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
  };
  const saved = await save();
  assert.equal(saved.name, 'own-dictionary.tsv');
  assert.ok(saved.bytes.equals(bytes), 'the file as it came');

  // Edited, it is saved as the text box holds it: UTF-8, LF line ends, the byte order mark gone.
  await page.locator('#own').press('Control+End');
  await page.keyboard.type('\nABC');
  await page.locator('#own-tab').click();
  await page.keyboard.type('エービーシー');
  const edited = await save();
  const editedText = edited.bytes.toString('utf8');
  assert.equal(edited.name, 'namari-dictionary.tsv');
  assert.equal(editedText, `${dictionary.replace('\ufeff', '').replaceAll('\r\n', '\n')}\nABC\tエービーシー`);
  assert.equal(new namari.Converter({ dictionary: editedText }).convert('ABC'), 'エービーシー');
  if (namariUtf8) {
    const path = join(userDataDir, 'saved.tsv');
    await writeFile(path, edited.bytes);
    const input = `${text}\nABC`;
    const output = execFileSync(namariUtf8, ['-d', path], { input, encoding: 'utf8' });
    assert.equal(output, new namari.Converter({ dictionary: editedText }).convert(input));
  }
});

test('a Shift_JIS file saved with own pairs, told which pairs code page 932 cannot hold', async () => {
  const dictionary = '先生\tせんせ\nです\tだす\n返事\t😀\n𠮷\tよし';
  await setDictionary(dictionary);
  await page.locator('#file').setInputFiles(join(fixtures, 'letter-sjis.txt'));
  await page.locator('#file-status').filter({ hasText: 'Shift_JIS' }).waitFor();
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
  const saved = await readFile(await download.path());
  const bytes = new Uint8Array(await readFile(join(fixtures, 'letter-sjis.txt')));
  const converter = new namari.Converter({ dictionary });
  assert.ok(saved.equals(converter.convertBytes(bytes, 'shift_jis')));
  assert.ok(!saved.equals(namari.convertBytes(bytes, 'shift_jis')), 'own pairs used');
  const status = await page.locator('#file-status').textContent();
  assert.match(status, /Shift_JIS で書けない組/);
  assert.ok(status.includes('返事 → 😀') && status.includes('𠮷 → よし'), status);
});

test('a share link shows its pairs in a fresh browser and asks before using them', async () => {
  const dictionary = '# 共有\nテスト\tてすと\nです\tだす\n' + 'あ\tア\n'.repeat(3);
  await setDictionary(dictionary);
  await page.locator('#builtin').uncheck();
  await page.locator('#own-share').click();
  await page.locator('#own-file-status').filter({ hasText: 'コピー' }).waitFor();
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(link.startsWith(`${server.origin}/#d=`), link);
  assert.ok(link.length < 200, `compressed: ${link.length} characters`);
  await page.locator('#builtin').check();

  const otherDir = await mkdtemp(join(tmpdir(), 'namari-chromium-'));
  const other = await chromium.launchPersistentContext(otherDir, {
    executablePath: process.env.NAMARI_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
    viewport: kDesktop,
    locale: 'ja-JP',
  });
  try {
    const visitor = other.pages()[0] ?? (await other.newPage());
    watch(visitor);
    await visitor.goto(`${server.origin}/`);
    await visitor.locator('#own').fill('です\tどす');
    await visitor.locator('#input').fill('テストです');
    const state = () =>
      visitor.evaluate(() => ({
        own: document.getElementById('own').value,
        builtin: document.getElementById('builtin').checked,
        output: document.getElementById('output').textContent,
        asking: !document.getElementById('shared').hidden,
        hash: location.hash,
      }));
    const openLink = async () => {
      await visitor.goto('about:blank');
      await visitor.goto(link);
      await visitor.locator('#shared').waitFor();
      await visitor.locator('#input').fill('テストです');
    };

    await openLink();
    const shown = await visitor.locator('#shared-pairs tr').evaluateAll((rows) =>
      rows.map((row) => [...row.cells].map((cell) => cell.textContent)),
    );
    assert.deepEqual(shown, new namari.Converter({ dictionary, builtin: false }).phrases());
    assert.match(await visitor.locator('#shared-summary').textContent(), /3 組/);
    assert.deepEqual(await state(), { own: 'です\tどす', builtin: true, output: 'テストどす', asking: true, hash: new URL(link).hash });
    await visitor.screenshot({ path: join(screenshotDir, 'own-shared-link.png'), fullPage: true });

    await visitor.locator('#shared-dismiss').click();
    assert.deepEqual(await state(), { own: 'です\tどす', builtin: true, output: 'テストどす', asking: false, hash: '' });

    await openLink();
    await visitor.locator('#shared-append').click();
    assert.deepEqual(await state(), { own: `です\tどす\n${dictionary}`, builtin: true, output: 'てすとだす', asking: false, hash: '' });

    await openLink();
    await visitor.locator('#shared-replace').click();
    assert.deepEqual(await state(), { own: dictionary, builtin: false, output: 'てすとだす', asking: false, hash: '' });
    await visitor.reload();
    assert.equal(await visitor.locator('#own').inputValue(), dictionary);
  } finally {
    await other.close();
    await rm(otherDir, { recursive: true, force: true });
  }
});

// Both languages, phone and desktop, light and dark: no sideways scroll in any, and `shoot` for
// each. The page is left in English.
async function inEveryLook(shoot) {
  for (const language of ['ja', 'en']) {
    if ((await page.evaluate(() => document.documentElement.lang)) !== language) await page.locator('#language').click();
    for (const [size, viewport] of [['phone', kPhone], ['desktop', kDesktop]]) {
      for (const colorScheme of ['light', 'dark']) {
        await page.setViewportSize(viewport);
        await page.emulateMedia({ colorScheme });
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
        assert.equal(overflow, 0, `${language} ${size} ${colorScheme}: no sideways scroll`);
        await shoot(`${language}-${size}-${colorScheme}`, viewport);
      }
    }
  }
}

test('the dictionary section fits a 360 px phone and a desktop, light and dark, in both languages', async () => {
  await setDictionary('# 自分の辞書\nテスト\tてすと\nです\tだす\nそれでいい\tそれでいい\nすぐに\t\nABC\tエービーシー\n返事\t');
  await setText('わたしは、それでいいです。テストです。');
  await page.locator('#search').fill('す');
  await inEveryLook(async (look, viewport) => {
    const sections = page.locator('section.own, section.dictionary');
    const first = await sections.first().boundingBox();
    const last = await sections.last().boundingBox();
    await page.screenshot({
      path: join(screenshotDir, `own-${look}.png`),
      fullPage: true,
      clip: { x: 0, y: first.y - 8, width: viewport.width, height: Math.min(last.y + last.height, first.y + 1400) - first.y + 16 },
    });
  });
  // A wrong line, as it shows.
  await setDictionary('テスト\tてすと\nです');
  await page.setViewportSize(kPhone);
  await page.locator('section.own').screenshot({ path: join(screenshotDir, 'own-en-phone-wrong-line.png') });
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize(kDesktop);
  await page.locator('#language').click();
  await page.locator('#search').fill('');
  await setDictionary('');
  await page.locator('#builtin').check();
  assert.equal((await readOutput()).text, namari.convert('わたしは、それでいいです。テストです。'));
});

// The rows of the large dictionary's editor in view: line number, phrase and replacement.
function shownLines() {
  return page.locator('#own-rows .own-row').evaluateAll((rows) =>
    rows.map((row) => [Number(row.getAttribute('aria-rowindex')) - 1, ...[...row.querySelectorAll('input')].map((field) => field.value)]),
  );
}

async function scrollToLine(line) {
  await page.locator('#own-table').evaluate((table, line) => {
    table.scrollTop = (line - 1) * table.querySelector('.own-head').getBoundingClientRect().height;
  }, line);
  await page.locator(`#own-rows .own-row[aria-rowindex="${line + 1}"]`).waitFor();
}

// Per key, the time from the key to the next frame (Event Timing reports those over 16 ms), and
// the long tasks meanwhile: printed, not asserted, as every speed.
function watchKeys() {
  return page.evaluate(() => {
    window.slowKeys = [];
    window.longTasks = [];
    window.keyWatch ??= [
      new PerformanceObserver((list) =>
        window.slowKeys.push(
          ...list
            .getEntries()
            .filter((entry) => /^(key|input|beforeinput)/.test(entry.name))
            .map((entry) => `${entry.name} ${Math.round(entry.duration)}`),
        ),
      ),
      new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((entry) => Math.round(entry.duration)))),
    ];
    window.keyWatch[0].observe({ type: 'event', durationThreshold: 16 });
    window.keyWatch[1].observe({ type: 'longtask' });
  });
}
const keyReport = () => page.evaluate(() => `keys over 16 ms to the next frame: [${window.slowKeys.splice(0).join(', ')}], long tasks [${window.longTasks.splice(0).join(', ')}] ms`);

test('a dictionary of 50,000 pairs is edited as rows: typed into, added to, deleted from, saved exactly', async (t) => {
  // Two CJK characters each, all different, to a kana phrase: the size of the dictionaries of
  // Chinese conversion.
  const lines = [];
  for (let i = 0; i < 50_000; ++i) {
    lines.push(`${String.fromCodePoint(0x4e00 + (i % 250), 0x5000 + Math.floor(i / 250))}\t${String.fromCodePoint(0x3042 + (i % 80))}`);
  }
  const dictionary = lines.join('\n');
  // As a paste into the text box: one input event (typing it key by key would take hours).
  await page.locator('#own').evaluate((box, text) => {
    box.value = text;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }, dictionary);
  await page.locator('#own-status').filter({ hasText: '50000' }).waitFor();
  // The rows take the text box's place, and only those near the view are in the document.
  assert.equal(await page.locator('#own').isHidden(), true);
  assert.equal(await page.locator('#own-table').getAttribute('aria-rowcount'), '50001');
  const first = await shownLines();
  assert.ok(first.length > 5 && first.length < 100, `${first.length} rows`);
  assert.deepEqual(first, lines.slice(0, first.length).map((line, i) => [i + 1, ...line.split('\t')]));

  const middle = lines[25_000].split('\t')[0];
  const text = lines.slice(0, 40).map((line) => line.split('\t')[0]).join('、') + `\n${middle}、OK、です`;
  await setText(text);
  assert.equal((await readOutput()).text, new namari.Converter({ dictionary }).convert(text));
  assert.match(await page.locator('#dictionary-count').textContent(), /50147 語中 50147 語 \(はじめの 500 語を表示\)/);
  assert.equal(await page.locator('#phrases tr').count(), 500);

  // Line 25,001's replacement typed over, then a line added by the button, first without a TAB.
  await watchKeys();
  await scrollToLine(25_001);
  const replacement = page.locator('#own-rows .own-row[aria-rowindex="25002"] input').nth(1);
  assert.equal(await replacement.getAttribute('aria-label'), '25001 行目の方言');
  await replacement.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type('かな', { delay: 80 });
  await page.locator('#own-add').click();
  await page.keyboard.type('OK', { delay: 80 });
  t.diagnostic(`50,000 pairs, typing in the rows: ${await keyReport()}`);
  await page.locator('#own-status').filter({ hasText: '50001 行目: 標準語の語と方言の語の間にタブがありません' }).waitFor();
  assert.equal(await page.locator('#own-rows .own-row.wrong').getAttribute('aria-rowindex'), '50002');
  assert.equal((await readOutput()).text, new namari.Converter({ dictionary }).convert(text), 'the last good dictionary in use');

  // The button under the rows goes to the wrong line; Tab reaches its replacement.
  await scrollToLine(1);
  await page.locator('#own-wrong').click();
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '50001 行目の標準語');
  await page.keyboard.press('Tab');
  await watchKeys();
  await page.keyboard.type('おけ', { delay: 80 });
  t.diagnostic(`50,000 pairs, typing in the rows: ${await keyReport()}`);
  await page.locator('#own-status').filter({ hasText: '50001 組' }).waitFor();
  t.diagnostic(`50,000 pairs, the update once the keys rest: ${await keyReport()}`);
  const edited = [...lines.with(25_000, `${middle}\tかな`), 'OK\tおけ'];
  assert.equal((await readOutput()).text, new namari.Converter({ dictionary: edited.join('\n') }).convert(text));
  assert.equal(await page.locator('#own-rows .own-row.wrong').count(), 0);

  // ArrowUp moves to the line above; deleting line 2 keeps the focus on the line that follows.
  await scrollToLine(1);
  await page.locator('#own-rows .own-row[aria-rowindex="4"] input').first().focus();
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '2 行目の標準語');
  await page.locator('#own-rows .own-row[aria-rowindex="3"] .remove').click();
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '2 行目を消す');
  edited.splice(1, 1);
  assert.deepEqual((await shownLines()).slice(0, 3), edited.slice(0, 3).map((line, i) => [i + 1, ...line.split('\t')]));
  await page.locator('#own-status').filter({ hasText: '50000 組' }).waitFor();

  // Lines pasted into a field go in as lines, at the caret; the field alone would join them.
  await page.locator('#own-add').click();
  await page.keyboard.type('MN');
  await page.keyboard.press('ArrowLeft');
  await page.evaluate(() => navigator.clipboard.writeText('\tえむ\nX\tえっくす\r\n'));
  await page.keyboard.press('Control+V');
  edited.push('M\tえむ', 'X\tえっくす', 'N');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '50003 行目の標準語');
  await page.keyboard.press('Delete');
  edited[edited.length - 1] = '';
  await page.locator('#own-status').filter({ hasText: '50002 組' }).waitFor();
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#own-save').click()]);
  assert.ok((await readFile(await download.path())).equals(Buffer.from(edited.join('\n'))), 'saved as edited, byte for byte');
  await page.waitForFunction((expected) => document.getElementById('output').textContent === expected, new namari.Converter({ dictionary: edited.join('\n') }).convert(text));

  // The rows in both languages and schemes, phone and desktop, with a wrong line in view.
  await page.locator('#own-add').click();
  await page.keyboard.type('わたし');
  await page.locator('#own-rows .own-row.wrong').waitFor();
  await inEveryLook((look) => page.locator('section.own').screenshot({ path: join(screenshotDir, `own-rows-${look}.png`) }));
  assert.equal(await page.locator('#own-rows .own-row.wrong input').first().getAttribute('aria-label'), 'Line 50003, standard');
  await page.locator('#language').click();
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize(kDesktop);

  // A reload brings back the last good dictionary, in rows.
  await openPage();
  await page.locator('#own-status').filter({ hasText: '50002 組' }).waitFor();
  assert.equal(await page.locator('#own-table').getAttribute('aria-rowcount'), String(edited.length + 1));
  assert.deepEqual((await shownLines()).slice(0, 3), edited.slice(0, 3).map((line, i) => [i + 1, ...line.split('\t')]));

  // A small dictionary opened brings the text box back.
  await page.locator('#own-file').setInputFiles({ name: 'empty.tsv', mimeType: 'text/plain', buffer: Buffer.alloc(0) });
  await page.locator('#own').waitFor();
  assert.equal(await page.locator('#own-table').isHidden(), true);
  await page.waitForFunction(() => document.getElementById('own-status').textContent === '');
  await setText('');
});

test('the page with everything it loads weighs at most 64 KiB gzipped', async (t) => {
  const files = (await readdir(siteDir, { recursive: true, withFileTypes: true }))
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
  const served = new Set(server.log.map(({ path }) => join(siteDir, path)));
  served.add(join(siteDir, 'index.html'));
  let total = 0;
  const sizes = [];
  for (const file of files) {
    const size = gzipSync(await readFile(file), { level: 9 }).length;
    sizes.push(`${relative(siteDir, file)} ${size}`);
    total += size;
    assert.ok(served.has(file), `${relative(siteDir, file)} is loaded by the page`);
  }
  t.diagnostic(`gzipped: ${total} bytes in all (${sizes.join(', ')})`);
  assert.ok(total <= kWeightLimit, `${total} bytes gzipped`);
});

test('no console error, no request to another origin, no failed request', () => {
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(foreignRequests, []);
  assert.deepEqual(failedRequests, []);
  assert.deepEqual(
    server.log.filter(({ status }) => status !== 200),
    [],
  );
});
