// Keeping and sharing one's own dictionary: in the browser's storage, in a file, in a link.
import { Converter, DictionaryError, check } from 'namari';
import { dictionaryText, focusEditor, setDictionaryText } from './editor.js';
import { download, readBytes } from './files.js';
import { useDictionary } from './dictionary.js';
import { fillRows, kListedPairs } from './pairs.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
const builtinSwitch = $('builtin');
const ownFileStatus = $('own-file-status');
const shared = $('shared');

// The dictionary file as opened: saved byte for byte until the text is edited.
let openedDictionary = null;
// A dictionary that a link brought, until the person chooses what to do with it.
let pendingShare = null;

export function forgetOpenedDictionary() {
  openedDictionary = null;
}

/** Whether a link's dictionary waits for the person's choice. */
export function isSharePending() {
  return pendingShare !== null;
}

export const kStoredText = 'namari-dictionary';
export const kStoredBuiltin = 'namari-builtin';

// False when there is no storage (private windows, file: pages) or it is full: the dictionary
// then lasts for this visit.
export function keep(key, value) {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function loadKept() {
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

export async function openDictionary(file) {
  if (!file) return;
  const bytes = await readBytes(file, ownFileStatus);
  if (!bytes) return;
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    // The checker tells a UTF-16 or Shift_JIS file by its bytes.
    ownFileStatus.textContent = say('notUtf8', file.name, check(bytes).find(({ warning }) => !warning)?.reason);
    return;
  }
  setDictionaryText(text);
  useDictionary();
  openedDictionary = { name: file.name, bytes };
  ownFileStatus.textContent = say('ownOpened', file.name);
}

// UTF-8, as namari-utf8 -d reads it; a file opened and not edited goes back as it came.
export function saveDictionary() {
  const bytes = openedDictionary?.bytes ?? new TextEncoder().encode(dictionaryText());
  download(bytes, openedDictionary?.name ?? 'namari-dictionary.tsv', 'utf-8');
}

// The link holds the dictionary in its fragment, which never reaches a server: deflated, then
// base64url. `b=0` says the built-in pairs were off.
async function pipeBytes(bytes, transform) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());
}

export async function shareDictionary() {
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

export async function openShared() {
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

export function showShared() {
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

export function settleShared(choice) {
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
