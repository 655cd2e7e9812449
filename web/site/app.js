import { Converter, DictionaryError, version } from 'namari';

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
const own = $('own');
const ownStatus = $('own-status');
const builtinSwitch = $('builtin');
const ownFileInput = $('own-file');
const ownFileStatus = $('own-file-status');
const shared = $('shared');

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
  ownHeading: 'Your dictionary',
  ownHelp:
    'One pair a line: the standard phrase, a tab, the dialect phrase. An empty dialect phrase deletes the phrase; the same phrase on both sides keeps it as it is. Lines starting with # are notes. The result above follows as you type.',
  ownLabel: 'Dictionary (standard TAB dialect)',
  ownPlaceholder: 'わたし\tおら',
  ownTab: 'Insert a tab',
  ownAdd: 'Add a line',
  lineColumn: 'Line',
  deleteColumn: 'Delete',
  builtinLabel: 'Also use the built-in pairs',
  ownOpen: 'Open a dictionary file',
  ownSave: 'Save dictionary',
  ownShare: 'Copy share link',
  sharedHeading: 'Shared dictionary',
  sharedReplace: 'Replace my dictionary',
  sharedAppend: 'Add to my dictionary',
  sharedDismiss: 'Do not use',
  footer: 'Works offline once opened.',
};

// The library's reasons for a wrong dictionary line, for the Japanese page.
const reasons = {
  'no TAB between the phrase and the replacement': '標準語の語と方言の語の間にタブがありません',
  'the phrase is empty': '標準語の語が空です',
  'the phrase holds a CR': '標準語の語に CR があります',
  'the phrase holds a NUL byte': '標準語の語に NUL 文字があります',
  'the phrase is not well-formed UTF-8': '標準語の語に対になっていないサロゲートがあります',
  'the replacement is not well-formed UTF-8': '方言の語に対になっていないサロゲートがあります',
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
    shown: (shown, all, listed) => `${all} 語中 ${shown} 語${listed < shown ? ` (はじめの ${listed} 語を表示)` : ''}`,
    switchTo: ['en', 'English'],
    mine: '自分',
    ownCount: (n) => (n ? `自分の組 ${n} 組を使っています` : ''),
    wrongLine: (line, reason) =>
      `${line} 行目: ${reasons[reason] ?? reason}。直すまでは、前の正しい辞書を使います。`,
    ownOpened: (name) => `${name} を開きました`,
    linkCopied: '共有リンクをコピーしました',
    notUtf8: (name) => `${name} は UTF-8 ではないので、辞書として開けません`,
    notKept: 'この辞書はブラウザーに残せませんでした (大きすぎるか、保存が許されていません)。ファイルに保存してください。',
    sharedSummary: (n) => `リンクの辞書には ${n} 組あります。使いますか。自分の辞書は、選ぶまで変わりません。`,
    sharedWrong: (line, reason) => `リンクの辞書は ${line} 行目が正しくありません: ${reasons[reason] ?? reason}`,
    sharedUnreadable: 'リンクの辞書を読めませんでした',
    unencodable: (pairs) => `Shift_JIS で書けない組は使いませんでした: ${pairs}`,
    rowPhrase: (line) => `${line} 行目の標準語`,
    rowReplacement: (line) => `${line} 行目の方言`,
    rowDelete: (line) => `${line} 行目を消す`,
    goToLine: (line) => `${line} 行目へ`,
  },
  en: {
    replaced: (n) => (n ? `${n} phrase${n === 1 ? '' : 's'} replaced` : 'Nothing to replace'),
    original: (text) => `was: ${text}`,
    copied: 'Copied',
    copyFailed: 'Could not copy',
    opened: (name, encoding) => `Opened ${name} (${encoding})`,
    released: (name) => `${name} was edited, so it is closed. Open it again to save it.`,
    unreadable: (name) => `Could not read ${name}`,
    shown: (shown, all, listed) => `${shown} of ${all} phrases${listed < shown ? ` (the first ${listed} listed)` : ''}`,
    switchTo: ['ja', '日本語'],
    mine: 'mine',
    ownCount: (n) => (n ? `Using ${n} pair${n === 1 ? '' : 's'} of your own` : ''),
    wrongLine: (line, reason) => `Line ${line}: ${reason}. Until it is fixed, the last good dictionary stays in use.`,
    ownOpened: (name) => `Opened ${name}`,
    linkCopied: 'Share link copied',
    notUtf8: (name) => `${name} is not UTF-8, so it cannot be opened as a dictionary`,
    notKept: 'This dictionary could not be kept in the browser (too large, or storage is not allowed). Save it to a file.',
    sharedSummary: (n) =>
      `The link holds a dictionary of ${n} pair${n === 1 ? '' : 's'}. Use it? Your own dictionary stays as it is until you choose.`,
    sharedWrong: (line, reason) => `The link's dictionary is wrong on line ${line}: ${reason}`,
    sharedUnreadable: 'Could not read the dictionary in the link',
    unencodable: (pairs) => `Pairs that Shift_JIS cannot hold were not used: ${pairs}`,
    rowPhrase: (line) => `Line ${line}, standard`,
    rowReplacement: (line) => `Line ${line}, dialect`,
    rowDelete: (line) => `Delete line ${line}`,
    goToLine: (line) => `Go to line ${line}`,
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
  const found = converter.matches(text);
  const converted = lazyBlocks ? converter.convert(text) : '';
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
    await navigator.clipboard.writeText(converter.convert(input.value));
    summary.textContent = say('copied');
  } catch {
    summary.textContent = say('copyFailed');
  }
}

