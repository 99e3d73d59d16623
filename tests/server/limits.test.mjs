// The limits in front of the REST interface, driven in this process: what they keep stays
// bounded whatever a client makes up, and made-up names and addresses refuse no real player.
// The server's answers about sessions and accounts are given here (the backend's own are
// exercised in dedicated.test.mjs); everything else is the server's code.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { WindowCounter, MAX_ENTRIES } = require('../../server/windowCounter.js');
const { rateLimits, rateLimiter, accountLimit, PAGE_ATTEMPTS } = require('../../server/rateLimits.js');

// One real session, of user "u1"; accounts exist whose names begin with "real", in any case
// (as the server looks them up).
const SESSION = `r:${'a'.repeat(32)}`;
const known = {
  sessionUser: async token => (token === SESSION ? 'u1' : ''),
  accountExists: async (field, value) => value.toLowerCase().startsWith('real'),
};

const limitOf = path => rateLimits.find(limit => limit.path === path);

// One request through the limiter; the server behind it answers `status` (a failed log-in is
// 404). Answers 429 when the limiter refused it.
async function send(limiter, { path, ip = '10.0.0.1', body = {}, token, status = 200 }) {
  const res = new EventEmitter();
  let refused = 0;
  res.status = code => {
    refused = code;
    return res;
  };
  res.json = () => res;
  const req = { path, ip, body, query: {}, get: name => (name === 'X-Parse-Session-Token' ? token : undefined) };
  let passed = false;
  await limiter(req, res, () => {
    passed = true;
  });
  if (!passed) {
    return refused;
  }
  res.statusCode = status;
  res.emit('finish');
  return status;
}

const madeUpName = i => `made-up-${i}-${'x'.repeat(1000)}`;

// Per limit: a request of made-up data (a name, an address asked for, a session token the
// server never gave out), a request of the real player that must still pass afterwards, and how
// many entries the flood may leave behind.
const ROWS = {
  '/login': {
    madeUp: i => ({ body: { username: madeUpName(i), password: 'wrong' }, status: 404 }),
    real: { body: { username: 'real-ann', password: 'right' } },
    kept: MAX_ENTRIES,
  },
  '/functions/loginByEmail': {
    madeUp: i => ({ body: { email: `${madeUpName(i)}@example.com`, password: 'wrong' }, status: 404 }),
    real: { body: { email: 'real-ann@example.com', password: 'right' } },
    kept: MAX_ENTRIES,
  },
  '/requestPasswordReset': {
    madeUp: i => ({ body: { email: `${madeUpName(i)}@example.com` } }),
    real: { body: { email: 'real-ann@example.com' } },
    kept: MAX_ENTRIES,
  },
  // Sign-ups count per address: a flood from another address leaves one entry.
  '/users': {
    madeUp: i => ({ ip: '10.0.0.99', body: { username: madeUpName(i) }, status: 400 }),
    real: { body: { username: 'real-new' } },
    kept: 1,
  },
  '/functions/invite': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
  '/functions/addFriendByEmail': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
  '/functions/addFriendByUsername': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
  '/classes/Friends': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
  '/classes/Ignore': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
  '/functions/requestMatch': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
  '/classes/MatchState': {
    madeUp: i => ({ token: `r:${madeUpName(i)}`, status: 400 }),
    real: { token: SESSION },
    kept: 0,
  },
};

test('every limit has a row in the table of made-up floods', () => {
  assert.deepEqual(rateLimits.map(limit => limit.path).sort(), Object.keys(ROWS).sort());
});

test('a flood of made-up names, addresses and session tokens keeps a bounded store and refuses no real player', async () => {
  const flood = MAX_ENTRIES + 2000;
  for (const limit of rateLimits) {
    const row = ROWS[limit.path];
    const limiter = rateLimiter([limit], known);
    for (let i = 0; i < flood; i++) {
      await send(limiter, { path: limit.path, ...row.madeUp(i) });
    }
    assert.ok(limiter.entries() <= row.kept, `${limit.path}: ${limiter.entries()} entries kept`);
    assert.equal(await send(limiter, { path: limit.path, ...row.real }), 200, limit.path);
  }
});

