'use strict';
// Friends and ignored players. A friend list is one player's own: adding someone does not add
// you to his list. The game also creates Friends and Ignore rows itself through the REST
// interface; the triggers hold those to the same rules as the functions.

/* global Parse */

const check = require('./checks');
const { defineForUser } = require('./define');
const { serialized } = require('./serial');
const users = require('./users');
const quota = require('../quota');

const { MASTER, userPointer } = users;
const MAX_FRIENDS = 1000;
// How many rows one player's list may hold, and the text when it is full.
const LISTS = {
  Friends: { most: quota.MAX_FRIENDS, full: 'Your friend list is full.' },
  Ignore: { most: quota.MAX_IGNORED, full: 'Your list of ignored players is full.' },
};

async function mustHaveRoom(className, user) {
  if (await new Parse.Query(className).equalTo('theUser', user).count(MASTER) >= LISTS[className].most) {
    throw check.forbidden(LISTS[className].full);
  }
}

function ownRowAcl(userId) {
  const acl = new Parse.ACL();
  acl.setReadAccess(userId, true);
  return acl;
}

defineForUser('getFriends', async user => {
  const rows = await new Parse.Query('Friends')
    .equalTo('theUser', user)
    .include('theFriend')
    .limit(MAX_FRIENDS)
    .find(MASTER);
  const friends = new Map();
  for (const row of rows) {
    const friend = row.get('theFriend');
    // A friend whose account is gone comes back without a name: left out.
    if (friend && typeof friend.get('username') === 'string') {
      friends.set(friend.id, { id: friend.id, username: friend.get('username') });
    }
  }
  return [...friends.values()];
});

async function addFriend(user, friend) {
  if (!friend) {
    throw check.notFound('There is no player with that name.');
  }
  if (friend.id === user.id) {
    throw check.invalid('You cannot add yourself as a friend.');
  }
  if (await users.isFriend(user.id, friend.id)) {
    throw check.failure(Parse.Error.DUPLICATE_VALUE, 'You are already friends.');
  }
  await mustHaveRoom('Friends', user);
  const row = new Parse.Object('Friends');
  row.set({ theUser: user, theFriend: friend });
  row.setACL(ownRowAcl(user.id));
  await row.save(null, MASTER);
  return { id: friend.id, username: friend.get('username') };
}

defineForUser('addFriendByUsername', async (user, params) => {
  const name = check.text(params, 'username', { max: 64 });
  return addFriend(user, name === '' ? null : await users.findUserBy('username', name));
});

// The answer repeats the address asked for (not the one stored), which the game checks it by.
defineForUser('addFriendByEmail', async (user, params) => {
  const email = check.email(params);
  const friend = await users.findUserBy('email', email);
  if (!friend) {
    throw check.notFound('There is no player with that email address.');
  }
  return Object.assign(await addFriend(user, friend), { email });
});

async function removeRows(className, field, user, otherId) {
  const rows = await new Parse.Query(className)
    .equalTo('theUser', user)
    .equalTo(field, userPointer(otherId))
    .find(MASTER);
  await Parse.Object.destroyAll(rows, MASTER);
}

// Each answer names the player it was asked about.
defineForUser('removeFriend', async (user, params) => {
  const friendId = check.objectId(params, 'friendId');
  await removeRows('Friends', 'theFriend', user, friendId);
  return { friendId };
});

defineForUser('removeIgnore', async (user, params) => {
  const ignoreId = check.objectId(params, 'ignoreId');
  await removeRows('Ignore', 'theIgnored', user, ignoreId);
  return { ignoreId };
});

// A row made by the game names the signed-in user as its owner and another existing user.
function guardRow(className, field, duplicateText) {
  Parse.Cloud.beforeSave(className, async request => {
    if (request.master) {
      return;
    }
    const row = request.object;
    if (!row.isNew()) {
      throw check.forbidden(`A ${className} entry cannot be changed.`);
    }
    const user = request.user;
    const owner = row.get('theUser');
    if (!owner || owner.id !== user.id) {
      throw check.forbidden('theUser must be the signed-in user.');
    }
    const other = row.get(field);
    if (!other || other.className !== '_User' || !check.ID_PATTERN.test(other.id || '')) {
      throw check.invalid(`Invalid ${field}.`);
    }
    if (other.id === user.id) {
      throw check.invalid(`${field} cannot be the signed-in user.`);
    }
    if (!(await users.getUser(other.id))) {
      throw check.notFound('There is no such player.');
    }
    if (await new Parse.Query(className).equalTo('theUser', user).equalTo(field, other).first(MASTER)) {
      throw check.failure(Parse.Error.DUPLICATE_VALUE, duplicateText);
    }
    await mustHaveRoom(className, user);
    row.setACL(ownRowAcl(user.id));
  });
  // Requests sent side by side all pass the checks above before any is stored: of the rows
  // about the same two players the first stays, and a row past the list's room goes.
  Parse.Cloud.afterSave(className, request => serialized(async () => {
    const owner = request.object.get('theUser');
    if (await new Parse.Query(className).equalTo('theUser', owner).count(MASTER) > LISTS[className].most) {
      await request.object.destroy(MASTER);
      return;
    }
    const rows = await new Parse.Query(className)
      .equalTo('theUser', request.object.get('theUser'))
      .equalTo(field, request.object.get(field))
      .ascending('createdAt')
      .addAscending('objectId')
      .limit(100)
      .find(MASTER);
    await Parse.Object.destroyAll(rows.slice(1), MASTER);
  }));
}

guardRow('Friends', 'theFriend', 'You are already friends.');
guardRow('Ignore', 'theIgnored', 'That player is already ignored.');
