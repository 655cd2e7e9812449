// The list of the pairs in use, with a search over both columns, one's own pairs marked, and how
// many times each fired in the text being converted.
import { converter, mine } from './dictionary.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
const search = $('search');
const dictionaryCount = $('dictionary-count');
const phraseRows = $('phrases');
const unfiredOnly = $('unfired');

// A dictionary of tens of thousands of pairs lists this many of those the search finds: enough to
// look through, few enough to lay out at once.
export const kListedPairs = 500;

// All the pairs in use, read when a search first needs them.
let pairsInUse = null;

/** Drops the pairs read from the converter that was in use. */
export function forgetPairs() {
  pairsInUse = null;
}

// How many times each phrase fired in the text being converted, by phrase: one pair in use has it.
let fired = new Map();
let pendingFilter = 0;

/**
 * Counts the phrases of the output's matches. The list shows the counts at once; listing only the
 * pairs that did not fire waits for the keys to rest, as it reads every pair in use.
 */
export function countFired(found) {
  fired = new Map();
  for (const { original } of found) fired.set(original, (fired.get(original) ?? 0) + 1);
  clearTimeout(pendingFilter);
  if (unfiredOnly.checked) pendingFilter = setTimeout(filterDictionary, 150);
  for (const row of phraseRows.rows) showFired(row.cells[2], row.cells[0].textContent);
}

/** How many times the pair of `phrase` fired in the text being converted. */
export function firedCount(phrase) {
  return fired.get(phrase) ?? 0;
}

function showFired(cell, phrase) {
  const count = firedCount(phrase);
  // Only a changed count is written, so that the rows are laid out again only where it changed.
  if (cell.textContent === String(count)) return;
  cell.textContent = String(count);
  cell.classList.toggle('none', count === 0);
}

/** Fills a table's body with pairs; with `counted`, each with how many times it fired. */
export function fillRows(body, pairs, isOwn = () => false, counted = false) {
  const fragment = document.createDocumentFragment();
  for (const [original, replacement] of pairs) {
    const row = document.createElement('tr');
    for (const text of [original, replacement]) {
      const cell = document.createElement('td');
      cell.textContent = text;
      row.append(cell);
    }
    if (counted) {
      const count = row.insertCell();
      count.className = 'fired';
      showFired(count, original);
    }
    // The mark is generated content, so that the cells hold the pair alone.
    if (isOwn(original, replacement)) row.cells[0].dataset.own = say('mine');
    fragment.append(row);
  }
  body.replaceChildren(fragment);
}

export function filterDictionary() {
  clearTimeout(pendingFilter);
  const query = search.value.trim();
  const unfired = unfiredOnly.checked;
  const total = converter.phraseCount();
  // Without a search, only the pairs listed are read: tens of thousands would take a long task.
  // A search, or the pairs that did not fire, read them all, once for each dictionary.
  let found;
  let count = total;
  if (query === '' && !unfired) {
    found = converter.phrases(0, kListedPairs);
  } else {
    pairsInUse ??= converter.phrases();
    found = pairsInUse.filter(
      (pair) => (query === '' || pair.some((text) => text.includes(query))) && !(unfired && fired.has(pair[0])),
    );
    count = found.length;
  }
  fillRows(phraseRows, found.slice(0, kListedPairs), isOwnPair, true);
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
