import { convert, convertBytes, matches, phrases, version } from 'namari';

const $ = (id) => document.getElementById(id);
const input = $('input');
const output = $('output');
const summary = $('summary');
const copyButton = $('copy');
const fileInput = $('file');
const saveButton = $('save');
const fileStatus = $('file-status');
const search = $('search');
const dictionaryCount = $('dictionary-count');
const phraseRows = $('phrases');
const languageButton = $('language');
const tooltip = $('tooltip');

// Japanese is the page's own language and is read from the document; English is kept here.
const english = {
  title: 'namari — standard Japanese into dialect',
  description: 'Rewrites standard Japanese into a regional dialect as you type.',
  tagline: 'Rewrites standard Japanese into a regional dialect as you type.',
  convertHeading: 'Convert',
  inputLabel: 'Standard Japanese',
  inputPlaceholder: 'Type or paste Japanese text here.',
  dropHint: 'You can also drop a .txt file on this page.',
  examplesLabel: 'Examples:',
  outputLabel: 'Dialect',
  outputHelp:
    'Hover over a marked phrase, or Tab to it and move with the arrow keys, to see the original.',
  copy: 'Copy result',
  fileHeading: 'File',
  fileHelp:
    'Open a UTF-8 or Shift_JIS text file to save it converted, in the same encoding, byte for byte.',
  fileLabel: 'Open a .txt file',
  save: 'Save converted file',
  dictionaryHeading: 'Dictionary',
  searchLabel: 'Search the dictionary',
  standardColumn: 'Standard',
  dialectColumn: 'Dialect',
  footer: 'Works offline once opened.',
};

// Messages built at run time, in both languages.
const messages = {
  ja: {
    replaced: (n) => (n ? `${n} か所を書きかえました` : '書きかえる語はありません'),
    original: (text) => `元の語: ${text}`,
    copied: 'コピーしました',
    copyFailed: 'コピーできませんでした',
    opened: (name, encoding) => `${name} を開きました (${encoding})`,
    released: (name) => `${name} は編集したので閉じました。保存するにはもう一度開いてください。`,
    unreadable: (name) => `${name} を読めませんでした`,
    shown: (shown, all) => `${all} 語中 ${shown} 語`,
    switchTo: ['en', 'English'],
  },
  en: {
    replaced: (n) => (n ? `${n} phrase${n === 1 ? '' : 's'} replaced` : 'Nothing to replace'),
    original: (text) => `was: ${text}`,
    copied: 'Copied',
    copyFailed: 'Could not copy',
    opened: (name, encoding) => `Opened ${name} (${encoding})`,
    released: (name) => `${name} was edited, so it is closed. Open it again to save it.`,
    unreadable: (name) => `Could not read ${name}`,
    shown: (shown, all) => `${shown} of ${all} phrases`,
    switchTo: ['ja', '日本語'],
  },
};

let language = 'ja';
const say = (key, ...args) => {
  const message = messages[language][key];
  return typeof message === 'function' ? message(...args) : message;
};

// The file as opened: saving converts these very bytes, so a byte order mark, CR LF line ends
// and anything the text box would normalise come out exactly as the library converts them.
let openedFile = null;

// The output is cut at line ends into blocks of about this many UTF-16 units. A block off screen
// is neither laid out (content-visibility) nor given its marks until it comes near the screen, so
// an update of a long text costs about what the part on screen costs.
const kBlockLength = 2048;
const lazyBlocks = 'ContentVisibilityAutoStateChangeEvent' in window;
// Each block's share of the text: [start, end) and the found matches in it.
const blockParts = new WeakMap();