// A file is UTF-8 when it decodes as such without error; otherwise it is taken as Shift_JIS,
// the only other encoding the library converts.
// The bytes of a file, or null after saying in `status` that it could not be read.
async function readBytes(file, status) {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    status.textContent = say('unreadable', file.name);
    return null;
  }
}

async function openFile(file) {
  if (!file) return;
  const bytes = await readBytes(file, fileStatus);
  if (!bytes) return;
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
  download(converter.convertBytes(bytes, encoding), name.replace(/(\.[^.]*)?$/, '-namari$1'), encoding);
  const left = encoding === 'shift_jis' ? converter.unencodable('shift_jis') : [];
  if (left.length > 0) {
    fileStatus.textContent = say('unencodable', left.map(([from, to]) => `${from} → ${to}`).join('、'));
  }
}

function download(bytes, name, encoding) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: `text/plain;charset=${encoding}` }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// A dictionary of tens of thousands of pairs lists this many of those the search finds: enough to
// look through, few enough to lay out at once.
const kListedPairs = 500;

function fillRows(body, pairs, isOwn = () => false) {
  const fragment = document.createDocumentFragment();
  for (const [original, replacement] of pairs) {
    const row = document.createElement('tr');
    for (const text of [original, replacement]) {
      const cell = document.createElement('td');
      cell.textContent = text;
      row.append(cell);
    }
    // The mark is generated content, so that the cells hold the pair alone.
    if (isOwn(original, replacement)) row.cells[0].dataset.own = say('mine');
    fragment.append(row);
  }
  body.replaceChildren(fragment);
}

function filterDictionary() {
  const query = search.value.trim();
  const total = converter.phraseCount();
  // Without a search, only the pairs listed are read: tens of thousands would take a long task.
  // A search reads them all, once for each dictionary.
  let found;
  let count = total;
  if (query === '') {
    found = converter.phrases(0, kListedPairs);
  } else {
    pairsInUse ??= converter.phrases();
    found = pairsInUse.filter((pair) => pair.some((text) => text.includes(query)));
    count = found.length;
  }
  fillRows(phraseRows, found.slice(0, kListedPairs), isOwnPair);
  dictionaryCount.textContent = say('shown', count, total, Math.min(count, kListedPairs));
}

/**
 * Whether a pair in use is one of the person's own: the converter of their pairs alone has its
 * phrase as a whole key with this replacement, the one match in the phrase.
 */
function isOwnPair(original, replacement) {
  if (mine === null) return false;
  // Without the built-in pairs, every pair in use is one's own.
  if (mine === converter) return true;
  const found = mine.matches(original);
  return found.length === 1 && found[0].length === original.length && found[0].replacement === replacement;
}


// ---- Your own dictionary ----------------------------------------------------------------------
// The converter in use: the built-in pairs, the person's own, or both. A text with a wrong line
// leaves the last good one in use and says what is wrong.
let converter = new Converter();
// All the pairs in use, read when a search first needs them.
let pairsInUse = null;
// The person's own pairs alone, to count and mark them in the list (the converter in use when the
// built-in pairs are off), and their number.
let mine = null;
let ownCount = 0;
let ownError = null;
let ownKept = true;
// The dictionary file as opened: saved byte for byte until the text is edited.
let openedDictionary = null;
// A dictionary that a link brought, until the person chooses what to do with it.
let pendingShare = null;

