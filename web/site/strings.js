// The page's words in both languages: Japanese is the page's own and read from the document;
// English, the library's reasons in Japanese and the messages built at run time are kept here.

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
  firedColumn: 'Fired',
  unfiredLabel: 'Only pairs that did not fire in the text above',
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
  copyBuiltin: 'Copy the built-in pairs into mine',
  ownOpen: 'Open a dictionary file',
  ownSave: 'Save dictionary',
  ownShare: 'Copy share link',
  sharedHeading: 'Shared dictionary',
  sharedReplace: 'Replace my dictionary',
  sharedAppend: 'Add to my dictionary',
  sharedDismiss: 'Do not use',
  footer: 'Works offline once opened.',
};

// The library's reasons for a wrong dictionary line and its warnings, for the Japanese page.
const reasons = {
  'no TAB between the phrase and the replacement': '標準語の語と方言の語の間にタブがありません',
  'the phrase is empty': '標準語の語が空です',
  'the phrase holds a CR': '標準語の語に CR があります',
  'the phrase holds a NUL byte': '標準語の語に NUL 文字があります',
  'the phrase is not well-formed UTF-8': '標準語の語に対になっていないサロゲートがあります',
  'the replacement is not well-formed UTF-8': '方言の語に対になっていないサロゲートがあります',
  'a space before the TAB belongs to the phrase': 'タブの前の空白は標準語の語に入ります',
  'an ideographic space before the TAB belongs to the phrase': 'タブの前の全角空白は標準語の語に入ります',
  'a space after the TAB belongs to the replacement': 'タブの後の空白は方言の語に入ります',
  'an ideographic space after the TAB belongs to the replacement': 'タブの後の全角空白は方言の語に入ります',
  'a space at the end of the line belongs to the replacement': '行末の空白は方言の語に入ります',
  'an ideographic space at the end of the line belongs to the replacement': '行末の全角空白は方言の語に入ります',
  'a second TAB belongs to the replacement': '二つ目のタブは方言の語に入ります',
  'the text holds no pair': '組が一つもありません',
  'the file looks like UTF-16; save it as UTF-8': 'UTF-16 のファイルのようです。UTF-8 で保存してください',
  'the file looks like Shift_JIS; save it as UTF-8': 'Shift_JIS のファイルのようです。UTF-8 で保存してください',
};

/** The earlier line that the checker's reason for a phrase given again names, or 0. */
export function earlierLine(reason) {
  return Number(/^the phrase was given on line (\d+) too; this line wins$/.exec(reason)?.[1] ?? 0);
}

/** A reason of the library in Japanese; one it does not know as it is. */
function japaneseReason(reason) {
  const earlier = earlierLine(reason);
  if (earlier) return `同じ標準語の語が ${earlier} 行目にもあります。この行が使われます`;
  return reasons[reason] ?? reason;
}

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
      `${line} 行目: ${japaneseReason(reason)}。直すまでは、前の正しい辞書を使います。`,
    ownOpened: (name) => `${name} を開きました`,
    linkCopied: '共有リンクをコピーしました',
    notUtf8: (name, reason) => `${name} は UTF-8 ではないので、辞書として開けません${reason ? `: ${japaneseReason(reason)}` : ''}`,
    notKept: 'この辞書はブラウザーに残せませんでした (大きすぎるか、保存が許されていません)。ファイルに保存してください。',
    sharedSummary: (n) => `リンクの辞書には ${n} 組あります。使いますか。自分の辞書は、選ぶまで変わりません。`,
    sharedWrong: (line, reason) => `リンクの辞書は ${line} 行目が正しくありません: ${japaneseReason(reason)}`,
    sharedUnreadable: 'リンクの辞書を読めませんでした',
    unencodable: (pairs) => `Shift_JIS で書けない組は使いませんでした: ${pairs}`,
    rowPhrase: (line) => `${line} 行目の標準語`,
    rowReplacement: (line) => `${line} 行目の方言`,
    rowDelete: (line) => `${line} 行目を消す`,
    goToLine: (line) => `${line} 行目へ`,
    finding: (line, reason, warning) => `${line ? `${line} 行目` : '辞書'}${warning ? ' (注意)' : ''}: ${japaneseReason(reason)}`,
    moreFindings: (n) => `ほかに ${n} 件あります`,
    findings: '辞書の誤りと注意',
    builtinNote: (version) => `# namari ${version} の組みこみの組`,
    ownNote: '# 自分の組',
    builtinCopied: (n) => `組みこみの組 ${n} 組を自分の辞書に写し、組みこみの組を切りました。書きかえも消しもできます。`,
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
    notUtf8: (name, reason) => `${name} is not UTF-8, so it cannot be opened as a dictionary${reason ? `: ${reason}` : ''}`,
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
    finding: (line, reason, warning) => `${line ? `Line ${line}` : 'The dictionary'}${warning ? ' (warning)' : ''}: ${reason}`,
    moreFindings: (n) => `and ${n} more`,
    findings: 'Errors and warnings in your dictionary',
    builtinNote: (version) => `# The built-in pairs of namari ${version}`,
    ownNote: '# My own pairs',
    builtinCopied: (n) =>
      `Copied ${n} built-in pair${n === 1 ? '' : 's'} into your dictionary and switched the built-in pairs off. Change or delete any of them.`,
  },
};

/** The page's language, 'ja' or 'en'. */
export let language = 'ja';

/** The message `key` in the page's language, made from `args` when it is built at run time. */
export const say = (key, ...args) => {
  const message = messages[language][key];
  return typeof message === 'function' ? message(...args) : message;
};

const japanese = {};
const translatedAttributes = [
  ['i18nPlaceholder', 'placeholder'],
  ['i18nContent', 'content'],
];
/** Puts the page's own text and attributes into `next`, remembering the Japanese as it goes. */
export function translatePage(next) {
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
}