// Builds the output from the text and its matches with text nodes only: user text never goes
// through HTML parsing. One mark is a tab stop and the arrow keys move between the others, so a
// long text does not put hundreds of stops between the text box and the rest of the page.
function render() {
  const text = input.value;
  const found = matches(text);
  const converted = lazyBlocks ? convert(text) : '';
  const blocks = document.createDocumentFragment();
  // A block ends only at a line end, and phrases never span lines: no mark is ever cut in two.
  // `shift` is how much longer the conversion is than the text up to `start`.
  for (let start = 0, next = 0, shift = 0; start < text.length || !blocks.firstChild; ) {
    const lineEnd = text.indexOf('\n', start + kBlockLength);
    const end = lineEnd < 0 ? text.length : lineEnd + 1;
    let after = next;
    let blockShift = shift;
    for (; after < found.length && found[after].index < end; after += 1) {
      blockShift += found[after].replacement.length - found[after].length;
    }
    const block = document.createElement('div');
    blockParts.set(block, { text, start, end, found: found.slice(next, after) });
    if (!blocks.firstChild || !lazyBlocks) fillBlock(block);
    else block.textContent = converted.slice(start + shift, end + blockShift);
    blocks.append(block);
    [start, next, shift] = [end, after, blockShift];
  }
  const first = blocks.querySelector('mark');
  if (first) first.tabIndex = 0;
  output.replaceChildren(blocks);
  summary.textContent = text ? say('replaced', found.length) : '';
}

// Gives a block its marks, once.
function fillBlock(block) {
  const part = blockParts.get(block);
  if (!part || part.filled) return;
  part.filled = true;
  const { text, start, end, found } = part;
  const fragment = document.createDocumentFragment();
  let last = start;
  for (const { index, length, original, replacement } of found) {
    if (index > last) fragment.append(text.slice(last, index));
    const mark = document.createElement('mark');
    mark.textContent = replacement;
    mark.dataset.original = original;
    mark.setAttribute('aria-label', `${replacement} (${say('original', original)})`);
    mark.tabIndex = -1;
    fragment.append(mark);
    last = index + length;
  }
  if (end > last) fragment.append(text.slice(last, end));
  block.replaceChildren(fragment);
}

// The first or last mark from `block` on, in the given direction, filling blocks as it goes.
function markFrom(block, forward) {
  for (; block; block = forward ? block.nextElementSibling : block.previousElementSibling) {
    fillBlock(block);
    const mark = forward ? block.firstElementChild : block.lastElementChild;
    if (mark) return mark;
  }
  return null;
}

function moveAmongMarks(event) {
  const current = focusedMark();
  if (!current) return;
  const block = current.parentElement;
  const sibling = (forward) =>
    (forward ? current.nextElementSibling : current.previousElementSibling) ??
    markFrom(forward ? block.nextElementSibling : block.previousElementSibling, forward);
  const move = {
    ArrowRight: () => sibling(true),
    ArrowDown: () => sibling(true),
    ArrowLeft: () => sibling(false),
    ArrowUp: () => sibling(false),
    Home: () => markFrom(output.firstElementChild, true),
    End: () => markFrom(output.lastElementChild, false),
  }[event.key];
  if (!move) return;
  event.preventDefault();
  const next = move();
  if (!next) return;
  current.tabIndex = -1;
  next.tabIndex = 0;
  next.focus();
}

// One tooltip serves every mark. Style sheets show it while a mark is hovered or focused; this
// puts the mark's original in it and places it under the mark, kept inside the output's width.
let tooltipMark = null;
function placeTooltip(mark) {
  tooltipMark = mark;
  if (!mark) return;
  tooltip.textContent = say('original', mark.dataset.original);
  const frame = tooltip.offsetParent.getBoundingClientRect();
  const rect = mark.getBoundingClientRect();
  const left = Math.min(rect.left - frame.left, frame.width - tooltip.offsetWidth);
  tooltip.style.left = `${Math.max(0, left)}px`;
  tooltip.style.top = `${rect.bottom - frame.top + 4}px`;
}

function focusedMark() {
  const active = document.activeElement;
  return active?.localName === 'mark' && output.contains(active) ? active : null;
}

function releaseFile() {
  if (!openedFile) return;
  fileStatus.textContent = say('released', openedFile.name);
  openedFile = null;
  saveButton.disabled = true;
}

async function copyResult() {
  try {
    await navigator.clipboard.writeText(convert(input.value));
    summary.textContent = say('copied');
  } catch {
    summary.textContent = say('copyFailed');
  }
}

