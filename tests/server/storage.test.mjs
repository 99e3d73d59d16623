// What one player, or a stranger with a few accounts of his own, can leave on the server's
// disk: every store a client can add to (the server's classes, its sessions, its log and its
// mailbox folder), flooded through every route that adds to it, stays within its bound while
// an honest player's request still passes. A server of this file's own, with its limits on.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { startOwnServer } from './ownServer.mjs';

const { dir } = startOwnServer('kv-storage-');
const {
  GAME, VERSION, request, post, call, signUp, acceptedMatch, pointer, uniqueName,
} = await import('./backend.mjs');

const require = createRequire(import.meta.url);
const { schemaDefinitions } = require('../../server/schema.js');
const bounds = require('../../server/storeBounds.js');
const { rateLimits } = require('../../server/rateLimits.js');
const limitOf = path => rateLimits.find(limit => limit.path === path);

// Rows of a class that match `where`, as the operator counts them (a count without a condition
// is the database's estimate).
async function rows(className, where = {}) {
  const all = { objectId: { $exists: true }, ...where };
  const query = `where=${encodeURIComponent(JSON.stringify(all))}&count=1&limit=0`;
  const answer = await request('GET', `classes/${className}?${query}`, { master: true });
  assert.equal(answer.status, 200, answer.text);
  return answer.body.count;
}

const userIs = user => pointer('_User', user.id);
// Each log-in from a device of its own: the server replaces a session of the same device.
const logIn = (user, i) => request('POST', i % 2 ? 'functions/loginByEmail' : 'login', {
  body: i % 2 ? { email: user.email, password: user.password } : { username: user.username, password: user.password },
  headers: { 'X-Parse-Installation-Id': randomUUID() },
});
const tokenOf = answer => answer.body.sessionToken || answer.body.result.sessionToken;
const upload = (user, matchId) => request('POST', 'classes/MatchState', {
  token: user.token,
  body: { match: pointer('Match', matchId), createdBy: userIs(user), state: 'QUFB'.repeat(16000) },
});
const statusesOf = answers => [...new Set(answers.map(answer => answer.status))].sort();

const logFiles = () => readdirSync(dir).filter(name => /^server\.log(\.\d+)?$/.test(name));
const logText = () => readFileSync(join(dir, 'server.log'), 'utf8');
const mailbox = join(dir, 'mail');
const mails = () => (existsSync(mailbox) ? readdirSync(mailbox) : []);

// The accounts the rows play with, made before the row of sign-ups spends this address's.
const players = {};
for (const name of ['ann', 'bob', 'cy', 'dee', 'eve', 'fay']) {
  players[name] = await signUp();
}

// Per store: the routes through which a client adds to it flooded, the bound checked, and an
// honest player's request after it. The stores of the server's own classes that no route
// reaches take nothing at all.
const closed = className => async () => {
  const { ann } = players;
  const path = { _Installation: 'installations', _Role: 'roles' }[className];
  for (const route of [`classes/${className}`, path].filter(Boolean)) {
    for (let i = 0; i < 20; i++) {
      const answer = await request('POST', route, { token: ann.token, body: { name: `x${i}`, installationId: randomUUID(), deviceType: 'android' } });
      assert.ok(answer.status >= 400 && answer.status < 500, `${route}: ${answer.text}`);
    }
  }
  assert.equal(await rows(className), 0);
};

