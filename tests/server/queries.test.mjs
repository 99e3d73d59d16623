// The queries a player can send to each class, in every form the server reads, the database's
// own refusals among them: each is answered with a 4xx or a bounded answer, never a fault of
// the server, and none leaves its statement in PostgreSQL's log. The table is built from the
// server's class definitions, so a class or field added is asked about too.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { env, request, signUp, acceptedMatch, pointer, MATCH_KEYS } from './backend.mjs';

const require = createRequire(import.meta.url);
const { schemaDefinitions } = require('../../server/schema.js');
const { MEMBERS: READ_MEMBERS } = require('../../server/queryShapes.js');
const cloudDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'server', 'cloud');

const pgLog = () => join(readFileSync(join(env.KELVADOR_BACKEND_DIR, 'pg.dir'), 'utf8').trim(), 'postgres.log');
const sizeOf = file => statSync(file).size;

// Values of every type a where-clause may compare a field with; each field is asked with all
// those of other types.
const VALUES = {
  String: 'a',
  Number: 3,
  Boolean: true,
  Date: { __type: 'Date', iso: '2026-01-01T00:00:00.000Z' },
  Pointer: { __type: 'Pointer', className: '_User', objectId: 'abc123' },
  Object: { a: 'b' },
};
const WRONG_LITERALS = [
  ['pointer without objectId', { __type: 'Pointer', className: '_User' }],
  ['pointer with a numeric objectId', { __type: 'Pointer', className: '_User', objectId: 5 }],
  ['pointer to a class that is not there', { __type: 'Pointer', className: 'Nothing', objectId: 'abc' }],
  ['date with a bad iso', { __type: 'Date', iso: 'x' }],
  ['date past its month', { __type: 'Date', iso: '2026-02-31T00:00:00.000Z' }],
  ['date before the year 1', { __type: 'Date', iso: '0000-01-01T00:00:00.000Z' }],
  ['bytes', { __type: 'Bytes', base64: '!!' }],
  ['relation', { __type: 'Relation', className: 'Match' }],
  ['array', [1, 'a']],
  ['null', null],
  ['huge number', 1e308],
  ['long text', 'x'.repeat(5000)],
];
const OPERATORS = [
  ['$regex of 240 kB', { $regex: 'a'.repeat(240 * 1024) }],
  ['$regex that does not compile', { $regex: '(((' }],
  ['$regex with options', { $regex: 'a', $options: 'q' }],
  ['$select', { $select: { query: { className: 'Match', where: {} }, key: 'x' } }],
  ['$dontSelect', { $dontSelect: { query: { className: '_Session', where: {} }, key: 'x' } }],
  ['$inQuery', { $inQuery: { className: '_Session', where: {} } }],
  ['$notInQuery', { $notInQuery: { className: 'Match', where: {} } }],
  ['$all', { $all: [1, 'a'] }],
  ['$containedBy', { $containedBy: 'x' }],
  ['$text', { $text: { $search: { $term: 'x' } } }],
  ['$nearSphere', { $nearSphere: { __type: 'GeoPoint', latitude: 1, longitude: 1 } }],
  ['$within', { $within: { $box: [1, 2] } }],
  ['$geoWithin', { $geoWithin: { $polygon: 'x' } }],
  ['$exists with a text', { $exists: 'yes' }],
  ['$in with a text', { $in: 'abc' }],
  ['$in with mixed types', { $in: [1, 'a', true, null] }],
  ['$in of 5000', { $in: Array.from({ length: 5000 }, (_, i) => `v${i}`) }],
  ['$lt with an object', { $lt: { a: 1 } }],
  ['$gt with a text', { $gt: 'x' }],
  ['$eq with an array', { $eq: [1] }],
  ['unknown operator', { $foo: 1 }],
  ['empty operators', {}],
];

