// The page's wiring: each control to what it does, the language, and the start. What they do is
// in the modules named for it: strings.js (both languages), output.js (the converting pane and its
// marks), files.js (text files), dictionary.js (one's own dictionary in use), editor.js (its text
// box and rows), pairs.js (the list of pairs), keeping.js (keeping and sharing the dictionary).
import { version } from 'namari';
import {
  copyBuiltinPairs,
  dictionaryEdited,
  goToFinding,
  ownError,
  showOwnState,
  useDictionary,
  wrongButton,
} from './dictionary.js';
import {
  addButton,
  addLine,
  deleteLine,
  drawRows,
  focusLine,
  insertTab,
  moveAmongRows,
  own,
  ownRows,
  ownTable,
  pasteLines,
  rowEdited,
  rowLines,
} from './editor.js';
import { openFile, releaseFile, saveFile } from './files.js';
import { isSharePending, loadKept, openDictionary, openShared, saveDictionary, settleShared, shareDictionary, showShared } from './keeping.js';
import { copyResult, fillBlock, focusedMark, followTooltip, input, moveAmongMarks, placeTooltip, render } from './output.js';
import { filterDictionary } from './pairs.js';
import { language, say, translatePage } from './strings.js';

const $ = (id) => document.getElementById(id);
const output = $('output');
const languageButton = $('language');
const builtinSwitch = $('builtin');
const ownFileInput = $('own-file');

function setLanguage(next) {
  translatePage(next);
  const [other, label] = say('switchTo');
  languageButton.lang = other;
  languageButton.textContent = label;
  render();
  filterDictionary();
  showOwnState();
  if (isSharePending()) showShared();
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
output.addEventListener('scroll', followTooltip);
// The event does not bubble; capture sees it for every block.
output.addEventListener(
  'contentvisibilityautostatechange',
  (event) => {
    if (!event.skipped) fillBlock(event.target);
  },
  { capture: true },
);
$('copy').addEventListener('click', copyResult);
$('file').addEventListener('change', (event) => openFile(event.target.files[0]));
$('save').addEventListener('click', saveFile);
$('search').addEventListener('input', filterDictionary);
$('unfired').addEventListener('change', filterDictionary);
own.addEventListener('input', dictionaryEdited);
builtinSwitch.addEventListener('change', useDictionary);
$('own-tab').addEventListener('click', insertTab);
addButton.addEventListener('click', addLine);
wrongButton.addEventListener('click', () => focusLine(ownError.line - 1, 'phrase'));
$('own-findings').addEventListener('click', goToFinding);
$('own-copy-builtin').addEventListener('click', copyBuiltinPairs);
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
