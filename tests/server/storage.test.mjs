// What one player, or a stranger with a few accounts of his own, can leave on the server's
// disk: every store a client can add to (the server's classes, its sessions, its log and its
// mailbox folder, the database's folder and log, the server's standard output), flooded through
// every route that adds to it, stays within its bound while an honest player's request still
// passes. A server of this file's own, with its limits on, and with small bounds for the log
// and the mailbox folder so that a flood of seconds reaches them.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { startOwnServer } from './ownServer.mjs';

// The bounds this file holds the server to, written here so that a bound raised in the server
// fails the table.
const LOG_BYTES = 8192;
const OLD_LOGS = 3;
const LINES_PER_KIND = 10;
const MAX_MAILS = 5;
const MAX_SESSIONS = 50;
const LOOSE_STATES = 4;
const LIMITS = { signUps: 100, invitations: 10, randomRequests: 20, uploads: 60, resetMails: 3, friendsByName: 10,
  friendsByEmail: 10, friendRows: 20, ignoreRows: 20 };
// What one window of every limit may add to one account's rows.
const WINDOW_BYTES = 5 * 1024 * 1024;

const { dir } = startOwnServer('kv-storage-', {
  KELVADOR_BACKEND_LOG_BYTES: String(LOG_BYTES),
  KELVADOR_BACKEND_LOG_LINES_PER_KIND: String(LINES_PER_KIND),
  KELVADOR_BACKEND_MAX_MAILS: String(MAX_MAILS),
});
const {
  GAME, VERSION, request, post, call, result, signUp, acceptedMatch, pointer, uniqueName,
} = await import('./backend.mjs');
const { accountBytes } = await import('./accountBytes.mjs');

const require = createRequire(import.meta.url);
const { schemaDefinitions } = require('../../server/schema.js');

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

// Cloud functions that refuse a body without what they need, and log it.
const FUNCTIONS = ['acceptInvite', 'rejectInvite', 'cancelInvite', 'forfeit', 'commitTurn', 'commitPartialGameState',
  'removeFriend', 'removeIgnore', 'changeUsername', 'changeEmail', 'changePassword', 'whitelistFriendsUntil',
  'cancelRequests'];

const logFiles = () => readdirSync(dir).filter(name => /^server\.log(\.\d+)?$/.test(name));
const logText = () => readFileSync(join(dir, 'server.log'), 'utf8');
const mailbox = join(dir, 'mail');
const mails = () => (existsSync(mailbox) ? readdirSync(mailbox) : []);

// The accounts the rows play with, made before the row of sign-ups spends this address's.
const players = {};
for (const name of ['ann', 'bob', 'cy', 'dee', 'eve', 'fay', 'gus', 'hal']) {
  players[name] = await signUp();
}

// What the database and the server keep on disk beside the run's log and mailbox folders.
const pgDir = readFileSync(join(dir, 'pg.dir'), 'utf8').trim();
const folderBytes = folder => readdirSync(folder, { recursive: true, withFileTypes: true })
  .filter(entry => entry.isFile())
  .reduce((sum, entry) => sum + statSync(join(entry.parentPath ?? entry.path, entry.name)).size, 0);
