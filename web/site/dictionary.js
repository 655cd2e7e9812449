// One's own dictionary in use: the converter made from the editor's text at each edit, and what
// the page says of it.
import { Converter, DictionaryError, check, phrases, version } from 'namari';
import { dictionaryText, drawRows, focusEditor, goToLine, kTableLines, moreLinesThan, own, ownLines, setDictionaryText, showRows } from './editor.js';
import { forgetOpenedDictionary, kStoredBuiltin, kStoredText, keep } from './keeping.js';
import { render } from './output.js';
import { filterDictionary, forgetPairs } from './pairs.js';
import { earlierLine, say } from './strings.js';

const $ = (id) => document.getElementById(id);
const ownStatus = $('own-status');
const ownFindings = $('own-findings');
const builtinSwitch = $('builtin');
const copyBuiltinButton = $('own-copy-builtin');
const ownFileStatus = $('own-file-status');
export const wrongButton = $('own-wrong');

// The converter in use: the built-in pairs, the person's own, or both. A text with a wrong line
// leaves the last good one in use and says what is wrong.
export let converter = new Converter();
// The person's own pairs alone, to count and mark them in the list (the converter in use when the
// built-in pairs are off), and their number.
export let mine = null;
let ownCount = 0;
export let ownError = null;
let ownKept = true;
// The checker's findings for the text in the editor, and the lines they are on.
let findings = [];
export const findingsAt = new Map();
// The lines whose phrase a later line gives again, which wins.
export const overriddenLines = new Set();
// Beyond this many, the list says how many more there are; the rows still mark every line.
const kListedFindings = 50;

// Makes the converter from the dictionary; returns false and keeps the last one on a wrong line.
// The output follows at once; the list and the count of one's own pairs each read every pair,
// which for a large dictionary is a task of its own after the output, so a key pressed meanwhile
// waits for one of them at most.
let updates = 0;
export function useDictionary() {
  clearTimeout(pendingUpdate);
  const text = dictionaryText();
  const builtin = builtinSwitch.checked;
  checkDictionary(text);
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
  forgetPairs();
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

function checkDictionary(text) {
  // An empty editor is no mistake.
  findings = text === '' ? [] : check(text);
  findingsAt.clear();
  overriddenLines.clear();
  for (const finding of findings) {
    const earlier = earlierLine(finding.reason);
    if (earlier) overriddenLines.add(earlier);
    const marks = findingsAt.get(finding.line) ?? { error: false, reasons: [] };
    marks.error ||= !finding.warning;
    marks.reasons.push(finding);
    findingsAt.set(finding.line, marks);
  }
}

// Each finding a button to its line; the one for the text as a whole, text alone.
function showFindings() {
  const items = findings.slice(0, kListedFindings).map(({ line, reason, warning }) => {
    const item = document.createElement('li');
    item.className = warning ? 'warning' : 'error';
    const text = say('finding', line, reason, warning);
    if (line === 0) {
      item.textContent = text;
    } else {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'finding';
      button.dataset.line = String(line);
      button.textContent = text;
      item.append(button);
    }
    return item;
  });
  if (findings.length > kListedFindings) {
    const more = document.createElement('li');
    more.textContent = say('moreFindings', findings.length - kListedFindings);
    items.push(more);
  }
  ownFindings.replaceChildren(...items);
  ownFindings.hidden = items.length === 0;
  ownFindings.setAttribute('aria-label', say('findings'));
}

/** Goes to the line of the finding clicked. */
export function goToFinding(event) {
  const button = event.target.closest('.finding');
  if (button) goToLine(Number(button.dataset.line));
}

/**
 * Writes the built-in pairs into one's own dictionary, before one's own pairs, and switches the
 * built-in pairs off: the conversion stays as it was, and each pair can be changed or deleted.
 * One's own pairs still win, as later lines; a built-in pair whose phrase they give is left out.
 */
export function copyBuiltinPairs() {
  const text = dictionaryText();
  let given = new Set();
  try {
    const reader = new Converter({ dictionary: text, builtin: false });
    given = new Set(reader.phrases().map(([phrase]) => phrase));
    reader.free();
  } catch (error) {
    // A text with a wrong line gets them all; the line stays to be fixed.
    if (!(error instanceof DictionaryError)) throw error;
  }
  const copied = phrases().filter(([phrase]) => !given.has(phrase));
  const lines = [say('builtinNote', version), ...copied.map((pair) => pair.join('\t'))];
  if (text !== '') lines.push(say('ownNote'), text);
  setDictionaryText(lines.join('\n'));
  builtinSwitch.checked = false;
  dictionaryEdited();
  ownFileStatus.textContent = say('builtinCopied', copied.length);
  focusEditor();
}

export function showOwnState() {
  ownStatus.textContent = ownError
    ? say('wrongLine', ownError.line, ownError.reason)
    : `${say('ownCount', ownCount)}${ownKept ? '' : ` ${say('notKept')}`}`;
  ownStatus.classList.toggle('error', ownError !== null);
  if (ownError && !ownLines) own.setAttribute('aria-invalid', 'true');
  else own.removeAttribute('aria-invalid');
  wrongButton.hidden = !(ownError && ownLines);
  if (ownError) wrongButton.textContent = say('goToLine', ownError.line);
  copyBuiltinButton.disabled = !builtinSwitch.checked;
  showFindings();
  drawRows(true);
}

// Below this many UTF-16 units the dictionary is remade at every key; above, once the keys rest.
const kQuickDictionary = 20000;
let pendingUpdate = 0;
export function dictionaryEdited() {
  forgetOpenedDictionary();
  clearTimeout(pendingUpdate);
  if (!ownLines && own.value.length > kTableLines && moreLinesThan(own.value, kTableLines)) showRows(own.value);
  if (!ownLines && own.value.length < kQuickDictionary) useDictionary();
  else pendingUpdate = setTimeout(useDictionary, 250);
}
