// One's own dictionary in use: the converter made from the editor's text at each edit, and what
// the page says of it.
import { Converter, DictionaryError } from 'namari';
import { dictionaryText, drawRows, kTableLines, moreLinesThan, own, ownLines, showRows } from './editor.js';
import { forgetOpenedDictionary, kStoredBuiltin, kStoredText, keep } from './keeping.js';
import { render } from './output.js';
import { filterDictionary, forgetPairs } from './pairs.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
const ownStatus = $('own-status');
const builtinSwitch = $('builtin');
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

// Makes the converter from the dictionary; returns false and keeps the last one on a wrong line.
// The output follows at once; the list and the count of one's own pairs each read every pair,
// which for a large dictionary is a task of its own after the output, so a key pressed meanwhile
// waits for one of them at most.
let updates = 0;
export function useDictionary() {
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

export function showOwnState() {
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
export function dictionaryEdited() {
  forgetOpenedDictionary();
  clearTimeout(pendingUpdate);
  if (!ownLines && own.value.length > kTableLines && moreLinesThan(own.value, kTableLines)) showRows(own.value);
  if (!ownLines && own.value.length < kQuickDictionary) useDictionary();
  else pendingUpdate = setTimeout(useDictionary, 250);
}
