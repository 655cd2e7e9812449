// Converting the text of a document's elements in place.
import { convertWith } from './convert.js';
import { describe } from './memory.js';

const skippedElements = new Set(['script', 'style', 'textarea']);

/** Whether the text under element is left alone: code, editable text, or marked not to translate. */
function isLeftAlone(element) {
  if (skippedElements.has(element.localName)) return true;
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable.toLowerCase() !== 'false') return true;
  return element.getAttribute('translate')?.toLowerCase() === 'no';
}

export function convertElementWith(pairs, root) {
  const type = root?.nodeType;
  if (type !== 1 && type !== 9 && type !== 11)
    throw new TypeError(`namari: convertElement takes an element, not ${describe(root)}`);
  const changed = [];
  for (let node = root; node?.nodeType === 1; node = node.parentNode) if (isLeftAlone(node)) return { restore() {} };
  const stack = [root];
  while (stack.length > 0) {
    const node = stack.pop();
    if (node.nodeType === 3) {
      const before = node.data;
      const after = convertWith(pairs, before);
      if (after !== before) {
        node.data = after;
        changed.push({ node, before, after });
      }
    } else if (node === root || (node.nodeType === 1 && !isLeftAlone(node))) {
      const children = node.childNodes;
      for (let i = children.length - 1; i >= 0; --i) stack.push(children[i]);
    }
  }
  return {
    restore() {
      for (const { node: text, before, after } of changed.splice(0)) if (text.data === after) text.data = before;
    },
  };
}
