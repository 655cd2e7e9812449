// Text files: opened into the converting pane, and saved converted in their own encoding.
import { converter } from './dictionary.js';
import { input, render } from './output.js';
import { say } from './strings.js';

const $ = (id) => document.getElementById(id);
const saveButton = $('save');
const fileStatus = $('file-status');

// The file as opened: saving converts these very bytes, so a byte order mark, CR LF line ends
// and anything the text box would normalise come out exactly as the library converts them.
let openedFile = null;

// Editing the text closes the file: its save would no longer match what the box shows.
export function releaseFile() {
  if (!openedFile) return;
  fileStatus.textContent = say('released', openedFile.name);
  openedFile = null;
  saveButton.disabled = true;
}

// The bytes of a file, or null after saying in `status` that it could not be read.
export async function readBytes(file, status) {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    status.textContent = say('unreadable', file.name);
    return null;
  }
}

// A file is UTF-8 when it decodes as such without error; otherwise it is taken as Shift_JIS,
// the only other encoding the library converts.
export async function openFile(file) {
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

export function saveFile() {
  if (!openedFile) return;
  const { name, bytes, encoding } = openedFile;
  download(converter.convertBytes(bytes, encoding), name.replace(/(\.[^.]*)?$/, '-namari$1'), encoding);
  const left = encoding === 'shift_jis' ? converter.unencodable('shift_jis') : [];
  if (left.length > 0) {
    fileStatus.textContent = say('unencodable', left.map(([from, to]) => `${from} → ${to}`).join('、'));
  }
}

export function download(bytes, name, encoding) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: `text/plain;charset=${encoding}` }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}