const kStoredText = 'namari-dictionary';
const kStoredBuiltin = 'namari-builtin';

// False when there is no storage (private windows, file: pages) or it is full: the dictionary
// then lasts for this visit.
function keep(key, value) {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

function loadKept() {
  let text = '';
  try {
    text = localStorage.getItem(kStoredText) ?? '';
    builtinSwitch.checked = localStorage.getItem(kStoredBuiltin) !== '0';
  } catch {
    // As above.
  }
  setDictionaryText(text);
  useDictionary();
}

// A dictionary this large is quick to edit only in the rows: a browser's own text box takes a
// large part of a second for each key over tens of thousands of lines, and its whole text is read
// for every update.
const kTableLines = 2000;
const ownTable = $('own-table');
const ownHead = ownTable.querySelector('.own-head');
const ownRows = $('own-rows');
const addButton = $('own-add');
const wrongButton = $('own-wrong');
// In the rows, the dictionary is kept as its lines, and joined only when the whole text is needed;
// null while the text box holds it.
let ownLines = null;
let ownText = null;

function dictionaryText() {
  if (!ownLines) return own.value;
  ownText ??= ownLines.join('\n');
  return ownText;
}

function moreLinesThan(text, limit) {
  for (let at = text.indexOf('\n'), lines = 1; at !== -1; at = text.indexOf('\n', at + 1)) {
    if (++lines > limit) return true;
  }
  return false;
}

// A whole new text: its size chooses the text box or the rows.
function setDictionaryText(text) {
  if (moreLinesThan(text, kTableLines)) {
    showRows(text);
    return;
  }
  ownLines = null;
  ownText = null;
  ownRows.replaceChildren();
  shownRows.clear();
  ownTable.hidden = true;
  addButton.hidden = true;
  own.hidden = false;
  $('own-tab').hidden = false;
  own.value = text;
}

function showRows(text) {
  const hadFocus = document.activeElement === own;
  // Line ends as the text box would have made them, so that both save the same file.
  ownLines = text.replace(/\r\n?/g, '\n').split('\n');
  ownText = null;
  own.value = '';
  own.hidden = true;
  own.removeAttribute('aria-invalid');
  $('own-tab').hidden = true;
  addButton.hidden = false;
  ownTable.hidden = false;
  ownTable.scrollTop = 0;
  drawRows(true);
  if (hadFocus) ownTable.focus();
}

function focusEditor() {
  (ownLines ? ownTable : own).focus();
}

// The rows in the document, by line index: those in view and a few around, and the one that holds
// the focus wherever it is, so that scrolling never takes the caret away.
const shownRows = new Map();
const rowLines = new WeakMap();
const kRowsAround = 8;
let rowHeight = 0;

function makeRow() {
  const row = document.createElement('div');
  row.className = 'own-row';
  row.setAttribute('role', 'row');
  const number = document.createElement('span');
  number.className = 'line-number';
  const phrase = document.createElement('input');
  const replacement = document.createElement('input');
  for (const field of [phrase, replacement]) {
    field.type = 'text';
    field.spellcheck = false;
    field.autocomplete = 'off';
  }
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = '×';
  for (const child of [number, phrase, replacement, remove]) {
    const cell = document.createElement('span');
    cell.setAttribute('role', 'cell');
    cell.append(child);
    row.append(cell);
  }
  row.fields = { number, phrase, replacement, remove };
  return row;
}

function fillRow(row, index) {
  rowLines.set(row, index);
  const line = ownLines[index];
  const tab = line.indexOf('\t');
  const { number, phrase, replacement, remove } = row.fields;
  const shown = index + 1;
  row.style.top = `${index * rowHeight}px`;
  row.setAttribute('aria-rowindex', String(index + 2));
  number.textContent = String(shown);
  // Only a changed value is written: writing the same one would move the caret of a field in use.
  const values = tab === -1 ? [line, ''] : [line.slice(0, tab), line.slice(tab + 1)];
  for (const [field, value] of [[phrase, values[0]], [replacement, values[1]]]) {
    if (field.value !== value) field.value = value;
  }
  phrase.setAttribute('aria-label', say('rowPhrase', shown));
  replacement.setAttribute('aria-label', say('rowReplacement', shown));
  remove.setAttribute('aria-label', say('rowDelete', shown));
  const wrong = ownError !== null && ownError.line === shown;
  row.classList.toggle('wrong', wrong);
  for (const field of [phrase, replacement]) {
    if (wrong) field.setAttribute('aria-invalid', 'true');
    else field.removeAttribute('aria-invalid');
  }
}

// `refresh` fills the rows already shown again, after lines were added, deleted or marked.
function drawRows(refresh = false) {
  if (!ownLines || ownTable.hidden) return;
  const count = ownLines.length;
  rowHeight ||= ownHead.getBoundingClientRect().height;
  ownRows.style.height = `${count * rowHeight}px`;
  ownTable.setAttribute('aria-rowcount', String(count + 1));
  const top = ownTable.scrollTop;
  const first = Math.max(0, Math.floor(top / rowHeight) - kRowsAround);
  const end = Math.min(count, Math.ceil((top + ownTable.clientHeight) / rowHeight) + kRowsAround);
  const focused = document.activeElement?.closest('.own-row');
  let next = null;
  for (const [index, row] of shownRows) {
    if (index >= count || ((index < first || index >= end) && row !== focused)) {
      row.remove();
      shownRows.delete(index);
    } else if (refresh) {
      fillRow(row, index);
    }
  }
  // The document order is the lines' order, so that Tab walks down the rows.
  for (const [index, row] of shownRows) {
    if (index >= end && (next === null || index < rowLines.get(next))) next = row;
  }
  for (let index = end - 1; index >= first; --index) {
    let row = shownRows.get(index);
    if (!row) {
      row = makeRow();
      fillRow(row, index);
      shownRows.set(index, row);
      ownRows.insertBefore(row, next);
    }
    next = row;
  }
}

// Focuses a field of line `index` (0-based), scrolled into view, and returns it.
function focusLine(index, field) {
  if (index < 0 || index >= ownLines.length) return null;
  const top = index * rowHeight;
  const bottom = top + rowHeight + ownHead.offsetHeight;
  if (top < ownTable.scrollTop) ownTable.scrollTop = top;
  else if (bottom > ownTable.scrollTop + ownTable.clientHeight) ownTable.scrollTop = bottom - ownTable.clientHeight;
  drawRows();
  const target = shownRows.get(index)?.fields[field];
  target?.focus();
  return target;
}

// Line `index` with its fields' values. A line without a TAB gets one only when its replacement
// is written, so that a note or an empty line stays as it was.
function lineOf(index, phrase, replacement) {
  return ownLines[index].includes('\t') || replacement !== '' ? `${phrase}\t${replacement}` : phrase;
}

// A field's edit rewrites its line alone.
function rowEdited(event) {
  const row = event.target.closest('.own-row');
  const index = rowLines.get(row);
  ownLines[index] = lineOf(index, row.fields.phrase.value, row.fields.replacement.value);
  ownText = null;
  dictionaryEdited();
}

// A field drops the line ends of what is pasted into it; lines pasted go into the text as lines,
// at the caret, which ends after them, as in the text box.
function pasteLines(event) {
  const pasted = (event.clipboardData?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n');
  if (!pasted.includes('\n')) return;
  event.preventDefault();
  const field = event.target;
  const row = field.closest('.own-row');
  const index = rowLines.get(row);
  const { phrase, replacement } = row.fields;
  const values = [phrase, replacement].map((each) =>
    each === field ? each.value.slice(0, each.selectionStart) + pasted + each.value.slice(each.selectionEnd) : each.value,
  );
  const line = lineOf(index, ...values);
  const caret = field.selectionStart + pasted.length + (field === phrase ? 0 : phrase.value.length + 1);
  const lines = line.split('\n');
  ownLines.splice(index, 1, ...lines);
  ownText = null;
  drawRows(true);
  const last = lines.at(-1);
  const at = caret - line.lastIndexOf('\n', caret - 1) - 1;
  const tab = last.indexOf('\t');
  const [name, offset] = tab === -1 || at <= tab ? ['phrase', at] : ['replacement', at - tab - 1];
  focusLine(index + lines.length - 1, name)?.setSelectionRange(offset, offset);
  dictionaryEdited();
}

function deleteLine(index) {
  ownLines.splice(index, 1);
  if (ownLines.length === 0) ownLines.push('');
  ownText = null;
  drawRows(true);
  focusLine(Math.min(index, ownLines.length - 1), 'remove');
  dictionaryEdited();
}

// The new line goes at the end; a last line already empty is used as it is.
function addLine() {
  if (ownLines.at(-1) !== '') {
    ownLines.push('');
    ownText = null;
    dictionaryEdited();
  }
  drawRows();
  focusLine(ownLines.length - 1, 'phrase');
}

const rowMoves = { ArrowUp: -1, ArrowDown: 1 };
function moveAmongRows(event) {
  const row = event.target.closest('.own-row');
  if (!row || !(event.key in rowMoves) || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const field = Object.keys(row.fields).find((name) => row.fields[name] === event.target);
  event.preventDefault();
  focusLine(rowLines.get(row) + rowMoves[event.key], field);
}

// Makes the converter from the dictionary; returns false and keeps the last one on a wrong line.
// The output follows at once; the list and the count of one's own pairs each read every pair,
// which for a large dictionary is a task of its own after the output, so a key pressed meanwhile
// waits for one of them at most.
let updates = 0;
function useDictionary() {
  clearTimeout(pendingUpdate);
  const text = dictionaryText();
  const builtin = builtinSwitch.checked;
  let next;
  try {
    next = new Converter({ dictionary: text, builtin });
  } catch (error) {
    if (!(error instanceof DictionaryError)) throw error;
    ownError = error;
    showOwnState();
    return false;
  }
  // The marks wait for the new pairs of one's own.
  if (mine !== null && mine !== converter) mine.free();
  mine = null;
  converter.free();
  converter = next;
  pairsInUse = null;
  ownError = null;
  const update = ++updates;
  render();
  let nextMine = null;
  const steps = [
    () => {
      ownKept = keep(kStoredText, text) && keep(kStoredBuiltin, builtin ? '1' : '0');
      filterDictionary();
    },
    () => {
      nextMine = builtin ? new Converter({ dictionary: text, builtin: false }) : converter;
    },
    () => {
      mine = nextMine;
      ownCount = mine.phraseCount();
      showOwnState();
      filterDictionary();
    },
  ];
  if (text.length < kQuickDictionary) {
    for (const step of steps) step();
  } else {
    const runFrom = (i) => {
      if (update !== updates) {
        if (nextMine !== null && nextMine !== converter) nextMine.free();
        return;
      }
      steps[i]();
      if (i + 1 < steps.length) setTimeout(runFrom, 0, i + 1);
    };
    setTimeout(runFrom, 0, 0);
    showOwnState();
  }
  return true;
}

function showOwnState() {
  ownStatus.textContent = ownError
    ? say('wrongLine', ownError.line, ownError.reason)
    : `${say('ownCount', ownCount)}${ownKept ? '' : ` ${say('notKept')}`}`;
  ownStatus.classList.toggle('error', ownError !== null);
  if (ownError && !ownLines) own.setAttribute('aria-invalid', 'true');
  else own.removeAttribute('aria-invalid');
  wrongButton.hidden = !(ownError && ownLines);
  if (ownError) wrongButton.textContent = say('goToLine', ownError.line);
  drawRows(true);
}

// Below this many UTF-16 units the dictionary is remade at every key; above, once the keys rest.
const kQuickDictionary = 20000;
let pendingUpdate = 0;
function dictionaryEdited() {
  openedDictionary = null;
  clearTimeout(pendingUpdate);
  if (!ownLines && own.value.length > kTableLines && moreLinesThan(own.value, kTableLines)) showRows(own.value);
  if (!ownLines && own.value.length < kQuickDictionary) useDictionary();
  else pendingUpdate = setTimeout(useDictionary, 250);
}

// Tab moves the focus, as everywhere on the page; the button writes one into the text instead.
function insertTab() {
  const { selectionStart, selectionEnd } = own;
  own.setRangeText('\t', selectionStart, selectionEnd, 'end');
  own.focus();
  dictionaryEdited();
}

async function openDictionary(file) {
  if (!file) return;
  const bytes = await readBytes(file, ownFileStatus);
  if (!bytes) return;
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    ownFileStatus.textContent = say('notUtf8', file.name);
    return;
  }
  setDictionaryText(text);
  useDictionary();
  openedDictionary = { name: file.name, bytes };
  ownFileStatus.textContent = say('ownOpened', file.name);
}

// UTF-8, as namari-utf8 -d reads it; a file opened and not edited goes back as it came.
function saveDictionary() {
  const bytes = openedDictionary?.bytes ?? new TextEncoder().encode(dictionaryText());
  download(bytes, openedDictionary?.name ?? 'namari-dictionary.tsv', 'utf-8');
}

// The link holds the dictionary in its fragment, which never reaches a server: deflated, then
// base64url. `b=0` says the built-in pairs were off.
async function pipeBytes(bytes, transform) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());
}

