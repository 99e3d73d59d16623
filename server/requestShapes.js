'use strict';
// The form of what a player's request carries, checked in the gate by its route before the
// server decodes any of it:
//  - a read of a class takes the query members its reads take (queryShapes.js), and the read
//    of one's own record none;
//  - a write of a class (a new object, or a change of one's record) takes plain values of its
//    fields' types (shapes.js);
//  - every other request (log-in, cloud functions) carries no typed value ("__type"): the
//    server decodes pointers, dates and files in a function's parameters before the function
//    sees them, and some it cannot decode end the request in a fault of its own. The functions
//    check the rest themselves (cloud/checks.js);
//  - the query of any other request holds texts only (the gate refuses any other), which the
//    server reads as texts where it reads them at all (a function's parameters, a log-in).
// Members whose names begin with an underscore are the request's own (the method, the keys of
// a request sent as a form), texts that the server takes out before it reads the rest.

const { writeProblem, isRecord } = require('./shapes');
const { queryProblem } = require('./queryShapes');

const REQUEST_KEYS = [
  '_method', '_ApplicationId', '_JavaScriptKey', '_ClientVersion', '_InstallationId', '_SessionToken',
  '_RevocableSession', '_ContentType',
];

const ID = '[A-Za-z0-9]{1,32}';
const CLASS_PATH = new RegExp(`^/classes/([A-Za-z_]{1,64})/?(${ID})?$`);
const USER_PATH = new RegExp(`^/users(?:/(${ID}))?$`);

function target(path) {
  const onClass = CLASS_PATH.exec(path);
  if (onClass) {
    return { className: onClass[1], id: onClass[2] };
  }
  const onUser = USER_PATH.exec(path);
  return onUser ? { className: '_User', id: onUser[1] } : null;
}

// As the server reads a query: each member decoded as JSON where it is JSON.
function decodedQuery(query) {
  const decoded = {};
  for (const [name, value] of Object.entries(query)) {
    try {
      decoded[name] = JSON.parse(value);
    } catch {
      decoded[name] = value;
    }
  }
  return decoded;
}

function holdsTypedValue(value) {
  const stack = [value];
  while (stack.length) {
    const item = stack.pop();
    if (item !== null && typeof item === 'object') {
      if (!Array.isArray(item) && '__type' in item) {
        return true;
      }
      stack.push(...Object.values(item));
    }
  }
  return false;
}

// The codes of the server's own answers: a value refused, a query refused.
const INVALID_VALUE = 142;
const INVALID_QUERY = 102;

function problemOf(req, method) {
  const data = {};
  for (const [name, value] of Object.entries(isRecord(req.body) ? req.body : {})) {
    if (!name.startsWith('_')) {
      data[name] = value;
    } else if (!REQUEST_KEYS.includes(name) || typeof value !== 'string') {
      return [INVALID_VALUE, `The request cannot hold ${name.slice(0, 64)}.`];
    }
  }
  const query = req.query || {};
  const on = target(req.path);
  if (method === 'GET') {
    const found = on && on.className !== '_User'
      ? queryProblem(on.className, Object.assign(data, decodedQuery(query)), Boolean(on.id))
      : (Object.keys(data).length || Object.keys(query).length) && 'This read takes no query.';
    return found ? [INVALID_QUERY, found] : null;
  }
  const found = on && ((method === 'POST' && !on.id) || (method === 'PUT' && on.id))
    ? writeProblem(on.className, data)
    : holdsTypedValue(data) && 'The request holds a typed value.';
  return found ? [INVALID_VALUE, found] : null;
}

// Why the request is refused, as the answer's code and text, or null. method: the one the
// server will act on.
function requestShapeProblem(req, method) {
  const found = problemOf(req, method);
  return found ? { code: found[0], error: found[1] } : null;
}

module.exports = { requestShapeProblem };
