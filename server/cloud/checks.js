'use strict';
// Input checks and the errors the game understands. Every cloud function takes its body from
// the network: each member is checked for its type and size before it is used, and nothing
// the client sends reaches a query or an object unchecked.
//
// Error codes: 141 with the message "not authenticated" makes the game log out; 101 answers
// with HTTP status 404; every other code answers 400.

/* global Parse */

const { GAME_IDS, currentStatus, compareVersions } = require('../serviceStatus');
const { MAX_METADATA_BYTES } = require('../quota');

const ID_PATTERN = /^[A-Za-z0-9]{1,32}$/;
// The game's own e-mail test: what it sends to the e-mail endpoints matches this.
const EMAIL_PATTERN = /^[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,6}$/i;
// Up to 16 characters (the game's name fields), no control characters, and none of the
// characters that would let a name pass for an e-mail address or break out of a JSON text.
const USERNAME_PATTERN = /^[^\p{Cc}\p{Cf}"\\@]{1,16}$/u;
const VERSION_PATTERN = /^[0-9]{1,4}(\.[0-9]{1,4}){0,3}$/;
// The game asks for at least 6 characters when an account is made.
const MIN_PASSWORD = 6;
const MAX_PASSWORD = 128;
const PASSWORD_TEXT = `A password has ${MIN_PASSWORD} to ${MAX_PASSWORD} characters.`;
const MAX_EMAIL = 254;

const failure = (code, message) => new Parse.Error(code, message);
const notAuthenticated = () => failure(Parse.Error.SCRIPT_FAILED, 'not authenticated');
const invalid = message => failure(Parse.Error.VALIDATION_ERROR, message);
const notFound = message => failure(Parse.Error.OBJECT_NOT_FOUND, message);
const forbidden = message => failure(Parse.Error.OPERATION_FORBIDDEN, message);

function text(params, name, { max = 256, optional = false } = {}) {
  const value = params[name];
  if (value === undefined && optional) {
    return undefined;
  }
  if (typeof value !== 'string' || value.length > max) {
    throw invalid(`Invalid ${name}.`);
  }
  return value;
}

function objectId(params, name) {
  const value = params[name];
  if (typeof value !== 'string' || !ID_PATTERN.test(value)) {
    throw invalid(`Invalid ${name}.`);
  }
  return value;
}

// An id that may be empty: the state a match starts from before its first turn.
function optionalObjectId(params, name) {
  return params[name] === '' ? '' : objectId(params, name);
}

// A client's own id of a request it may send again: long enough to be unique, too short to
// carry anything else.
const REQUEST_ID_PATTERN = /^[A-Za-z0-9-]{16,64}$/;

function requestId(params, name = 'requestId') {
  const value = params[name];
  if (value === undefined) {
    return undefined;
  }
  if (typeof value !== 'string' || !REQUEST_ID_PATTERN.test(value)) {
    throw invalid(`Invalid ${name}.`);
  }
  return value;
}

function game(params) {
  const value = text(params, 'game', { max: 64 });
  if (!GAME_IDS.includes(value)) {
    throw invalid('Unknown game.');
  }
  return value;
}

// The version of the game that sends the request; one below the lowest version served is
// refused with the text on which the game offers its update.
function gameVersion(params) {
  const value = text(params, 'game_version', { max: 24 });
  if (!VERSION_PATTERN.test(value)) {
    throw invalid('Invalid game_version.');
  }
  if (compareVersions(value, currentStatus().ver) < 0) {
    throw invalid('Old version.');
  }
  return value;
}

function username(params, name = 'username') {
  const value = params[name];
  if (typeof value !== 'string' || !USERNAME_PATTERN.test(value) || value.trim() !== value) {
    throw invalid('A user name has 1 to 16 characters, without @, quotes or backslashes.');
  }
  return value;
}

function isEmail(value) {
  return typeof value === 'string' && value.length <= MAX_EMAIL && EMAIL_PATTERN.test(value);
}

function email(params, name = 'email') {
  const value = params[name];
  if (!isEmail(value)) {
    throw invalid('Invalid email address.');
  }
  return value;
}

function password(params, name = 'password') {
  const value = params[name];
  if (typeof value !== 'string' || value.length < MIN_PASSWORD || value.length > MAX_PASSWORD) {
    throw invalid(PASSWORD_TEXT);
  }
  return value;
}

// Player metadata: a flat object of texts and lists of texts (the colour, the weapons on
// offer). The server writes "username" and "hidden" itself; a client's own are dropped.
const SERVER_KEYS = ['username', 'hidden'];
const MAX_KEYS = 32;
const MAX_LIST = 512;
const MAX_VALUE = 256;

function metadata(params, name = 'playerMetadata') {
  const value = params[name];
  if (value === undefined) {
    return {};
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw invalid(`Invalid ${name}.`);
  }
  const keys = Object.keys(value);
  if (keys.length > MAX_KEYS) {
    throw invalid(`Invalid ${name}.`);
  }
  const kept = {};
  for (const key of keys) {
    const entry = value[key];
    const ok = key.length <= 64 && !key.includes('.') && !key.startsWith('$') && !key.startsWith('_') &&
      (typeof entry === 'string' ? entry.length <= MAX_VALUE
        : Array.isArray(entry) && entry.length <= MAX_LIST &&
          entry.every(e => typeof e === 'string' && e.length <= 64));
    if (!ok) {
      throw invalid(`Invalid ${name}.`);
    }
    if (!SERVER_KEYS.includes(key)) {
      kept[key] = entry;
    }
  }
  // Each match keeps it for good: held near what the game writes.
  if (Buffer.byteLength(JSON.stringify(kept)) > MAX_METADATA_BYTES) {
    throw invalid(`Invalid ${name}.`);
  }
  return kept;
}

function score(params, name) {
  const value = params[name];
  if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
    throw invalid(`Invalid ${name}.`);
  }
  return value;
}

// A base64 state text as the game writes it; the bound covers a whole match model with its
// terrain, compressed or not.
const STATE_PATTERN = /^[A-Za-z0-9+/]*={0,2}$/;
const MAX_STATE = 65536;

function stateText(params, name) {
  const value = params[name];
  if (typeof value !== 'string' || value.length === 0 || value.length > MAX_STATE ||
      !STATE_PATTERN.test(value)) {
    throw invalid(`Invalid ${name}.`);
  }
  return value;
}

module.exports = {
  ID_PATTERN, MAX_STATE, STATE_PATTERN, MIN_PASSWORD, MAX_PASSWORD, PASSWORD_TEXT,
  failure, notAuthenticated, invalid, notFound, forbidden,
  text, objectId, optionalObjectId, requestId, game, gameVersion, username, isEmail, email, password,
  metadata, score, stateText,
};
