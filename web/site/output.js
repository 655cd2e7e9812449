// The converting pane: the text box, and the output with a mark on each replaced phrase that shows
// its original on hover or keyboard focus.
import { converter } from './dictionary.js';
import { showRowsFired } from './editor.js';
import { countFired } from './pairs.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
export const input = $('input');
const output = $('output');
const summary = $('summary');
const tooltip = $('tooltip');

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
export function render() {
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
  countFired(found);
  showRowsFired();
}

// Gives a block its marks, once.
export function fillBlock(block) {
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

export function moveAmongMarks(event) {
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
export function placeTooltip(mark) {
  tooltipMark = mark;
  if (!mark) return;
  tooltip.textContent = say('original', mark.dataset.original);
  const frame = tooltip.offsetParent.getBoundingClientRect();
  const rect = mark.getBoundingClientRect();
  const left = Math.min(rect.left - frame.left, frame.width - tooltip.offsetWidth);
  tooltip.style.left = `${Math.max(0, left)}px`;
  tooltip.style.top = `${rect.bottom - frame.top + 4}px`;
}

export function focusedMark() {
  const active = document.activeElement;
  return active?.localName === 'mark' && output.contains(active) ? active : null;
}

// Places the tooltip again, after the output scrolled under it.
export function followTooltip() {
  placeTooltip(tooltipMark);
}

export async function copyResult() {
  try {
    await navigator.clipboard.writeText(converter.convert(input.value));
    summary.textContent = say('copied');
  } catch {
    summary.textContent = say('copyFailed');
  }
}