const databaseAtStart = folderBytes(join(pgDir, 'data'));
const DATABASE_GROWTH = 96 * 1024 * 1024;
const DATABASE_LOG_BYTES = 1024 * 1024;
const SERVER_OUT_BYTES = 64 * 1024;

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
    for (let i = 0; i < LIMITS.signUps + 5; i++) {
      answers.push(await post('users', { username: uniqueName(), password: 'secret-1', email: `${uniqueName()}@example.com` }));
    }
    assert.deepEqual(statusesOf(answers), [201, 429]);
    assert.ok(await rows('_User') - before <= LIMITS.signUps);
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
    for (let i = 0; i < LIMITS.invitations + 5; i++) {
      await call('invite', { game: GAME, username: bob.username, game_version: VERSION }, ann.token);
    }
    for (let i = 0; i < LIMITS.randomRequests + 5; i++) {
      await call('requestMatch', { game: GAME, game_version: VERSION }, ann.token);
      await call('cancelRequests', { game: GAME }, ann.token);
    }
    assert.ok(await rows('Match', { player2: userIs(ann) }) <= LIMITS.invitations);
    assert.ok(await rows('Match', { player1: userIs(ann), random: true }) <= LIMITS.randomRequests);
    assert.equal((await call('invite', { game: GAME, username: ann.username, game_version: VERSION }, bob.token)).status, 200);
  },

  // The player to move uploads as often as the limit lets him; the states no turn took are
  // kept to the newest few, and the newest is the one his device commits.
  MatchState: async () => {
    const { cy, dee } = players;
    const match = await acceptedMatch(cy, dee);
    const answers = [];
    for (let i = 0; i < LIMITS.uploads + 5; i++) {
      answers.push(await upload(dee, match.objectId));
    }
    assert.deepEqual(statusesOf(answers), [201, 429]);
    const loose = { match: pointer('Match', match.objectId), committed: { $ne: true } };
    assert.ok(await rows('MatchState', loose) <= LOOSE_STATES);
    const kept = answers.filter(answer => answer.status === 201).at(-1).body.objectId;
    const commit = await call('commitTurn',
      { matchId: match.objectId, prevMatchStateId: '', matchStateId: kept, score0: 1, score1: 0 }, dee.token);
    assert.equal(commit.status, 200, commit.text);
    // The commit takes what it left behind away, and keeps what it took.
    assert.equal(await rows('MatchState', loose), 0);
    assert.equal(await rows('MatchState', { match: pointer('Match', match.objectId) }), 1);
    assert.equal((await request('GET', `classes/MatchState/${kept}`, { token: cy.token })).status, 200);
    // A forfeit ends the match: no turn commits what its player to move uploaded, and the
    // match keeps its final state alone.
    for (let i = 0; i <= LOOSE_STATES; i++) {
      assert.equal((await upload(cy, match.objectId)).status, 201);
    }
    assert.equal(await rows('MatchState', loose), LOOSE_STATES);
    assert.equal((await call('forfeit', { matchId: match.objectId }, dee.token)).status, 200);
    assert.equal(await rows('MatchState', loose), 0);
    assert.equal(await rows('MatchState', { match: pointer('Match', match.objectId) }), 1);
  },

  // One row per player and other player, through whichever route and however many requests
  // arrive side by side.
  Friends: async () => {
    const { cy, dee, eve } = players;
    const adds = [];
    for (let i = 0; i < LIMITS.friendsByName - 1; i++) {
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
    await Promise.all(Array.from({ length: LIMITS.ignoreRows - 1 }, () =>
      post('classes/Ignore', { theUser: userIs(dee), theIgnored: userIs(eve) }, dee.token)));
    assert.equal(await rows('Ignore', { theUser: userIs(dee) }), 1);
    assert.equal((await post('classes/Ignore', { theUser: userIs(dee), theIgnored: userIs(fay) }, dee.token)).status, 201);
  },

  _Installation: closed('_Installation'),
  _Role: closed('_Role'),
  _Product: closed('_Product'),

  // Every log-in, by name or by address, makes a session; an upgrade makes none. Past the
  // bound the oldest end, and their device hears that its session ended.
  // Every log-in, by name or by address, makes a session; an upgrade makes none. Past the
  // bound the oldest end, and their device hears that its session ended. Log-ins side by side
  // each trim the same oldest sessions: none of them fails for it, nor counts as a failure.
  _Session: async () => {
    const { eve } = players;
    for (let i = 0; i < MAX_SESSIONS + 10; i += 12) {
      const answers = await Promise.all(Array.from({ length: 12 }, (_, j) => logIn(eve, i + j)));
      for (const answer of answers) {
        assert.equal(answer.status, 200, answer.text);
      }
    }
    const newest = tokenOf(await logIn(eve, 0));
    for (let i = 0; i < 20; i++) {
      const upgrade = await request('POST', 'upgradeToRevocableSession', { token: newest, body: {} });
      assert.equal(upgrade.status, 400, upgrade.text);
    }
    assert.equal(await rows('_Session', { user: userIs(eve) }), MAX_SESSIONS);
    assert.equal((await request('GET', 'users/me', { token: newest })).status, 200);
    const oldest = await request('GET', 'users/me', { token: eve.token });
    assert.equal(oldest.status, 400, oldest.text);
    assert.equal(oldest.body.code, 209);
  },

  // Refused requests of every kind, a kind the level and first words of a line: each kind is
  // written up to its count in each minute's window that the flood overlaps, the rest counted,
  // and the files are begun afresh past their size, the oldest removed.
  log: async () => {
    const { fay } = players;
    const since = new Date().toISOString();
    const started = performance.now();
    for (let i = 0; i < 3 * LINES_PER_KIND; i++) {
      await call('hideMatch', { matchId: `nothing${i}` }, fay.token);
    }
    for (const name of FUNCTIONS) {
      for (let i = 0; i < LINES_PER_KIND + 2; i++) {
        await call(name, { match: 'x', matchId: 'x' }, fay.token);
      }
    }
    const windows = Math.floor((performance.now() - started) / 60000) + 2;
    const perKind = new Map();
    for (const line of logFiles().flatMap(file => readFileSync(join(dir, file), 'utf8').split('\n'))) {
      if (line.slice(0, 24) >= since && !line.endsWith('were left out)')) {
        const kind = line.split(' ').slice(1, 7).join(' ');
        perKind.set(kind, (perKind.get(kind) || 0) + 1);
      }
    }
    assert.ok(Math.max(...perKind.values()) >= LINES_PER_KIND, 'the flood reaches the count of a kind');
    for (const [kind, count] of perKind) {
      assert.ok(count <= LINES_PER_KIND * windows, `${count} lines of ${kind}`);
    }
    const files = logFiles();
    assert.equal(files.length, OLD_LOGS + 1, files.join(' '));
    for (const file of files) {
      assert.ok(statSync(join(dir, file)).size <= LOG_BYTES, file);
    }
    // A line of another kind is still written.
    const marker = uniqueName('mark');
    await call('invite', { game: GAME, username: marker, game_version: VERSION }, fay.token);
    assert.ok(logText().includes(marker));
  },

  // Reset mails count per address asked for and, for mails to accounts, per address asking;
  // the folder keeps the newest.
  mail: async () => {
    const { ann, bob, cy } = players;
    for (const who of [ann, bob]) {
      for (let i = 0; i < LIMITS.resetMails + 10; i++) {
        await post('requestPasswordReset', { email: who.email });
      }
    }
    const honest = await post('requestPasswordReset', { email: cy.email });
    assert.equal(honest.status, 200, honest.text);
    const honestMail = () => mails().some(name => readFileSync(join(mailbox, name), 'utf8').startsWith(`To: ${cy.email}\n`));
    for (let tries = 0; tries < 100 && !honestMail(); tries++) {
      await new Promise(resolve => setTimeout(resolve, 100));
    }
    assert.ok(honestMail());
    assert.ok(2 * LIMITS.resetMails + 1 > MAX_MAILS);
    assert.equal(mails().length, MAX_MAILS);
  },

  // After every flood: the database's folder grew by what the bounded rows take, and its log
  // and what the server wrote outside its own log stay small. The gate refuses a player's query
  // that the database would refuse before it reaches the database: the operator's queries reach
  // it, and the database's refusals of them, statement and all, stay out of its log.
  database: async () => {
    const grown = folderBytes(join(pgDir, 'data')) - databaseAtStart;
    assert.ok(grown <= DATABASE_GROWTH, `${grown} bytes`);
    const marker = uniqueName('stmt');
    for (let i = 0; i < 10; i++) {
      const where = { game: { $regex: `(${marker}${'x'.repeat(200 * 1024)}` } };
      const refused = await request('POST', 'classes/Match', { master: true, body: { _method: 'GET', where } });
      assert.ok(refused.status >= 400, refused.text);
    }
    const logs = ['postgres.log', 'postgres.log.1'].map(name => join(pgDir, name)).filter(existsSync);
    assert.ok(logs.reduce((sum, file) => sum + statSync(file).size, 0) <= DATABASE_LOG_BYTES);
    assert.ok(!logs.some(file => readFileSync(file, 'utf8').includes(marker)), 'a statement in PostgreSQL\'s log');
  },
  'server.out': async () => {
    assert.ok(statSync(join(dir, 'server.out')).size <= SERVER_OUT_BYTES);
  },
};
// What checks the others' leavings goes after them.
const LAST = ['_User', 'database', 'server.out'];

