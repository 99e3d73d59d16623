// Friends and the ignore list: the functions, and the rows the game creates itself.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  request, get, call, result, assertRefused, signUp, uniqueName, pointer,
} from './backend.mjs';

const row = (owner, field, other) => ({
  theUser: pointer('_User', owner.id),
  [field]: pointer('_User', other.id),
  ACL: { [owner.id]: { read: true, write: true } },
});

test('friends added by name or by address come back in the list with id and name', async () => {
  const [ann, bob, cid] = [await signUp(), await signUp(), await signUp()];
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
  assert.deepEqual(await result('addFriendByUsername', { username: bob.username.toUpperCase() }, ann.token),
    { id: bob.id, username: bob.username });
  assert.deepEqual(await result('addFriendByEmail', { email: cid.email }, ann.token),
    { id: cid.id, username: cid.username, email: cid.email });

  const friends = await result('getFriends', {}, ann.token);
  assert.deepEqual(friends.sort((a, b) => a.id.localeCompare(b.id)),
    [{ id: bob.id, username: bob.username }, { id: cid.id, username: cid.username }]
      .sort((a, b) => a.id.localeCompare(b.id)));
  // A friend list is one player's own.
  assert.deepEqual(await result('getFriends', {}, bob.token), []);
});

test('adding a friend twice, oneself or nobody is refused with texts the game shows', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  await result('addFriendByUsername', { username: bob.username }, ann.token);
  const cases = [
    ['addFriendByUsername', { username: bob.username }, 400, 137, 'You are already friends.'],
    ['addFriendByEmail', { email: bob.email }, 400, 137, 'You are already friends.'],
    ['addFriendByUsername', { username: ann.username }, 400, 142, 'You cannot add yourself as a friend.'],
    ['addFriendByUsername', { username: uniqueName('x') }, 404, 101, 'There is no player with that name.'],
    ['addFriendByUsername', { username: '' }, 404, 101, 'There is no player with that name.'],
    ['addFriendByEmail', { email: `${uniqueName()}@example.com` }, 404, 101,
      'There is no player with that email address.'],
    ['addFriendByEmail', { email: 'no address' }, 400, 142, 'Invalid email address.'],
    // Patterns are names, not expressions.
    ['addFriendByUsername', { username: '.*' }, 404, 101, 'There is no player with that name.'],
  ];
  for (const [name, body, status, code, error] of cases) {
    assertRefused(await call(name, body, ann.token), status, code, error);
  }
});

test('removing a friend takes him off the list; removing a stranger changes nothing', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  await result('addFriendByUsername', { username: bob.username }, ann.token);
  assert.deepEqual(await result('removeFriend', { friendId: bob.id }, ann.token), { friendId: bob.id });
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
  assert.deepEqual(await result('removeFriend', { friendId: bob.id }, ann.token), { friendId: bob.id });
  assertRefused(await call('removeFriend', { friendId: '../x' }, ann.token), 400, 142, 'Invalid friendId.');
  assertRefused(await call('removeFriend', { friendId: bob.id }), 400, 141, 'not authenticated');
});