async function shareDictionary() {
  const packed = await pipeBytes(new TextEncoder().encode(dictionaryText()), new CompressionStream('deflate-raw'));
  let binary = '';
  for (const byte of packed) binary += String.fromCharCode(byte);
  const encoded = btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
  const link = `${location.href.replace(/#.*$/, '')}#d=${encoded}${builtinSwitch.checked ? '' : '&b=0'}`;
  try {
    await navigator.clipboard.writeText(link);
    ownFileStatus.textContent = say('linkCopied');
  } catch {
    ownFileStatus.textContent = say('copyFailed');
  }
}

async function openShared() {
  const fields = new URLSearchParams(location.hash.slice(1));
  const encoded = fields.get('d');
  if (encoded === null) return;
  pendingShare = { text: null, builtin: fields.get('b') !== '0', pairs: [], error: null };
  try {
    const binary = atob(encoded.replaceAll('-', '+').replaceAll('_', '/'));
    const bytes = Uint8Array.from(binary, (character) => character.charCodeAt(0));
    const text = new TextDecoder('utf-8', { fatal: true }).decode(await pipeBytes(bytes, new DecompressionStream('deflate-raw')));
    const reader = new Converter({ dictionary: text, builtin: false });
    pendingShare.pairs = reader.phrases();
    reader.free();
    pendingShare.text = text;
  } catch (error) {
    pendingShare.error = error;
  }
  showShared();
  // The question comes first: it is what the person opened the link for.
  shared.focus();
}