test('every store a client can add to has a row in the table of floods', () => {
  const stores = [...schemaDefinitions.map(definition => definition.className), '_Session', 'log', 'mail',
    'database', 'server.out'];
  assert.deepEqual(Object.keys(ROWS).sort(), stores.sort());
});

// Sign-ups go last: they spend the address's sign-ups for the hour.
test('a flood through every route that adds to a store keeps it within its bound, and honest requests pass', async t => {
  const order = Object.keys(ROWS).sort((a, b) => LAST.indexOf(a) - LAST.indexOf(b));
  for (const store of order) {
    await t.test(store, ROWS[store]);
  }
});

// One window of every limit, spent by one account and the opponent it invites: what it adds
// to the account's rows stays within a few MB.
test('one window of every limit adds at most a few MB to an account', async () => {
  const { gus, hal, ann, bob, cy } = players;
  const before = await accountBytes(gus);
  const large = { color: '5', availableWeapons: Array.from({ length: 60 }, (_, i) => String(i).padStart(64, '9')) };
  const matches = [];
  for (let i = 0; i < LIMITS.invitations; i++) {
    const invited = await result('invite', { game: GAME, username: gus.username, game_version: VERSION, playerMetadata: large }, hal.token);
    matches.push(await result('acceptInvite', { game: GAME, match: invited.objectId, game_version: VERSION, playerMetadata: large }, gus.token));
  }
  for (let i = 0; i < LIMITS.invitations; i++) {
    await call('invite', { game: GAME, username: hal.username, game_version: VERSION, playerMetadata: large }, gus.token);
  }
  for (let i = 0; i < LIMITS.randomRequests; i++) {
    await call('requestMatch', { game: GAME, game_version: VERSION, playerMetadata: large }, gus.token);
  }
  // The uploads of the window spread over the matches, each one's last committed.
  for (let i = 0; i < LIMITS.uploads; i++) {
    const match = matches[i % matches.length];
    const uploaded = await upload(gus, match.objectId);
    assert.equal(uploaded.status, 201, uploaded.text);
    if (i >= LIMITS.uploads - matches.length) {
      await result('commitTurn', { matchId: match.objectId, prevMatchStateId: '', matchStateId: uploaded.body.objectId,
        score0: 1, score1: 0 }, gus.token);
    } else {
      await call('commitPartialGameState', { matchId: match.objectId, matchStateId: '', partialState: 'QUFB'.repeat(16384) }, gus.token);
    }
  }
  for (const other of [hal, ann, bob, cy]) {
    await call('addFriendByUsername', { username: other.username }, gus.token);
    await post('classes/Ignore', { theUser: userIs(gus), theIgnored: userIs(other) }, gus.token);
  }
  // The sessions' own bound is the _Session row's.
  const added = await accountBytes(gus) - before;
  assert.ok(added <= WINDOW_BYTES, `${added} bytes`);
  assert.deepEqual((await result('getFriends', {}, gus.token)).map(friend => friend.id).sort(),
    [hal, ann, bob, cy].map(other => other.id).sort());
});