// Every member of a query the server reads, in forms the database would refuse.
const MEMBERS = me => [
  ['limit -5', { limit: '-5' }], ['limit abc', { limit: 'abc' }], ['limit 1e9', { limit: '1000000000' }],
  ['limit [1]', { limit: '[1]' }], ['limit 2.5', { limit: '2.5' }], ['skip -1', { skip: '-1' }],
  ['skip abc', { skip: 'abc' }], ['skip 1e12', { skip: '1000000000000' }], ['order $score', { order: '$score' }],
  ['order of a field not there', { order: 'nothing' }], ['order of a path', { order: 'player1Metadata.color' }],
  ['order of many', { order: Array(100).fill('createdAt').join(',') }], ['order as a list', { order: '["a"]' }],
  ['keys of a field not there', { keys: 'nothing,$x' }], ['keys of a path', { keys: 'player1.username' }],
  ['keys as a number', { keys: '5' }], ['include of a path', { include: 'player1.friends' }],
  ['include all', { includeAll: 'true' }], ['include of a text', { include: 'game' }],
  ['excludeKeys', { excludeKeys: 'game' }], ['count x', { count: 'x' }],
  ['where not JSON', { where: '{"a":' }], ['where a number', { where: '5' }], ['where a list', { where: '[1]' }],
  ['where $or of texts', { where: JSON.stringify({ $or: ['a'] }) }],
  ['where $or nested deep', { where: JSON.stringify({ $or: [{ $or: [{ $or: [{ $or: [{ objectId: 'a' }] }] }] }] }) }],
  ['where $nor', { where: JSON.stringify({ $nor: [{ objectId: 'a' }] }) }],
  ['where $relatedTo', { where: JSON.stringify({ $relatedTo: { object: me, key: 'x' } }) }],
  ['redirectClassNameForKey', { redirectClassNameForKey: 'player1' }], ['hint', { hint: 'x' }],
  ['explain', { explain: 'true' }], ['readPreference', { readPreference: 'x' }], ['comment', { comment: 'x' }],
  ['an unknown member', { nothing: '1' }],
];