// Each limit's real player, whose requests the server behind it fails, refuses or takes.
test('on every limit a request the server failed (its database away) counts for nothing, and a log-in only when refused', async () => {
  for (const limit of rateLimits) {
    const row = ROWS[limit.path];
    const limiter = rateLimiter([limit], known);
    const ask = status => send(limiter, { path: limit.path, ...row.real, status });
    for (let i = 0; i < 3 * limit.count; i++) {
      assert.equal(await ask(500 + (i % 4)), 500 + (i % 4), `${limit.path}: request ${i}`);
    }
    // An answer that refused the request for anything but a wrong name or password is no
    // failed log-in; a refused name or password is, as any other request is counted.
    if (limit.failuresOnly) {
      for (let i = 0; i < 3 * limit.count; i++) {
        assert.equal(await ask([400, 200, 403][i % 3]), [400, 200, 403][i % 3], limit.path);
      }
    }
    const counted = limit.failuresOnly ? 404 : 200;
    for (let i = 0; i < limit.count; i++) {
      assert.equal(await ask(counted), counted, `${limit.path}: request ${i}`);
    }
    assert.equal(await ask(counted), 429, limit.path);
  }
});

test('a store keeps a digest of each key, and never more than its entries', () => {
  const counter = new WindowCounter(1, 10, { maxEntries: 50 });
  for (let i = 0; i < 500; i++) {
    counter.add('k'.repeat(15000) + i);
  }
  assert.equal(counter.size, 50);
  for (const key of counter.seen.keys()) {
    assert.ok(key.length <= 44, `a key of ${key.length} characters`);
  }
  // The newest keys are the ones kept.
  assert.equal(counter.full('k'.repeat(15000) + 499), true);
  assert.equal(counter.full('k'.repeat(15000) + 0), false);
});

test('windows that ended are swept out, and a key counts afresh', () => {
  let now = 0;
  const counter = new WindowCounter(2, 1, { now: () => now });
  counter.add('a');
  counter.add('a');
  now = 30 * 1000;
  counter.add('b');
  assert.equal(counter.full('a'), true);
  assert.equal(counter.size, 2);
  now = 60 * 1000;
  assert.equal(counter.full('a'), false);
  assert.equal(counter.size, 1, 'the window of a ended');
  counter.add('a');
  assert.equal(counter.full('a'), false);
  now = 90 * 1000;
  assert.equal(counter.full('b'), false);
  assert.equal(counter.size, 1, 'the window of b ended');
  // Only counting makes an entry.
  counter.full('c');
  assert.equal(counter.size, 1);
});

// Failed log-ins from one address: `names` each tried `times` with a wrong password.
async function failLogIns(limiter, names, times, ip = '10.0.0.1') {
  const answers = [];
  for (const username of names) {
    for (let i = 0; i < times; i++) {
      answers.push(await send(limiter, { path: '/login', ip, body: { username }, status: 404 }));
    }
  }
  return answers;
}

const names = (prefix, n) => Array.from({ length: n }, (_, i) => `${prefix}${i}`);