// A file is UTF-8 when it decodes as such without error; otherwise it is taken as Shift_JIS,
// the only other encoding the library converts.
async function openFile(file) {
  if (!file) return;
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    fileStatus.textContent = say('unreadable', file.name);
    return;
  }
  let encoding = 'utf-8';
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    encoding = 'shift_jis';
    text = new TextDecoder('shift_jis').decode(bytes);
  }
  input.value = text;
  render();
  openedFile = { name: file.name, bytes, encoding };
  saveButton.disabled = false;
  fileStatus.textContent = say('opened', file.name, encoding === 'utf-8' ? 'UTF-8' : 'Shift_JIS');
}

function saveFile() {
  if (!openedFile) return;
  const { name, bytes, encoding } = openedFile;
  const blob = new Blob([convertBytes(bytes, encoding)], {
    type: `text/plain;charset=${encoding}`,
  });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name.replace(/(\.[^.]*)?$/, '-namari$1');
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

function fillDictionary() {
  const fragment = document.createDocumentFragment();
  for (const [original, replacement] of phrases()) {
    const row = document.createElement('tr');
    for (const text of [original, replacement]) {
      const cell = document.createElement('td');
      cell.textContent = text;
      row.append(cell);
    }
    fragment.append(row);
  }
  phraseRows.replaceChildren(fragment);
}

function filterDictionary() {
  const query = search.value.trim();
  let shown = 0;
  for (const row of phraseRows.rows) {
    row.hidden = query !== '' && ![...row.cells].some((cell) => cell.textContent.includes(query));
    if (!row.hidden) shown += 1;
  }
  dictionaryCount.textContent = say('shown', shown, phraseRows.rows.length);
}

const japanese = {};
const translatedAttributes = [
  ['i18nPlaceholder', 'placeholder'],
  ['i18nContent', 'content'],
];
function setLanguage(next) {
  language = next;
  document.documentElement.lang = next;
  for (const element of document.querySelectorAll('[data-i18n]')) {
    const key = element.dataset.i18n;
    japanese[key] ??= element.textContent;
    element.textContent = next === 'en' ? english[key] : japanese[key];
  }
  for (const element of document.querySelectorAll('[data-i18n-placeholder], [data-i18n-content]')) {
    for (const [dataKey, attribute] of translatedAttributes) {
      const key = element.dataset[dataKey];
      if (!key) continue;
      japanese[key] ??= element.getAttribute(attribute);
      element.setAttribute(attribute, next === 'en' ? english[key] : japanese[key]);
    }
  }
  const [other, label] = say('switchTo');
  languageButton.lang = other;
  languageButton.textContent = label;
  render();
  filterDictionary();
  try {
    localStorage.setItem('namari-language', next);
  } catch {
    // Storage can be off (private windows, file: pages); the choice then lasts for this visit.
  }
}

input.addEventListener('input', () => {
  releaseFile();
  render();
});
output.addEventListener('keydown', moveAmongMarks);
output.addEventListener('mouseover', (event) => {
  if (event.target.localName === 'mark') placeTooltip(event.target);
});
output.addEventListener('mouseout', () => placeTooltip(focusedMark()));
output.addEventListener('focusin', () => placeTooltip(focusedMark()));
output.addEventListener('scroll', () => placeTooltip(tooltipMark));
// The event does not bubble; capture sees it for every block.
output.addEventListener(
  'contentvisibilityautostatechange',
  (event) => {
    if (!event.skipped) fillBlock(event.target);
  },
  { capture: true },
);
copyButton.addEventListener('click', copyResult);
fileInput.addEventListener('change', () => openFile(fileInput.files[0]));
saveButton.addEventListener('click', saveFile);
search.addEventListener('input', filterDictionary);
languageButton.addEventListener('click', () => setLanguage(language === 'ja' ? 'en' : 'ja'));
for (const button of document.querySelectorAll('.example')) {
  button.addEventListener('click', () => {
    input.value = button.textContent;
    releaseFile();
    render();
  });
}

// A file dropped anywhere on the page is opened; the browser would otherwise navigate to it.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  openFile(event.dataTransfer?.files[0]);
});

$('version').textContent = version;
fillDictionary();
let saved = null;
try {
  saved = localStorage.getItem('namari-language');
} catch {
  // As above: no storage, no remembered choice.
}
setLanguage(saved === 'en' ? 'en' : 'ja');

// Offline use needs a service worker, which browsers allow only on http(s).
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('./sw.js').catch(() => {
    // Without it the page still works, only not offline.
  });
}