test('every query a player can send to every class: a 4xx or a bounded answer, and nothing in PostgreSQL\'s log', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const me = pointer('_User', ann.id);
  const logBefore = sizeOf(pgLog());

  // Per class: the reads the gate lets through, a list and one object by its id. The other
  // classes' reads are refused by their route whatever their query.
  const READS = {
    Match: ['classes/Match', `classes/Match/${match.objectId}`],
    MatchState: ['classes/MatchState', 'classes/MatchState/abc123'],
  };
  const cases = [];
  const add = (label, path, query, post) => cases.push({ label, path, query, post });
  for (const definition of schemaDefinitions) {
    if (!READS[definition.className]) {
      add(`${definition.className}: a list`, `classes/${definition.className}`, { where: { objectId: 'a' }, limit: '1' });
      add(`${definition.className}: one`, `classes/${definition.className}/abc123`, { keys: 'objectId' });
      continue;
    }
    const [list, one] = READS[definition.className];
    const fields = Object.assign({ objectId: { type: 'String' }, createdAt: { type: 'Date' } }, definition.fields || {});
    const typesAsked = new Set();
    for (const [name, field] of Object.entries(fields)) {
      for (const [type, value] of Object.entries(VALUES)) {
        if (type !== field.type) {
          add(`${definition.className}.${name} = ${type}`, list, { where: { [name]: value } });
        }
      }
      const other = field.type === 'String' ? VALUES.Number : VALUES.String;
      add(`${definition.className}.${name} < another type`, list, { where: { [name]: { $lt: other } } });
      add(`${definition.className}.${name}: path into it`, list, { where: { [`${name}.x`]: 'a' } });
      add(`${definition.className} ordered by ${name}`, list, { order: `-${name}`, limit: 2 });
      // Values no field takes, once for a field of each type.
      if (!typesAsked.has(field.type)) {
        typesAsked.add(field.type);
        for (const [label, value] of WRONG_LITERALS) {
          add(`${definition.className}.${name}: ${label}`, list, { where: { [name]: value } });
        }
      }
    }
    const field = Object.keys(definition.fields)[0];
    for (const [label, operator] of OPERATORS) {
      add(`${definition.className}.${field} ${label}`, list, { where: { [field]: operator } });
      // A where-clause too long for an address travels in a body, as a read.
      add(`${definition.className}.${field} ${label}, in a body`, list, { where: { [field]: operator } }, true);
    }
    for (const [label, query] of MEMBERS(me)) {
      add(`${definition.className} ${label}`, list, query);
      add(`${definition.className} one, ${label}`, one, query);
    }
  }
  add('own record with a query', 'users/me', { where: { objectId: 'a' } });
  assert.deepEqual(Object.keys(READS).filter(name => !schemaDefinitions.some(d => d.className === name)), []);
  // What the game itself sends, and its answers.
  const gameList = { order: '-updatedAt', where: { $or: [{ player1: me }, { player2: me }] } };
  const answers = [
    ['GET', `classes/Match/?order=-updatedAt&where=${encodeURIComponent(JSON.stringify(gameList.where))}&${MATCH_KEYS}`],
    ['GET', `classes/Match/${match.objectId}?${MATCH_KEYS}`],
  ];

  const failures = [];
  let next = 0;
  const worker = async () => {
    while (next < cases.length) {
      const { label, path, query, post } = cases[next++];
      const text = Object.entries(query).map(([k, v]) =>
        `${k}=${encodeURIComponent(typeof v === 'string' ? v : JSON.stringify(v))}`).join('&');
      let answer;
      try {
        answer = post
          ? await request('POST', path, { token: ann.token, body: { _method: 'GET', ...query } })
          : await request('GET', `${path}?${text}`, { token: ann.token });
      } catch (error) {
        failures.push(`${label}: no answer (${error.cause ? error.cause.code : error.message})`);
        continue;
      }
      const bounded = answer.status === 200 && answer.text.length < 64 * 1024;
      if (!(answer.status >= 400 && answer.status < 500) && !bounded) {
        failures.push(`${label}: ${answer.status} ${answer.text.slice(0, 160)}`);
      }
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
  assert.deepEqual(failures, [], `${failures.length} of ${cases.length} queries`);
  assert.ok(cases.length >= 300, `${cases.length} queries`);
  const growth = sizeOf(pgLog()) - logBefore;
  assert.ok(growth <= 4096, `PostgreSQL's log grew by ${growth} bytes over ${cases.length} queries`);

  for (const [method, path] of answers) {
    const answer = await request(method, path, { token: ann.token });
    assert.equal(answer.status, 200, `${path}: ${answer.text}`);
  }
  const list = await request('GET', answers[0][1], { token: ann.token });
  assert.deepEqual(list.body.results.map(m => m.objectId), [match.objectId]);
});

// Every cloud function the server defines, read from its cloud code.
const cloudFunctions = () => readdirSync(cloudDir).flatMap(file =>
  [...readFileSync(join(cloudDir, file), 'utf8').matchAll(/define(?:ForUser|Open)\('([A-Za-z]+)'/g)].map(m => m[1]));

// A GET sent as it is written, fragment and all (fetch leaves a fragment out).
function rawGet(path, token) {
  const url = new URL(env.KELVADOR_BACKEND_URL);
  return new Promise((resolve, reject) => {
    http.get({
      host: url.hostname, port: url.port, path: `${url.pathname}/${path}`,
      headers: { 'X-Parse-Application-Id': env.KELVADOR_BACKEND_APP_ID,
        'X-Parse-REST-API-Key': env.KELVADOR_BACKEND_REST_KEY, 'X-Parse-Session-Token': token },
    }, answer => {
      let text = '';
      answer.on('data', chunk => { text += chunk; });
      answer.on('end', () => resolve({ status: answer.statusCode, text }));
    }).on('error', reject);
  });
}

const serverPid = () => readFileSync(join(env.KELVADOR_BACKEND_DIR, 'server.pid'), 'utf8').trim();
const enc = encodeURIComponent;

test('a query two readers read differently, and an empty branch, is refused whole: the server up, PostgreSQL\'s log unchanged', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const me = pointer('_User', ann.id);
  const uploaded = await request('POST', 'classes/MatchState', { token: bob.token,
    body: { match: pointer('Match', match.objectId), createdBy: pointer('_User', bob.id), state: 'QUJD' } });
  assert.equal(uploaded.status, 201, uploaded.text);

  // Per class and member the gate reads: a form the game may send, and one the gate refuses on
  // its own.
  const FORMS = {
    Match: {
      where: [JSON.stringify({ $or: [{ player1: me }, { player2: me }] }), JSON.stringify({ turn: { $regex: '(' } })],
      order: ['-updatedAt', '$score'],
      keys: ['game,turn', 'nothing'],
      include: ['player1', 'game'],
      limit: ['10', '-5'],
      skip: ['0', '-1'],
      count: ['0', 'x'],
    },
    MatchState: { keys: ['state,turn', 'nothing'], include: ['match', 'state'] },
  };
  assert.deepEqual(Object.keys(FORMS.Match).sort(), [...READ_MEMBERS.list].sort(), 'every member has its forms');
  assert.deepEqual(Object.keys(FORMS.MatchState).sort(), [...READ_MEMBERS.single].sort());
  const READS = [
    { path: 'classes/Match', forms: FORMS.Match, members: READ_MEMBERS.list },
    { path: `classes/Match/${match.objectId}`, forms: FORMS.Match, members: READ_MEMBERS.single },
    { path: `classes/MatchState/${uploaded.body.objectId}`, forms: FORMS.MatchState, members: READ_MEMBERS.single },
  ];

  const good = [];
  const cases = [];
  const add = (label, send) => cases.push({ label, send });
  const get = text => path => request('GET', `${path}?${text}`, { token: ann.token });
  for (const { path, forms, members } of READS) {
    for (const member of members) {
      const [valid, refused] = forms[member];
      const named = `${member} of ${path.split('/').slice(0, 2).join('/')}`;
      good.push({ label: named, send: () => get(`${member}=${enc(valid)}`)(path) });
      // The refused form hidden behind an undecodable sequence: a reader that decodes the
      // sequence finds a duplicate key that takes the refused one's place, one that cannot
      // keeps the whole member undecoded.
      const hidden = member === 'where'
        ? `${enc(refused.slice(0, -1))},"game":"${enc('","turn":1,"game_version":"')}%FF"}`
        : `${enc(refused)}%FF`;
      const mangled = member === 'where' ? `${enc('{"game":"')}%FF${enc('"}')}` : `${enc(valid.slice(0, 1))}%FF${enc(valid.slice(1))}`;
      const variants = {
        'given twice': `${member}=${enc(valid)}&${member}=${enc(valid)}`,
        'given twice, the refused form first': `${member}=${enc(refused)}&${member}=${enc(valid)}`,
        'given twice, the refused form last': `${member}=${enc(valid)}&${member}=${enc(refused)}`,
        'given twice under another spelling': `${enc(member.slice(0, 1))}%${member.charCodeAt(1).toString(16)}${member.slice(2)}=${enc(refused)}&${member}=${enc(valid)}`,
        'given as a list': `${member}[]=${enc(valid)}`,
        'given in parts': `${member}[a]=${enc(valid)}&${member}[b]=${enc(refused)}`,
        'given in %-encoded parts': `${member}%5Ba%5D=${enc(valid)}`,
        'ending its name at "]="': `${member}=${enc(valid)}]=${enc(refused)}`,
        'hidden behind %FF': `${member}=${hidden}`,
        'with %FF': `${member}=${enc(valid)}%FF`,
        'with %FF inside': `${member}=${mangled}`,
        'with an overlong sequence': `${member}=${enc(valid)}%C0%AF`,
        'with a lone %': `${member}=%${enc(valid)}`,
        'with %FF in its name': `${member}%FF=${enc(valid)}`,
      };
      for (const [how, text] of Object.entries(variants)) {
        add(`${named}, ${how}`, () => get(text)(path));
      }
      add(`${named}, in the body and the query`, () => request('POST', `${path}?${member}=${enc(valid)}`,
        { token: ann.token, body: { _method: 'GET', [member]: valid } }));
      add(`${named}, with a fragment`, () => rawGet(`${path}?${member}=${enc(valid)}#&${member}=${enc(refused)}`, ann.token));
    }
  }
  // Branches that name nothing, at every depth the gate takes, in the address and in a body.
  const EMPTY = [{ $or: [{}] }, { $and: [{}] }, { $nor: [{}] }, { $or: [{ turn: 1 }, {}] },
    { $and: [{ $or: [{}] }] }, { $or: [{ $and: [{}] }] }, { $or: [{ $or: [{}] }] }, { $and: [{ turn: 1 }, { $and: [{}] }] },
    { turn: 1, $or: [{ $and: [{ turn: 2 }, {}] }] }];
  for (const where of EMPTY) {
    add(`empty branch ${JSON.stringify(where)}`, () => get(`where=${enc(JSON.stringify(where))}`)('classes/Match'));
    add(`empty branch ${JSON.stringify(where)} in a body`,
      () => request('POST', 'classes/Match', { token: ann.token, body: { _method: 'GET', where } }));
  }
  // Cloud functions read their parameters from the query too: texts only, each named once.
  const typed = `p[__type]=Pointer&p[className]=_User&p[objectId]=${ann.id}`;
  for (const name of cloudFunctions()) {
    add(`functions/${name}, a typed value in parts`, () => request('POST', `functions/${name}?${typed}`, { token: ann.token, body: {} }));
    add(`functions/${name}, a parameter given twice`, () => request('POST', `functions/${name}?game=a&game=b`, { token: ann.token, body: {} }));
    add(`functions/${name}, a parameter in the body and the query`,
      () => request('POST', `functions/${name}?game=kelvador_hd`, { token: ann.token, body: { game: 'kelvador_hd' } }));
  }
  // The pages a reset mail leads to read their query too.
  const appId = env.KELVADOR_BACKEND_APP_ID;
  add('reset page, a token in parts', () => request('GET', `apps/${appId}/request_password_reset?token[$ne]=x`));
  add('reset page, a token given twice', () => request('GET', `apps/${appId}/request_password_reset?token=a&token=b`));

  const pid = serverPid();
  const logBefore = sizeOf(pgLog());
  for (const { label, send } of good) {
    const answer = await send();
    assert.equal(answer.status, 200, `${label}: ${answer.text}`);
  }
  const failures = [];
  let next = 0;
  const worker = async () => {
    while (next < cases.length) {
      const { label, send } = cases[next++];
      const answer = await send().catch(error => ({ status: 0, text: error.message }));
      if (!(answer.status >= 400 && answer.status < 500)) {
        failures.push(`${label}: ${answer.status} ${answer.text.slice(0, 160)}`);
      }
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
  assert.deepEqual(failures, [], `${failures.length} of ${cases.length} queries`);
  assert.equal(serverPid(), pid, 'the server\'s process ended during the table');
  assert.equal(sizeOf(pgLog()), logBefore, 'PostgreSQL\'s log grew');
});
