'use strict';
// The queries a player may send, checked in the gate before they become SQL. The database
// refuses much that the server passes on (a negative limit, an order by a column that is not
// there, a regular expression it cannot compile, a text compared with a number) and answers
// with an error that the server turns into a 500 and the database writes to its own log, whole
// statement and all. What passes here is what the database takes:
//  - the members of a query the server reads (where, order, keys, include, limit, skip, count);
//  - fields of the class only, by name (no paths into objects), each compared with a value of
//    its own type, by equality, order, membership or existence ($eq $ne $lt $lte $gt $gte $in
//    $nin $exists), combined with $or and $and, each branch of them naming something;
//  - limits and skips of a few digits, an order by fields, keys and includes of fields.
// The game itself lists its matches by either player and reads single matches and states.

const { schemaDefinitions } = require('./schema');
const { isRecord, validDate, validPointer } = require('./shapes');

const MAX_LIMIT = 1000;
const MAX_SKIP = 10000;
const MAX_TEXT = 256;
const MAX_IN = 100;
const MAX_BRANCHES = 10;
const MAX_DEPTH = 3;
const MAX_NAMES = 32;

const COMMON_FIELDS = {
  objectId: { type: 'String' },
  createdAt: { type: 'Date' },
  updatedAt: { type: 'Date' },
};

// Per class: the fields an answer may hold (keys), and those a query may compare or order by.
// Objects and lists are left out of the second: the game never asks about what they hold, and
// the database compares them only as whole documents.
const ALL_FIELDS = new Map(schemaDefinitions.map(definition => [definition.className,
  Object.assign({}, COMMON_FIELDS, definition.fields || {})]));
const FIELDS = new Map([...ALL_FIELDS].map(([className, fields]) => [className,
  Object.fromEntries(Object.entries(fields).filter(([, field]) => !['Object', 'Array'].includes(field.type)))]));

const LITERAL = {
  String: value => typeof value === 'string' && value.length <= MAX_TEXT,
  Number: value => typeof value === 'number' && Number.isFinite(value),
  Boolean: value => typeof value === 'boolean',
  Date: validDate,
  Pointer: (value, field) => validPointer(value, field.targetClass),
};
const ORDERED = ['String', 'Number', 'Date'];

const fieldOf = (fields, name) => (Object.prototype.hasOwnProperty.call(fields, name) ? fields[name] : null);

function constraintProblem(name, field, value) {
  const literal = item => LITERAL[field.type](item, field);
  if (!isRecord(value) || value.__type !== undefined) {
    return literal(value) ? null : `Invalid value for ${name}.`;
  }
  const operators = Object.entries(value);
  if (operators.length === 0) {
    return `Invalid value for ${name}.`;
  }
  for (const [operator, operand] of operators) {
    let ok;
    if (operator === '$eq' || operator === '$ne') {
      ok = literal(operand);
    } else if (['$lt', '$lte', '$gt', '$gte'].includes(operator)) {
      ok = ORDERED.includes(field.type) && literal(operand);
    } else if (operator === '$in' || operator === '$nin') {
      ok = Array.isArray(operand) && operand.length <= MAX_IN && operand.every(literal);
    } else if (operator === '$exists') {
      ok = typeof operand === 'boolean';
    } else {
      return `The game service does not take ${String(operator).slice(0, 32)} in a query.`;
    }
    if (!ok) {
      return `Invalid value for ${name}.`;
    }
  }
  return null;
}

function whereProblem(fields, where, depth = 1) {
  if (!isRecord(where)) {
    return 'Invalid where.';
  }
  for (const [name, value] of Object.entries(where)) {
    if (name === '$or' || name === '$and') {
      if (depth >= MAX_DEPTH || !Array.isArray(value) || value.length === 0 || value.length > MAX_BRANCHES) {
        return `Invalid ${name}.`;
      }
      for (const branch of value) {
        // The database takes no empty branch: it would answer with a fault of its own.
        if (isRecord(branch) && Object.keys(branch).length === 0) {
          return `Invalid ${name}.`;
        }
        const found = whereProblem(fields, branch, depth + 1);
        if (found) {
          return found;
        }
      }
      continue;
    }
    const field = fieldOf(fields, name);
    if (!field) {
      return `A query cannot name ${name.slice(0, 64)}.`;
    }
    const found = constraintProblem(name, field, value);
    if (found) {
      return found;
    }
  }
  return null;
}

// A list of field names as the server reads keys, include and order: "a,b,-c".
function namesProblem(member, value, allowed, { descending = false } = {}) {
  if (typeof value !== 'string' || value.length > 1024) {
    return `Invalid ${member}.`;
  }
  const names = value.split(',');
  if (names.length > MAX_NAMES) {
    return `Invalid ${member}.`;
  }
  for (const entry of names) {
    const name = descending && entry.startsWith('-') ? entry.slice(1) : entry;
    if (!allowed(name)) {
      return `Invalid ${member}.`;
    }
  }
  return null;
}

// A count as the server reads it: a number, or a text of digits.
function countProblem(member, value, max) {
  const number = typeof value === 'string' && /^[0-9]{1,6}$/.test(value) ? Number(value) : value;
  return Number.isInteger(number) && number >= 0 && number <= max ? null : `Invalid ${member}.`;
}

// The members a read takes: a list of objects, or one object by its id.
const MEMBERS = {
  list: ['where', 'order', 'keys', 'include', 'limit', 'skip', 'count'],
  single: ['keys', 'include'],
};

// params: the query as the server will read it (the URL's members decoded as JSON where they
// are, over the body's). single: a read of one object by its id, which takes keys and include
// only.
function queryProblem(className, params, single) {
  const fields = FIELDS.get(className);
  if (!fields) {
    return 'There is no such class.';
  }
  const known = name => Boolean(fieldOf(fields, name));
  const pointer = name => known(name) && fields[name].type === 'Pointer';
  const checks = {
    keys: value => namesProblem('keys', value, name => Boolean(fieldOf(ALL_FIELDS.get(className), name))),
    include: value => namesProblem('include', value, pointer),
    where: value => whereProblem(fields, value),
    order: value => namesProblem('order', value, known, { descending: true }),
    limit: value => countProblem('limit', value, MAX_LIMIT),
    skip: value => countProblem('skip', value, MAX_SKIP),
    count: value => ([0, 1, true, false, '0', '1'].includes(value) ? null : 'Invalid count.'),
  };
  const members = Object.fromEntries((single ? MEMBERS.single : MEMBERS.list).map(member => [member, checks[member]]));
  for (const [member, value] of Object.entries(params)) {
    const check = Object.prototype.hasOwnProperty.call(members, member) ? members[member] : null;
    if (!check) {
      return `The game service does not take ${member.slice(0, 32)} in a query.`;
    }
    const found = check(value);
    if (found) {
      return found;
    }
  }
  return null;
}

module.exports = { queryProblem, MEMBERS };
