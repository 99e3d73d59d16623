'use strict';
// The form of every value a player's request may write, read from the classes' own
// definitions (schema.js), checked in the gate before the server decodes anything. The server's
// decoders take a pointer without an id or a date without a time for a value, and its triggers
// then fail on it while they report the refusal, which ends the process; an operation (an
// Increment, an Add...) or a null reaches the database as a change the triggers never saw.
// A player's write is therefore plain values only, each of its field's type.

const { schemaDefinitions } = require('./schema');
const { ID_PATTERN, MAX_STATE } = require('./cloud/checks');

// The longest text a field holds: a turn's state (the triggers hold each field to its own).
const MAX_TEXT = MAX_STATE;
// A time in years the database stores, written as the server writes one.
const ISO_DATE = /^[1-9][0-9]{3}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,3})?Z$/;
// An access list names the player and the other player, or everyone.
const MAX_ACL_ENTRIES = 8;

// What each class takes besides its own fields: its access list, and the user's sign-in
// members, which the server keeps in columns of its own.
const BUILT_IN = {
  ACL: { type: 'ACL' },
};
const USER_BUILT_IN = {
  username: { type: 'String' },
  password: { type: 'String' },
  email: { type: 'String' },
};

const isRecord = value => value !== null && typeof value === 'object' && !Array.isArray(value);

function hasExactly(value, keys) {
  const own = Object.keys(value);
  return own.length === keys.length && keys.every(key => own.includes(key));
}

// A day past its month's end is a time to the decoder and an error to the database: the time
// must read back as it was written.
function validDate(value) {
  if (!isRecord(value) || !hasExactly(value, ['__type', 'iso']) || value.__type !== 'Date' ||
      typeof value.iso !== 'string' || !ISO_DATE.test(value.iso)) {
    return false;
  }
  const time = Date.parse(value.iso);
  return Number.isFinite(time) && new Date(time).toISOString().slice(0, 19) === value.iso.slice(0, 19);
}

function validPointer(value, targetClass) {
  return isRecord(value) && hasExactly(value, ['__type', 'className', 'objectId']) &&
    value.__type === 'Pointer' && value.className === targetClass &&
    typeof value.objectId === 'string' && ID_PATTERN.test(value.objectId);
}

function validAcl(value) {
  if (!isRecord(value)) {
    return false;
  }
  const entries = Object.entries(value);
  return entries.length <= MAX_ACL_ENTRIES && entries.every(([who, access]) =>
    (who === '*' || ID_PATTERN.test(who)) && isRecord(access) && Object.keys(access).length > 0 &&
    Object.entries(access).every(([kind, allowed]) => (kind === 'read' || kind === 'write') &&
      typeof allowed === 'boolean'));
}

// A stored object holds texts, numbers, booleans, lists and objects of those; the server's
// own markers (__type, __op) and keys its queries would read as paths or operators are not.
function plainData(value) {
  const stack = [value];
  while (stack.length) {
    const item = stack.pop();
    if (Array.isArray(item)) {
      stack.push(...item);
    } else if (isRecord(item)) {
      for (const [key, member] of Object.entries(item)) {
        if (key.startsWith('_') || key.startsWith('$') || key.includes('.')) {
          return false;
        }
        stack.push(member);
      }
    } else if (!['string', 'number', 'boolean'].includes(typeof item)) {
      return false;
    }
  }
  return true;
}

const VALID = {
  String: value => typeof value === 'string' && value.length <= MAX_TEXT,
  Number: value => typeof value === 'number' && Number.isFinite(value),
  Boolean: value => typeof value === 'boolean',
  Date: validDate,
  Object: value => isRecord(value) && plainData(value),
  Array: value => Array.isArray(value) && plainData(value),
  Pointer: (value, field) => validPointer(value, field.targetClass),
  ACL: validAcl,
};

// Per class: each field a player's write may name, with its type.
const FIELDS = new Map(schemaDefinitions.map(definition => [definition.className, Object.assign({},
  definition.className === '_User' ? USER_BUILT_IN : {}, definition.fields || {}, BUILT_IN)]));

// Why a player's record written to the class is refused, or null when every member has its
// field's form. The request's own members (requestShapes.js) are taken out before.
function writeProblem(className, record) {
  const fields = FIELDS.get(className);
  if (!fields) {
    return 'There is no such class.';
  }
  for (const [name, value] of Object.entries(record)) {
    const field = Object.prototype.hasOwnProperty.call(fields, name) ? fields[name] : null;
    if (!field) {
      return `${className} has no field ${name.slice(0, 64)} that a player writes.`;
    }
    if (!VALID[field.type](value, field)) {
      return `Invalid ${name}.`;
    }
  }
  return null;
}

module.exports = { writeProblem, isRecord, validDate, validPointer };