test('rows the game creates itself: for its own user, once, and never readable', async () => {
  const [ann, bob, eve] = [await signUp(), await signUp(), await signUp()];
  const made = await request('POST', 'classes/Friends', { token: ann.token, body: row(ann, 'theFriend', bob) });
  assert.equal(made.status, 201, made.text);
  assert.deepEqual(await result('getFriends', {}, ann.token), [{ id: bob.id, username: bob.username }]);

  const cases = [
    ['Friends', ann.token, row(ann, 'theFriend', bob), 137, 'You are already friends.'],
    ['Friends', eve.token, row(ann, 'theFriend', eve), 119, 'theUser must be the signed-in user.'],
    ['Friends', ann.token, row(ann, 'theFriend', ann), 142, 'theFriend cannot be the signed-in user.'],
    ['Friends', ann.token, row(ann, 'theFriend', { id: 'noSuchUser1' }), 101, 'There is no such player.'],
    ['Ignore', eve.token, row(ann, 'theIgnored', eve), 119, 'theUser must be the signed-in user.'],
  ];
  for (const [className, token, body, code, error] of cases) {
    const answer = await request('POST', `classes/${className}`, { token, body });
    assert.equal(answer.body.code, code, answer.text);
    assert.equal(answer.body.error, error);
  }
  assert.equal((await request('POST', 'classes/Friends', { body: row(ann, 'theFriend', eve) })).status >= 400, true);

  for (const className of ['Friends', 'Ignore']) {
    for (const token of [ann.token, bob.token]) {
      assert.ok((await get(`classes/${className}`, token)).status >= 400);
    }
  }
  const ignored = await request('POST', 'classes/Ignore', { token: ann.token, body: row(ann, 'theIgnored', eve) });
  assert.equal(ignored.status, 201, ignored.text);
  const twice = await request('POST', 'classes/Ignore', { token: ann.token, body: row(ann, 'theIgnored', eve) });
  assertRefused(twice, 400, 137, 'That player is already ignored.');
  assertRefused(await request('PUT', `classes/Ignore/${ignored.body.objectId}`,
    { token: ann.token, body: { theIgnored: pointer('_User', bob.id) } }), 403, 119);
  assert.deepEqual(await result('removeIgnore', { ignoreId: eve.id }, ann.token), { ignoreId: eve.id });
  assertRefused(await call('removeIgnore', { ignoreId: 7 }, ann.token), 400, 142, 'Invalid ignoreId.');
});

// A list filled up to one row short of its bound by the operator (rows naming players that need
// not exist: only their number counts), then by the player.
const LISTS = [
  { className: 'Friends', field: 'theFriend', most: 200, full: 'Your friend list is full.' },
  { className: 'Ignore', field: 'theIgnored', most: 200, full: 'Your list of ignored players is full.' },
];

async function fillTo(count, className, field, owner) {
  for (let i = 0; i < count; i += 50) {
    const requests = Array.from({ length: Math.min(50, count - i) }, (_, j) => ({
      method: 'POST', path: `/parse/classes/${className}`,
      body: { theUser: pointer('_User', owner.id), [field]: pointer('_User', `filler${i + j}`) },
    }));
    const answer = await request('POST', 'batch', { master: true, body: { requests } });
    assert.equal(answer.status, 200, answer.text.slice(0, 300));
  }
}

const rowsOf = async (className, owner) => {
  const where = encodeURIComponent(JSON.stringify({ theUser: pointer('_User', owner.id) }));
  return (await request('GET', `classes/${className}?where=${where}&count=1&limit=0`, { master: true })).body.count;
};

test('a friend list and an ignore list hold their bound of rows, also when rows are asked for side by side', async () => {
  const ann = await signUp();
  const others = [];
  for (let i = 0; i < 7; i++) {
    others.push(await signUp());
  }
  for (const { className, field, most, full } of LISTS) {
    await fillTo(most - 1, className, field, ann);
    // The last room, asked for by several at once: one of them takes it.
    const answers = await Promise.all(others.slice(0, 5).map(other =>
      request('POST', `classes/${className}`, { token: ann.token, body: row(ann, field, other) })));
    assert.ok(answers.some(answer => answer.status === 201), answers.map(answer => answer.text).join(' '));
    assert.equal(await rowsOf(className, ann), most);
    // A full list takes no row more, whichever way it is asked.
    assertRefused(await request('POST', `classes/${className}`, { token: ann.token, body: row(ann, field, others[5]) }),
      400, 119, full);
    if (className === 'Friends') {
      assertRefused(await call('addFriendByUsername', { username: others[6].username }, ann.token), 400, 119, full);
      assertRefused(await call('addFriendByEmail', { email: others[6].email }, ann.token), 400, 119, full);
    }
    assert.equal(await rowsOf(className, ann), most);
  }
  // A row removed makes room again.
  const kept = (await result('getFriends', {}, ann.token))[0];
  await result('removeFriend', { friendId: kept.id }, ann.token);
  assert.equal((await call('addFriendByUsername', { username: others[6].username }, ann.token)).status, 200);
});
