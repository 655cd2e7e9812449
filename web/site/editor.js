// The editor of one's own dictionary: a text box, or past kTableLines lines, rows of which only
// those in view are in the document.
import { dictionaryEdited, findingsAt, overriddenLines } from './dictionary.js';
import { firedCount } from './pairs.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
export const own = $('own');

// A dictionary this large is quick to edit only in the rows: a browser's own text box takes a
// large part of a second for each key over tens of thousands of lines, and its whole text is read
// for every update.
export const kTableLines = 2000;
export const ownTable = $('own-table');
const ownHead = ownTable.querySelector('.own-head');
export const ownRows = $('own-rows');
export const addButton = $('own-add');
// In the rows, the dictionary is kept as its lines, and joined only when the whole text is needed;
// null while the text box holds it.
export let ownLines = null;
let ownText = null;

export function dictionaryText() {
  if (!ownLines) return own.value;
  ownText ??= ownLines.join('\n');
  return ownText;
}

export function moreLinesThan(text, limit) {
  for (let at = text.indexOf('\n'), lines = 1; at !== -1; at = text.indexOf('\n', at + 1)) {
    if (++lines > limit) return true;
  }
  return false;
}

// A whole new text: its size chooses the text box or the rows.
export function setDictionaryText(text) {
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

export function showRows(text) {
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

export function focusEditor() {
  (ownLines ? ownTable : own).focus();
}

// The rows in the document, by line index: those in view and a few around, and the one that holds
// the focus wherever it is, so that scrolling never takes the caret away.
const shownRows = new Map();
export const rowLines = new WeakMap();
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
  const fired = document.createElement('span');
  fired.className = 'row-fired';
  for (const child of [number, phrase, replacement, fired, remove]) {
    const cell = document.createElement('span');
    cell.setAttribute('role', 'cell');
    cell.append(child);
    row.append(cell);
  }
  row.fields = { number, phrase, replacement, remove };
  row.fired = fired;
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
  // A line the checker found wrong, or warns of, is marked, its reasons given to the pointer and
  // to screen readers.
  const marks = findingsAt.get(shown);
  const wrong = marks?.error ?? false;
  row.classList.toggle('wrong', wrong);
  row.classList.toggle('warned', marks !== undefined && !wrong);
  const reasons = marks ? marks.reasons.map(({ reason, warning }) => say('finding', shown, reason, warning)).join('\n') : '';
  if (row.title !== reasons) row.title = reasons;
  for (const field of [phrase, replacement]) {
    if (wrong) field.setAttribute('aria-invalid', 'true');
    else field.removeAttribute('aria-invalid');
  }
  if (reasons) phrase.setAttribute('aria-description', reasons);
  else phrase.removeAttribute('aria-description');
  showRowFired(row, index);
}

// How many times the line's pair fired in the text being converted; nothing for a line that holds
// no pair in use: a note, a wrong line, or one whose phrase a later line gives again.
function showRowFired(row, index) {
  const line = ownLines[index];
  const tab = line.indexOf('\t');
  const inUse = tab > 0 && !line.startsWith('#') && !findingsAt.get(index + 1)?.error && !overriddenLines.has(index + 1);
  const text = inUse ? String(firedCount(line.slice(0, tab))) : '';
  if (row.fired.textContent !== text) row.fired.textContent = text;
}

/** Shows the counts of the rows in the document again, after the text being converted changed. */
export function showRowsFired() {
  for (const [index, row] of shownRows) showRowFired(row, index);
}

// `refresh` fills the rows already shown again, after lines were added, deleted or marked.
export function drawRows(refresh = false) {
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
export function focusLine(index, field) {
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

/** Shows 1-based `line` of the dictionary: its row's phrase in the rows, the line selected in the box. */
export function goToLine(line) {
  if (ownLines) {
    focusLine(line - 1, 'phrase');
    return;
  }
  let start = 0;
  for (let at = 1; at < line; ++at) {
    const next = own.value.indexOf('\n', start);
    if (next === -1) break;
    start = next + 1;
  }
  const end = own.value.indexOf('\n', start);
  own.focus();
  own.setSelectionRange(start, end === -1 ? own.value.length : end);
}

// Line `index` with its fields' values. A line without a TAB gets one only when its replacement
// is written, so that a note or an empty line stays as it was.
function lineOf(index, phrase, replacement) {
  return ownLines[index].includes('\t') || replacement !== '' ? `${phrase}\t${replacement}` : phrase;
}

// A field's edit rewrites its line alone.
export function rowEdited(event) {
  const row = event.target.closest('.own-row');
  const index = rowLines.get(row);
  ownLines[index] = lineOf(index, row.fields.phrase.value, row.fields.replacement.value);
  ownText = null;
  dictionaryEdited();
}

// A field drops the line ends of what is pasted into it; lines pasted go into the text as lines,
// at the caret, which ends after them, as in the text box.
export function pasteLines(event) {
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

export function deleteLine(index) {
  ownLines.splice(index, 1);
  if (ownLines.length === 0) ownLines.push('');
  ownText = null;
  drawRows(true);
  focusLine(Math.min(index, ownLines.length - 1), 'remove');
  dictionaryEdited();
}

// The new line goes at the end; a last line already empty is used as it is.
export function addLine() {
  if (ownLines.at(-1) !== '') {
    ownLines.push('');
    ownText = null;
    dictionaryEdited();
  }
  drawRows();
  focusLine(ownLines.length - 1, 'phrase');
}

const rowMoves = { ArrowUp: -1, ArrowDown: 1 };
export function moveAmongRows(event) {
  const row = event.target.closest('.own-row');
  if (!row || !(event.key in rowMoves) || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const field = Object.keys(row.fields).find((name) => row.fields[name] === event.target);
  event.preventDefault();
  focusLine(rowLines.get(row) + rowMoves[event.key], field);
}

// Tab moves the focus, as everywhere on the page; the button writes one into the text instead.
export function insertTab() {
  const { selectionStart, selectionEnd } = own;
  own.setRangeText('\t', selectionStart, selectionEnd, 'end');
  own.focus();
  dictionaryEdited();
}