function showShared() {
  const { pairs, error } = pendingShare;
  shared.hidden = false;
  $('shared-summary').textContent =
    error instanceof DictionaryError
      ? say('sharedWrong', error.line, error.reason)
      : error
        ? say('sharedUnreadable')
        : say('sharedSummary', pairs.length);
  fillRows($('shared-pairs'), pairs.slice(0, kListedPairs));
  for (const id of ['shared-replace', 'shared-append']) $(id).disabled = pendingShare.text === null;
}

function settleShared(choice) {
  const { text, builtin } = pendingShare;
  pendingShare = null;
  shared.hidden = true;
  history.replaceState(null, '', location.href.replace(/#.*$/, ''));
  if (choice === 'replace') {
    setDictionaryText(text);
    builtinSwitch.checked = builtin;
  } else if (choice === 'append') {
    const current = dictionaryText();
    setDictionaryText(current + (current === '' || current.endsWith('\n') ? '' : '\n') + text);
  }
  if (choice !== 'dismiss') {
    openedDictionary = null;
    useDictionary();
  }
  focusEditor();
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
  showOwnState();
  if (pendingShare) showShared();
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
own.addEventListener('input', dictionaryEdited);
builtinSwitch.addEventListener('change', useDictionary);
$('own-tab').addEventListener('click', insertTab);
addButton.addEventListener('click', addLine);
wrongButton.addEventListener('click', () => focusLine(ownError.line - 1, 'phrase'));
ownRows.addEventListener('input', rowEdited);
ownRows.addEventListener('keydown', moveAmongRows);
ownRows.addEventListener('paste', pasteLines);
ownRows.addEventListener('click', (event) => {
  const row = event.target.closest('.remove')?.closest('.own-row');
  if (row) deleteLine(rowLines.get(row));
});
ownTable.addEventListener('scroll', () => drawRows(), { passive: true });
window.addEventListener('resize', () => drawRows());
ownFileInput.addEventListener('change', () => openDictionary(ownFileInput.files[0]));
$('own-save').addEventListener('click', saveDictionary);
$('own-share').addEventListener('click', shareDictionary);
for (const choice of ['replace', 'append', 'dismiss']) {
  $(`shared-${choice}`).addEventListener('click', () => settleShared(choice));
}
window.addEventListener('hashchange', openShared);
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
let saved = null;
try {
  saved = localStorage.getItem('namari-language');
} catch {
  // As above: no storage, no remembered choice.
}
loadKept();
setLanguage(saved === 'en' ? 'en' : 'ja');
openShared();

// Offline use needs a service worker, which browsers allow only on http(s).
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('./sw.js').catch(() => {
    // Without it the page still works, only not offline.
  });
}
