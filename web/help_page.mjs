// Makes the site's help.html from the game's one help document, the file the
// desktop window shows as it is:
//   - what is true of the desktop window alone, between the comments
//     <!-- desktop --> and <!-- /desktop -->, is left out, and what the page
//     says instead, in a comment that begins with the word "page", is taken
//     in; the other comments are dropped;
//   - the page is HTML5: its language, a charset, a viewport, a description,
//     the site's icon and stylesheet for help (help.css, in light and dark),
//     a header with the game's icon and a link back to the game, its text in
//     one main landmark, ids on the headings where the document has named
//     anchors, and its tables without presentational attributes, their
//     first row column headers and each later row's first cell a row header.
//
//   node help_page.mjs <help document> <output help.html>
//
// Anything it cannot place (a marker left open, an anchor before no
// heading, a part of the page it must change and cannot find) stops the
// build with a message rather than making a page that says the wrong thing.
import { readFileSync, writeFileSync } from 'node:fs';

const [source, output] = process.argv.slice(2);
if (!source || !output) {
  console.error('usage: node help_page.mjs <help document> <output help.html>');
  process.exit(2);
}
const fail = (message) => {
  console.error(`help_page: ${message}`);
  process.exit(1);
};

function helpPage(text) {
  let html = text;
  const desktop = /<!-- desktop -->[\s\S]*?<!-- \/desktop -->\n?/g;
  const page = /<!-- page\s([\s\S]*?)-->/g;
  const opened = (html.match(/<!-- desktop -->/g) ?? []).length;
  const closed = (html.match(/<!-- \/desktop -->/g) ?? []).length;
  if (opened !== closed) fail(`${opened} passages for the desktop opened, ${closed} closed`);
  html = html.replace(desktop, '');
  html = html.replace(page, (_, words) => words.trim());
  html = html.replace(/<!--[\s\S]*?-->\n?/g, '');
  if (/<!--|-->/.test(html)) fail('a comment is left open');

  const replace = (what, by, where = what) => {
    if (!(what instanceof RegExp ? what.test(html) : html.includes(what))) fail(`the help document has no ${where}`);
    html = html.replace(what, by);
  };
  replace(/<!DOCTYPE[^>]*>/i, '<!DOCTYPE html>', 'doctype');
  replace('<html>', '<html lang="en">');
  replace(/<meta http-equiv="Content-Type"[^>]*>/i, [
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="description" content="How to play Kymora, the puzzle of hidden sine waves, in a browser: the trace, the arrows and boxes, the menu commands, the keys and playing with a screen reader.">',
    '<meta name="color-scheme" content="light dark">',
    '<link rel="icon" href="kymora.svg" type="image/svg+xml">',
    '<link rel="icon" href="icon-192.png" type="image/png" sizes="192x192">',
    '<link rel="stylesheet" href="help.css">',
  ].join('\n'), 'charset');
  replace('<body>', [
    '<body>',
    '<header class="site">',
    '<a href="./"><img src="kymora.svg" alt="" width="32" height="32">Back to the game</a>',
    '</header>',
    '<main>',
  ].join('\n'));
  replace('</body>', '</main>\n</body>');

  // Named anchors become the ids of the headings they stand before.
  html = html.replace(/<a name="([\w-]+)"><\/a>\s*<(h[1-6])>/g, '<$2 id="$1">');
  if (/<a name=/.test(html)) fail('a named anchor stands before no heading');

  html = html.replace(/<table[^>]*>([\s\S]*?)<\/table>/g, (_, body) => {
    const rows = [...body.matchAll(/<tr>([\s\S]*?)<\/tr>/g)].map((m) => m[1]);
    if (rows.length < 2) fail('a table without a row of headers and a row of data');
    const head = rows[0]
      .replace(/<th><\/th>/g, '<td></td>')
      .replace(/<th>/g, '<th scope="col">');
    const data = rows.slice(1).map((row) => {
      const cells = row.replace(/^\s*<td>([\s\S]*?)<\/td>/, '<th scope="row">$1</th>');
      if (cells === row) fail('a table row does not start with its header cell');
      return `<tr>${cells}</tr>`;
    });
    return `<table>\n<thead>\n<tr>${head}</tr>\n</thead>\n<tbody>\n${data.join('\n')}\n</tbody>\n</table>`;
  });
  return html;
}

writeFileSync(output, helpPage(readFileSync(source, 'utf8')));