const ROWS = {
  // Sign-ups count per address: a flood from one makes as many accounts as the limit lets it.
  _User: async () => {
    const before = await rows('_User');
    const answers = [];
    for (let i = 0; i < limitOf('/users').count + 20; i++) {
      answers.push(await post('users', { username: uniqueName(), password: 'secret-1', email: `${uniqueName()}@example.com` }));
    }
    assert.deepEqual(statusesOf(answers), [201, 429]);
    assert.ok(await rows('_User') - before <= limitOf('/users').count);
    // A player changes his own record, and adds no row.
    const { fay } = players;
    for (let i = 0; i < 20; i++) {
      await request('PUT', `users/${fay.id}`, { token: fay.token, body: { email: `${uniqueName()}@example.com` } });
    }
    assert.equal(await rows('_User'), before + answers.filter(answer => answer.status === 201).length);
    assert.equal((await logIn(fay, 0)).status, 200);
  },

  // Invitations and requests for a random opponent count per player; a player waits for one
  // random opponent at a time.
  Match: async () => {
    const { ann, bob } = players;
    for (let i = 0; i < limitOf('/functions/invite').count + 5; i++) {
      await call('invite', { game: GAME, username: bob.username, game_version: VERSION }, ann.token);
    }
    for (let i = 0; i < limitOf('/functions/requestMatch').count + 5; i++) {
      await call('requestMatch', { game: GAME, game_version: VERSION }, ann.token);
      await call('cancelRequests', { game: GAME }, ann.token);
    }
    assert.ok(await rows('Match', { player2: userIs(ann) }) <= limitOf('/functions/invite').count);
    assert.ok(await rows('Match', { player1: userIs(ann), random: true }) <= limitOf('/functions/requestMatch').count);
    assert.equal((await call('invite', { game: GAME, username: ann.username, game_version: VERSION }, bob.token)).status, 200);
  },

  // The player to move uploads as often as the limit lets him; the states no turn took are
  // kept to the newest few, and the newest is the one his device commits.
  MatchState: async () => {
    const { cy, dee } = players;
    const match = await acceptedMatch(cy, dee);
    const answers = [];
    for (let i = 0; i < limitOf('/classes/MatchState').count + 5; i++) {
      answers.push(await upload(dee, match.objectId));
    }
    assert.deepEqual(statusesOf(answers), [201, 429]);
    const loose = { match: pointer('Match', match.objectId), committed: { $ne: true } };
    assert.ok(await rows('MatchState', loose) <= bounds.MAX_LOOSE_STATES);
    const kept = answers.filter(answer => answer.status === 201).at(-1).body.objectId;
    const commit = await call('commitTurn',
      { matchId: match.objectId, prevMatchStateId: '', matchStateId: kept, score0: 1, score1: 0 }, dee.token);
    assert.equal(commit.status, 200, commit.text);
    // The commit takes what it left behind away, and keeps what it took.
    assert.equal(await rows('MatchState', loose), 0);
    assert.equal(await rows('MatchState', { match: pointer('Match', match.objectId) }), 1);
    assert.equal((await request('GET', `classes/MatchState/${kept}`, { token: cy.token })).status, 200);
    assert.equal((await upload(cy, match.objectId)).status, 201);
  },

  // One row per player and other player, through whichever route and however many requests
  // arrive side by side.
  Friends: async () => {
    const { cy, dee, eve } = players;
    const adds = [];
    for (let i = 0; i < 10; i++) {
      adds.push(post('classes/Friends', { theUser: userIs(cy), theFriend: userIs(dee) }, cy.token));
      adds.push(call('addFriendByUsername', { username: dee.username }, cy.token));
      adds.push(call('addFriendByEmail', { email: dee.email }, cy.token));
    }
    await Promise.all(adds);
    assert.equal(await rows('Friends', { theUser: userIs(cy) }), 1);
    assert.equal((await call('addFriendByUsername', { username: eve.username }, cy.token)).status, 200);
    assert.equal(await rows('Friends', { theUser: userIs(cy) }), 2);
  },

  Ignore: async () => {
    const { dee, eve, fay } = players;
    await Promise.all(Array.from({ length: 30 }, () =>
      post('classes/Ignore', { theUser: userIs(dee), theIgnored: userIs(eve) }, dee.token)));
    assert.equal(await rows('Ignore', { theUser: userIs(dee) }), 1);
    assert.equal((await post('classes/Ignore', { theUser: userIs(dee), theIgnored: userIs(fay) }, dee.token)).status, 201);
  },

  _Installation: closed('_Installation'),
  _Role: closed('_Role'),
  _Product: closed('_Product'),

  // Every log-in, by name or by address, makes a session; an upgrade makes none. Past the
  // bound the oldest end, and their device hears that its session ended.
  _Session: async () => {
    const { eve } = players;
    const tokens = [];
    for (let i = 0; i < bounds.MAX_SESSIONS + 10; i++) {
      const answer = await logIn(eve, i);
      assert.equal(answer.status, 200, answer.text);
      tokens.push(tokenOf(answer));
    }
    for (let i = 0; i < 20; i++) {
      const upgrade = await request('POST', 'upgradeToRevocableSession', { token: tokens.at(-1), body: {} });
      assert.equal(upgrade.status, 400, upgrade.text);
    }
    assert.equal(await rows('_Session', { user: userIs(eve) }), bounds.MAX_SESSIONS);
    assert.equal((await request('GET', 'users/me', { token: tokens.at(-1) })).status, 200);
    const oldest = await request('GET', 'users/me', { token: eve.token });
    assert.equal(oldest.status, 400, oldest.text);
    assert.equal(oldest.body.code, 209);
  },

  // Refused requests of one kind are written up to their count a minute, the rest counted; a
  // refused call writes two lines, of two kinds.
  log: async () => {
    const { fay } = players;
    const before = logText().split('\n').length;
    for (let i = 0; i < 1000; i++) {
      await call('addFriendByUsername', { username: `nobody-${i}` }, fay.token);
    }
    const written = logText().split('\n').slice(before - 1);
    assert.ok(written.length <= 2 * bounds.LINES_PER_KIND + 10, written.join('\n'));
    const files = logFiles();
    assert.ok(files.length <= bounds.OLD_LOGS + 1, files.join(' '));
    for (const file of files) {
      assert.ok(statSync(join(dir, file)).size <= bounds.MAX_LOG_BYTES + 4096, file);
    }
    // A line of another kind is still written.
    const marker = uniqueName('mark');
    await call('invite', { game: GAME, username: marker, game_version: VERSION }, fay.token);
    assert.ok(logText().includes(marker));
  },

  // Reset mails count per address asked for and, for mails to accounts, per address asking.
  mail: async () => {
    const { ann, bob, cy } = players;
    for (const who of [ann, bob]) {
      for (let i = 0; i < limitOf('/requestPasswordReset').count + 10; i++) {
        await post('requestPasswordReset', { email: who.email });
      }
    }
    const honest = await post('requestPasswordReset', { email: cy.email });
    assert.equal(honest.status, 200, honest.text);
    for (let tries = 0; tries < 100 && !mails().some(name => readFileSync(join(mailbox, name), 'utf8').startsWith(`To: ${cy.email}\n`)); tries++) {
      await new Promise(resolve => setTimeout(resolve, 100));
    }
    assert.equal(mails().length, 2 * limitOf('/requestPasswordReset').count + 1);
    assert.ok(mails().length <= bounds.MAX_MAILS);
  },
};

test('every store a client can add to has a row in the table of floods', () => {
  const stores = [...schemaDefinitions.map(definition => definition.className), '_Session', 'log', 'mail'];
  assert.deepEqual(Object.keys(ROWS).sort(), stores.sort());
});

// Sign-ups go last: they spend the address's sign-ups for the hour.
test('a flood through every route that adds to a store keeps it within its bound, and honest requests pass', async t => {
  const order = Object.keys(ROWS).sort((a, b) => (a === '_User') - (b === '_User'));
  for (const store of order) {
    await t.test(store, ROWS[store]);
  }
});
