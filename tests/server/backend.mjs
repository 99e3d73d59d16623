// Speaks to the backend started by scripts/backend the way the game does: the same headers,
// paths and bodies. Each test signs up users of its own with fresh names, so tests running at
// the same time against one server never see each other's data.

import { readFileSync, writeFileSync, rmSync } from 'node:fs';
import { randomBytes, randomUUID } from 'node:crypto';
import { join } from 'node:path';
import assert from 'node:assert/strict';

export const GAME = 'kelvador_hd';
export const VERSION = '2.7.3';
export const MATCH_KEYS = 'keys=game,gameStatus,lastCommittedAt,latestState,player1,player1Metadata,' +
  'player1Score,player2,player2Metadata,player2Score,random,turn,winner,game_version,partialGameState';

function loadEnv() {
  const dir = process.env.KELVADOR_BACKEND_DIR;
  if (!dir) {
    throw new Error('KELVADOR_BACKEND_DIR is not set: start the backend with scripts/backend start DIR');
  }
  const env = {};
  for (const line of readFileSync(join(dir, 'env'), 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) {
      env[line.slice(0, at)] = line.slice(at + 1);
    }
  }
  return env;
}

export const env = loadEnv();

// The environment a run of the game takes to reach this backend, with a save folder of its own.
export const gameEnvironment = save => ({
  ...process.env,
  KELVADOR_SAVE_DIR: save,
  KELVADOR_BACKEND_URL: env.KELVADOR_BACKEND_URL,
  KELVADOR_BACKEND_STATUS_URL: env.KELVADOR_BACKEND_STATUS_URL,
  KELVADOR_BACKEND_APP_ID: env.KELVADOR_BACKEND_APP_ID,
  KELVADOR_BACKEND_REST_KEY: env.KELVADOR_BACKEND_REST_KEY,
  KELVADOR_BACKEND_ACCOUNT_URL: env.KELVADOR_BACKEND_ACCOUNT_URL,
});
const installationId = randomUUID();

// How long one attempt may wait for an answer, and how many attempts a request makes.
const ATTEMPT_MS = 60_000;
const ATTEMPTS = 5;

// Whether a failed fetch never reached the server or got no answer in time: a connection
// refused, reset or closed by the server (an idle kept-alive one it had just let go), or an
// attempt that ran out of time. A busy machine makes these; any answer at all is the server's.
function unanswered(error) {
  if (error.name === 'TimeoutError') {
    return true;
  }
  const code = error.cause?.code;
  return ['ECONNREFUSED', 'ECONNRESET', 'EPIPE', 'UND_ERR_SOCKET', 'UND_ERR_CONNECT_TIMEOUT',
    'UND_ERR_HEADERS_TIMEOUT', 'UND_ERR_BODY_TIMEOUT'].includes(code);
}

// fetch as the game's client sends: a request that got no answer is sent again after a pause
// that grows with each attempt, and what the server answers is returned as it is (its status,
// headers and text).
export async function fetchAnswered(url, options = {}) {
  for (let attempt = 1; ; attempt++) {
    try {
      const answer = await fetch(url, { ...options, signal: AbortSignal.timeout(ATTEMPT_MS) });
      // The body is read within the attempt, so that a body cut off counts as no answer.
      const text = await answer.text();
      return { status: answer.status, headers: answer.headers, text: async () => text };
    } catch (error) {
      if (attempt >= ATTEMPTS || !unanswered(error)) {
        throw error;
      }
      console.error(`backend: no answer to ${options.method || 'GET'} ${url} (${error.cause?.code || error.name}); ` +
        `sending it again`);
      await new Promise(done => setTimeout(done, 50 * attempt * attempt));
    }
  }
}

export async function request(method, path, { body, token, master = false, headers = {}, base } = {}) {
  const all = {
    'X-Parse-Application-Id': env.KELVADOR_BACKEND_APP_ID,
    'X-Parse-REST-API-Key': env.KELVADOR_BACKEND_REST_KEY,
    'X-Parse-Revocable-Session': '1',
    'X-Parse-Installation-Id': installationId,
    ...(token ? { 'X-Parse-Session-Token': token } : {}),
    ...(master ? { 'X-Parse-Master-Key': env.KELVADOR_BACKEND_MASTER_KEY } : {}),
    'Content-Type': 'application/json',
    ...headers,
  };
  for (const [name, value] of Object.entries(all)) {
    if (value === undefined) {
      delete all[name];
    }
  }
  const url = `${base || env.KELVADOR_BACKEND_URL}/${path}`;
  const answer = await fetchAnswered(url, {
    method,
    headers: all,
    body: body === undefined ? undefined : (typeof body === 'string' ? body : JSON.stringify(body)),
  });
  const text = await answer.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: answer.status, body: json, text };
}

export const post = (path, body, token) => request('POST', path, { body, token });
export const get = (path, token) => request('GET', path, { token });
export const call = (name, body, token) => post(`functions/${name}`, body, token);

// A cloud function that must succeed: its result.
export async function result(name, body, token) {
  const answer = await call(name, body, token);
  assert.equal(answer.status, 200, `${name}: ${answer.text}`);
  return answer.body.result;
}

// A request that must fail with this status, code and error text.
export function assertRefused(answer, status, code, error) {
  assert.equal(answer.status, status, answer.text);
  assert.equal(answer.body.code, code, answer.text);
  if (error !== undefined) {
    assert.equal(answer.body.error, error, answer.text);
  }
}

// Names of up to 16 characters, unique across tests and runs.
export function uniqueName(prefix = 'u') {
  return (prefix + randomBytes(8).toString('hex')).slice(0, 16);
}

export async function signUp({ username = uniqueName(), password = 'secret-1', email } = {}) {
  email = email || `${username}@example.com`;
  const answer = await post('users', { username, password, email });
  assert.equal(answer.status, 201, answer.text);
  return { id: answer.body.objectId, token: answer.body.sessionToken, username, password, email };
}

export const metadata = (color = '5', weapons = ['0', '1', '3']) =>
  ({ color, availableWeapons: weapons });

// An invitation from `from` to `to`, accepted: `to` is player 1 and moves first.
export async function acceptedMatch(from, to) {
  const invited = await result('invite',
    { game: GAME, username: to.username, game_version: VERSION, playerMetadata: metadata('4') }, from.token);
  return result('acceptInvite',
    { game: GAME, match: invited.objectId, game_version: VERSION, playerMetadata: metadata('7') }, to.token);
}

export const pointer = (className, objectId) => ({ __type: 'Pointer', className, objectId });

// What the status service answers can be changed while the server runs (an object, or a
// text written as it is).
export function setStatus(status) {
  const file = join(env.KELVADOR_BACKEND_DIR, 'status.json');
  if (status) {
    writeFileSync(file, typeof status === 'string' ? status : JSON.stringify(status));
  } else {
    rmSync(file, { force: true });
  }
}