test('log-ins: made-up names refuse only themselves; failures against real accounts meet a ceiling per address', async () => {
  const { count, ceiling } = limitOf('/login');
  const limiter = rateLimiter([limitOf('/login')], known);
  // Many made-up names, each until it is refused: far past the ceiling, yet it holds no one else.
  const madeUp = await failLogIns(limiter, names('nobody', ceiling), count + 1);
  assert.equal(madeUp.filter(status => status === 429).length, ceiling, 'each made-up name is refused after its count');
  assert.equal(await send(limiter, { path: '/login', body: { username: 'real-ann' } }), 200);
  // A real account's wrong passwords lock out that account alone, as a made-up name's do.
  const ann = await failLogIns(limiter, ['real-ann'], count + 1);
  assert.deepEqual(ann.slice(-2), [404, 429]);
  assert.equal(await send(limiter, { path: '/login', body: { username: 'REAL-ANN' } }), 429);
  assert.equal(await send(limiter, { path: '/login', body: { username: 'real-bob' } }), 200);
  // A flood of made-up names cannot push a real account's count out.
  await failLogIns(limiter, names('flood', MAX_ENTRIES + 10), 1);
  assert.equal(await send(limiter, { path: '/login', body: { username: 'real-ann' } }), 429);

  // Failures against real accounts, up to the ceiling, hold the whole address: real and made-up
  // names alike, so the answers never tell which names exist. Other addresses go on.
  const before = await failLogIns(limiter, names('real-', ceiling / count), count, '10.0.0.2');
  assert.equal(before.filter(status => status === 429).length, 0);
  for (const username of ['real-bob', 'real-new', 'nobody-new']) {
    assert.equal(await send(limiter, { path: '/login', ip: '10.0.0.2', body: { username } }), 429, username);
  }
  assert.equal(await send(limiter, { path: '/login', ip: '10.0.0.3', body: { username: 'real-bob' } }), 200);
});

test('a log-in that succeeds takes its count back, also on the account page', async () => {
  const limiter = rateLimiter([limitOf('/login')], known);
  const { count } = limitOf('/login');
  for (let i = 0; i < 3 * count; i++) {
    assert.equal(await send(limiter, { path: '/login', body: { username: 'real-ann' }, status: 200 }), 200);
  }
  const page = accountLimit(PAGE_ATTEMPTS, known.accountExists);
  for (let i = 0; i < 3 * PAGE_ATTEMPTS.count; i++) {
    const undo = await page('10.0.0.1', 'email', 'real-ann@example.com');
    assert.ok(undo, `attempt ${i}`);
    undo();
  }
  for (let i = 0; i < PAGE_ATTEMPTS.count; i++) {
    assert.ok(await page('10.0.0.1', 'username', 'nobody'));
  }
  assert.equal(await page('10.0.0.1', 'username', 'nobody'), null);
  assert.ok(await page('10.0.0.1', 'username', 'real-ann'));
});

test('reset mails: counted per address asked for; only mails to real accounts meet the ceiling', async () => {
  const limit = limitOf('/requestPasswordReset');
  const limiter = rateLimiter([limit], known);
  const reset = (email, ip = '10.0.0.1') => send(limiter, { path: '/requestPasswordReset', ip, body: { email } });
  for (let i = 0; i < 10 * limit.ceiling; i++) {
    await reset(`nobody${i % (2 * limit.ceiling)}@example.com`);
  }
  assert.equal(await reset('real-ann@example.com'), 200);
  for (let i = 1; i < limit.count; i++) {
    assert.equal(await reset('real-ann@example.com', `10.0.1.${i}`), 200);
  }
  // The asked address's count holds whichever address asks.
  assert.equal(await reset('REAL-ANN@example.com', '10.0.2.1'), 429);
  for (let i = 0; i < limit.ceiling; i++) {
    await reset(`real-${i}@example.com`, '10.0.0.4');
  }
  assert.equal(await reset('real-bob@example.com', '10.0.0.4'), 429);
  assert.equal(await reset('real-bob@example.com', '10.0.0.5'), 200);
});

test('invitations count per user of a known session; unknown sessions count for nothing', async () => {
  const limit = limitOf('/functions/invite');
  const limiter = rateLimiter([limit], known);
  const invite = token => send(limiter, { path: '/functions/invite', token });
  for (let i = 0; i < limit.count; i++) {
    assert.equal(await invite(SESSION), 200);
    assert.equal(await invite(`r:${'b'.repeat(32)}`), 200);
    assert.equal(await invite(undefined), 200);
  }
  assert.equal(await invite(SESSION), 429);
  assert.equal(limiter.entries(), 1);
});
