// convertElement and restore on a document parsed by linkedom.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { convertElement } from 'namari';

// linkedom comes from web/'s devDependencies (npm ci); without them the tests are skipped, except
// in CI.
let parseHTML;
try {
  ({ parseHTML } = await import('linkedom'));
} catch (error) {
  if (process.env.CI === 'true') throw error;
}

const page = `<!doctype html><html lang="ja"><head><title>わたしです</title>
<style>.です { content: "です"; }</style></head><body>
<h1 id="title">わたしは、それでいいです。</h1>
<p id="mixed">わた<b>しは</b>。<!-- です --><span>ったし</span></p>
<script>const s = "です";</script>
<textarea id="box">わたしです</textarea>
<div id="editable" contenteditable="">わたしです<p>それでいいです</p></div>
<div id="editable-true" contenteditable="TRUE">です</div>
<div id="not-editable" contenteditable="false">です</div>
<section id="no" translate="NO">です<p translate="yes">わたしです</p></section>
<section id="yes" translate="yes">あほ</section>
<svg><text>です</text><style>.です {}</style></svg>
</body></html>`;

function text(document, id) {
  return document.getElementById(id).textContent;
}

describe('convertElement', { skip: !parseHTML && 'no linkedom: run npm ci in web/' }, () => {
  it('converts the text of a subtree and leaves code, editable text and translate="no" alone', () => {
    const { document } = parseHTML(page);
    const before = document.documentElement.outerHTML;
    const converted = convertElement(document.body);
    assert.equal(text(document, 'title'), 'うちは、ほいてええちや。');
    // Each text node on its own: a phrase cut by an element is not one phrase.
    assert.equal(text(document, 'mixed'), 'わたしは。ったことじゃしするし');
    assert.equal(document.querySelector('script').textContent, 'const s = "です";');
    assert.equal(document.querySelector('style').textContent, '.です { content: "です"; }');
    assert.equal(document.getElementById('box').value ?? text(document, 'box'), 'わたしです');
    assert.equal(text(document, 'editable'), 'わたしですそれでいいです');
    assert.equal(text(document, 'editable-true'), 'です');
    assert.equal(text(document, 'not-editable'), 'じゃ');
    assert.equal(text(document, 'no'), 'ですわたしです');
    assert.equal(text(document, 'yes'), 'ばかたれ');
    assert.equal(document.querySelector('svg text').textContent, 'じゃ');
    assert.equal(document.querySelector('svg style').textContent, '.です {}');
    // Outside the root.
    assert.equal(document.title, 'わたしです');
    // Comments are no text of the page.
    assert.match(document.getElementById('mixed').innerHTML, /<!-- です -->/);

    converted.restore();
    assert.equal(document.documentElement.outerHTML, before);
    converted.restore();
    assert.equal(document.documentElement.outerHTML, before);
  });

  it('restore keeps what was written into a node since', () => {
    const { document } = parseHTML(page);
    const converted = convertElement(document.getElementById('title'));
    const node = document.getElementById('title').firstChild;
    node.data = 'ほかのひと';
    convertElement(document.getElementById('yes')).restore();
    converted.restore();
    assert.equal(text(document, 'title'), 'ほかのひと');
    assert.equal(text(document, 'yes'), 'あほ');
  });

  it('takes a whole document or a fragment, and converts nothing inside an element left alone', () => {
    const { document } = parseHTML(page);
    const whole = convertElement(document);
    assert.equal(document.title, 'うちじゃ');
    assert.equal(text(document, 'title'), 'うちは、ほいてええちや。');
    whole.restore();
    assert.equal(document.title, 'わたしです');

    const fragment = document.createDocumentFragment();
    fragment.append('です', document.createElement('p'));
    fragment.lastChild.textContent = 'あほ';
    convertElement(fragment);
    assert.deepEqual([fragment.firstChild.data, fragment.lastChild.textContent], ['じゃ', 'ばかたれ']);

    convertElement(document.querySelector('#no p'));
    assert.equal(text(document, 'no'), 'ですわたしです');
    convertElement(document.getElementById('box'));
    assert.equal(text(document, 'box'), 'わたしです');
  });

  it('throws TypeError for what is not an element, document or fragment', () => {
    const { document } = parseHTML(page);
    for (const value of [undefined, null, 'です', {}, document.createTextNode('です'), document.createComment('です')]) {
      assert.throws(() => convertElement(value), TypeError);
    }
  });
});
