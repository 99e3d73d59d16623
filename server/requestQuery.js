'use strict';
// A request's query string, read once with the reader the server's own routes use, so that the
// gate checks the very members the server acts on. A query is taken only when that reader
// finds in it what a plain reading does (name=text pairs split at "&" and the first "=", each
// %-decoded): every member named once, by a plain name that no object answers to by itself
// (constructor, __proto__...), with a text that decodes. Anything else is refused rather than
// read: a %-sequence that decodes to no text (the server's reader then keeps the whole member
// undecoded, so a member could say one thing to one reader and another to the next), a member
// named twice or in parts (a[b]=, a[]=, which that reader makes lists and objects of), a
// fragment, or more members than any request of the game carries (the game sends at most a
// where, an order and keys; the operator a few more).

const MAX_MEMBERS = 16;
const NAME = /^[A-Za-z_][A-Za-z0-9_]{0,63}$/;

const decoded = text => decodeURIComponent(text.replace(/\+/g, ' '));

// The plain reading, or null when the query is no list of named texts.
function plainMembers(text) {
  const members = new Map();
  for (const part of text === '' ? [] : text.split('&')) {
    const at = part.indexOf('=');
    let name;
    let value;
    try {
      name = decoded(at < 0 ? part : part.slice(0, at));
      value = at < 0 ? '' : decoded(part.slice(at + 1));
    } catch {
      return null;
    }
    if (!NAME.test(name) || name in Object.prototype || members.has(name)) {
      return null;
    }
    members.set(name, value);
  }
  return members;
}

// url: the request's address below its root; read: the server's reader of a query string.
// Answers { query } as the server reads it, or { problem } when the request is refused.
function readQuery(url, read) {
  if (url.includes('#')) {
    return { problem: 'The address holds a fragment.' };
  }
  const at = url.indexOf('?');
  const text = at < 0 ? '' : url.slice(at + 1);
  if (text.split('&').length > MAX_MEMBERS) {
    return { problem: 'The query has too many members.' };
  }
  const plain = plainMembers(text);
  const query = plain && read(text);
  const same = query && Object.keys(query).length === plain.size &&
    [...plain].every(([name, value]) => Object.hasOwn(query, name) && query[name] === value);
  return same ? { query } : { problem: 'The query is no list of named texts, each named once.' };
}

// The members a body and a query both name: the server's routes merge the two, each its own
// way round.
const namedInBoth = (body, query) =>
  (body !== null && typeof body === 'object' ? Object.keys(query).filter(name => Object.hasOwn(body, name)) : []);

module.exports = { readQuery, namedInBoth };
