// Every value a player can write, sent in every wrong form through every route that writes it:
// the classes' own REST writes and the cloud functions' parameters. The table is built from the
// server's class definitions and its cloud code, so a class, field or function added without
// its routes here fails. Each request must be refused with a 4xx, and the server's process
// must be the same one at the end (a request that ended it shows as a failed request too).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  GAME, VERSION, env, request, result, signUp, uniqueName, metadata, acceptedMatch, pointer,
} from './backend.mjs';

const { schemaDefinitions } = createRequire(import.meta.url)('../../server/schema.js');
const cloudDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'server', 'cloud');

// What a class takes besides its own fields: every class its access list, a user his sign-in
// members.
const BUILT_IN = { ACL: { type: 'ACL' } };
const USER_BUILT_IN = { username: { type: 'String' }, password: { type: 'String' }, email: { type: 'String' } };

const fieldsOf = definition => Object.assign({}, definition.className === '_User' ? USER_BUILT_IN : {},
  definition.fields || {}, BUILT_IN);

// Every wrong form, for a field of the given type. A text past the largest body (300 kB) is
// refused whole whatever it holds: it is sent once per route.
function wrongShapes(field) {
  const target = field.targetClass || '_User';
  const shapes = {
    'pointer without objectId': { __type: 'Pointer', className: target },
    'pointer to another class': { __type: 'Pointer', className: target === 'Match' ? '_User' : 'Match', objectId: 'abc123' },
    'pointer with a numeric objectId': { __type: 'Pointer', className: target, objectId: 5 },
    'date with a bad iso': { __type: 'Date', iso: 'x' },
    'date past its month': { __type: 'Date', iso: '2026-02-31T00:00:00.000Z' },
    Increment: { __op: 'Increment', amount: 1 },
    Add: { __op: 'Add', objects: [1] },
    AddUnique: { __op: 'AddUnique', objects: ['a'] },
    Remove: { __op: 'Remove', objects: [1] },
    Delete: { __op: 'Delete' },
    array: [1, 'a', { b: 2 }],
    object: { '*': { read: 'yes' } },
    null: null,
    // Past the longest text a field holds (a turn's state), within the largest body.
    'string of 70 kB': 'x'.repeat(70 * 1024),
    number: 5,
  };
  if (field.type === 'Number') {
    delete shapes.number;
  }
  return shapes;
}

