// The list of the pairs in use, with a search over both columns, one's own pairs marked.
import { converter, mine } from './dictionary.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
const search = $('search');
const dictionaryCount = $('dictionary-count');
const phraseRows = $('phrases');

// A dictionary of tens of thousands of pairs lists this many of those the search finds: enough to
// look through, few enough to lay out at once.
export const kListedPairs = 500;

// All the pairs in use, read when a search first needs them.
let pairsInUse = null;

/** Drops the pairs read from the converter that was in use. */
export function forgetPairs() {
  pairsInUse = null;
}

export function fillRows(body, pairs, isOwn = () => false) {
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

export function filterDictionary() {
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