// Every cloud function with the parameters it reads, from the cloud code.
const DEFAULT_NAMES = {
  game: 'game', gameVersion: 'game_version', metadata: 'playerMetadata', requestId: 'requestId',
  username: 'username', email: 'email', password: 'password',
};
function cloudFunctions() {
  const found = [];
  for (const file of readdirSync(cloudDir)) {
    const source = readFileSync(join(cloudDir, file), 'utf8');
    const parts = source.split(/define(?:ForUser|Open)\('/).slice(1);
    for (const part of parts) {
      const name = part.slice(0, part.indexOf("'"));
      const body = part.split(/\n}\);\n/)[0];
      const params = new Set();
      for (const m of body.matchAll(/check\.(\w+)\(params(?:, '(\w+)')?/g)) {
        params.add(m[2] || DEFAULT_NAMES[m[1]]);
      }
      for (const m of body.matchAll(/params\.(\w+)/g)) {
        params.add(m[1]);
      }
      found.push({ name, params: [...params].filter(Boolean) });
    }
  }
  return found;
}

// Runs the requests a few at a time; a request that gets no answer is reported as such.
async function runAll(cases, send) {
  const failures = [];
  let next = 0;
  const worker = async () => {
    while (next < cases.length) {
      const item = cases[next++];
      let answer;
      try {
        answer = await send(item);
      } catch (error) {
        failures.push(`${item.label}: no answer (${error.cause ? error.cause.code : error.message})`);
        continue;
      }
      if (answer.status < 400 || answer.status >= 500) {
        failures.push(`${item.label}: ${answer.status} ${answer.text.slice(0, 160)}`);
      }
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
  return failures;
}

const serverPid = () => readFileSync(join(env.KELVADOR_BACKEND_DIR, 'server.pid'), 'utf8').trim();

test('every field of every class, in every wrong form, through every route that writes it: a 4xx, and the server stays up', async () => {
  const pid = serverPid();
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const own = { ann: pointer('_User', ann.id), bob: pointer('_User', bob.id) };
  const acl = { [ann.id]: { read: true, write: true } };

  // Per class: the REST writes a player may send, each a body valid but for the field under
  // test. Matches change through the cloud functions only (below), and the server's own
  // classes not at all: the gate refuses any write of them by its route (guards.test.mjs).
  const WRITES = {
    _User: [
      ['POST', () => 'users', () => ({ username: uniqueName(), password: 'secret-1', email: `${uniqueName()}@example.com` })],
      ['PUT', () => `users/${ann.id}`, () => ({})],
    ],
    Match: [],
    MatchState: [
      ['POST', () => 'classes/MatchState',
        () => ({ match: pointer('Match', match.objectId), createdBy: own.bob, state: 'QUJD', ACL: acl })],
    ],
    Friends: [['POST', () => 'classes/Friends', () => ({ theUser: own.ann, theFriend: own.bob, ACL: acl })]],
    Ignore: [['POST', () => 'classes/Ignore', () => ({ theUser: own.ann, theIgnored: own.bob, ACL: acl })]],
    _Installation: [],
    _Role: [],
    _Product: [],
  };
  assert.deepEqual(Object.keys(WRITES).sort(), schemaDefinitions.map(d => d.className).sort(),
    'every class has its writes in the table');

  const cases = [];
  for (const definition of schemaDefinitions) {
    for (const [name, field] of Object.entries(fieldsOf(definition))) {
      for (const [shape, value] of Object.entries(wrongShapes(field))) {
        for (const [method, path, body] of WRITES[definition.className]) {
          const signUp = method === 'POST' && path() === 'users';
          const token = signUp ? undefined : (definition.className === 'MatchState' ? bob.token : ann.token);
          cases.push({
            route: `${method} ${path()} ${token || '-'}`,
            label: `${method} ${path()} ${name}: ${shape}`,
            send: () => request(method, path(), { token, body: { ...body(), [name]: value } }),
          });
        }
      }
    }
  }

  // The cloud functions: each parameter a function reads, in every wrong form, the others valid.
  const valid = {
    game: GAME, game_version: VERSION, username: bob.username, email: bob.email, password: 'secret-2',
    playerMetadata: metadata(), requestId: `r-${'0'.repeat(20)}`, match: match.objectId, matchId: match.objectId,
    matchStateId: 'noSuchState', prevMatchStateId: '', score0: 0, score1: 0, partialState: 'QUJD',
    friendId: bob.id, ignoreId: bob.id, reason: 'busy', whitelistFriends: 'true',
    whitelistFriendsUntil: '2099-01-01T00:00:00Z',
  };
  const functions = cloudFunctions();
  assert.ok(functions.length >= 20 && functions.every(f => f.name), JSON.stringify(functions));
  for (const { name, params } of functions) {
    for (const param of params) {
      for (const [shape, value] of Object.entries(wrongShapes({ type: 'String' }))) {
        cases.push({
          route: `POST functions/${name} ${bob.token}`,
          label: `functions/${name} ${param}: ${shape}`,
          send: () => request('POST', `functions/${name}`, { token: bob.token, body: { ...valid, [param]: value } }),
        });
      }
    }
  }

  const routes = [...new Set(cases.map(item => item.route))];
  for (const route of routes) {
    const [method, path, token] = route.split(' ');
    cases.push({
      label: `${route}: body of 300 kB`,
      send: () => request(method, path, { token: token === '-' ? undefined : token, body: { x: 'x'.repeat(300 * 1024) } }),
    });
  }
  const failures = await runAll(cases, item => item.send());
  assert.deepEqual(failures, [], `${failures.length} of ${cases.length} requests`);
  assert.equal(serverPid(), pid, 'the server\'s process ended during the table');
  // What the game sends still passes.
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
  const friend = await request('POST', 'classes/Friends', { token: ann.token, body: { theUser: own.ann, theFriend: own.bob, ACL: acl } });
  assert.equal(friend.status, 201, friend.text);
});
