'use strict';
// Accounts: log-in by e-mail address, changes of name, password and address, and the
// friends-only invitation filter. Sign-up, log-in by name, log-out, the user's own record and
// password resets are the server's own endpoints; the triggers below hold them to the same
// rules.

/* global Parse */

const check = require('./checks');
const { defineForUser, defineOpen } = require('./define');
const { MASTER, findUserBy } = require('./users');
const { MAX_SESSIONS } = require('../storeBounds');
const { destroyPresent } = require('./removal');

const BAD_LOGIN = 'invalid login parameters';
const MAX_DATE = 40;

// The game turns this text with code 101 into its own "Incorrect username or password.".
defineOpen('loginByEmail', async (params, request) => {
  const address = check.isEmail(params.email) ? params.email : null;
  const password = typeof params.password === 'string' ? params.password : '';
  const found = address && password ? await findUserBy('email', address) : null;
  if (!found) {
    throw check.failure(Parse.Error.OBJECT_NOT_FOUND, BAD_LOGIN);
  }
  let user;
  try {
    user = await Parse.User.logIn(found.get('username'), password,
      request.installationId ? { installationId: request.installationId } : {});
  } catch (error) {
    if (error.code === Parse.Error.OBJECT_NOT_FOUND) {
      throw check.failure(Parse.Error.OBJECT_NOT_FOUND, BAD_LOGIN);
    }
    throw error;
  }
  return {
    sessionToken: user.getSessionToken(),
    objectId: user.id,
    username: user.get('username'),
    email: user.get('email') || '',
  };
});

defineForUser('changeUsername', async (user, params) => {
  const username = check.username(params);
  user.set('username', username);
  await user.save(null, MASTER);
  return { username };
});

defineForUser('changeEmail', async (user, params) => {
  const email = check.email(params);
  user.set('email', email);
  await user.save(null, MASTER);
  return { email };
});

// The session that changed the password stays valid; every other session of the user ends.
// The answer names the user whose password changed, so the game knows it is about its request.
defineForUser('changePassword', async (user, params) => {
  const password = check.password(params);
  user.setPassword(password);
  await user.save(null, Object.assign({ context: { keepSessionToken: user.getSessionToken() } }, MASTER));
  return { objectId: user.id };
});

function filterEnd(value) {
  return value === '0' ||
    (typeof value === 'string' && value.length <= MAX_DATE && Number.isFinite(Date.parse(value)));
}

defineForUser('whitelistFriendsUntil', async (user, params) => {
  const on = params.whitelistFriends === true || params.whitelistFriends === 'true';
  if (!on && params.whitelistFriends !== false && params.whitelistFriends !== 'false') {
    throw check.invalid('Invalid whitelistFriends.');
  }
  const until = on ? params.whitelistFriendsUntil : '0';
  if (!filterEnd(until) || (on && until === '0')) {
    throw check.invalid('Invalid whitelistFriendsUntil.');
  }
  user.set('whitelistFriendsUntil', until);
  await user.save(null, MASTER);
  return { whitelistFriends: on ? 'true' : 'false', whitelistFriendsUntil: until };
});

// A user may change his own record through the REST interface too: the same rules hold there.
Parse.Cloud.beforeSave(Parse.User, request => {
  const user = request.object;
  delete request.context.revokeSessionsBut;
  // A new object counts every member as changed, so members it lacks are skipped.
  const changed = name => user.dirty(name) && user.get(name) !== undefined;
  if (!request.master) {
    if (changed('username')) {
      check.username({ username: user.get('username') });
    }
    if (changed('email')) {
      check.email({ email: user.get('email') });
    }
    if (changed('whitelistFriendsUntil') && !filterEnd(user.get('whitelistFriendsUntil'))) {
      throw check.invalid('Invalid whitelistFriendsUntil.');
    }
  }
  if (!user.isNew() && user.dirty('password')) {
    const keep = request.master ? request.context.keepSessionToken
      : request.user && request.user.getSessionToken();
    request.context.revokeSessionsBut = keep || '';
  }
});

// Every log-in makes a session (by name and by e-mail address alike); past the bound the
// oldest ones end. The device that held one is told its session ended, as for any ended
// session, and its kept turns wait for its next log-in.
Parse.Cloud.afterLogin(async request => {
  const old = await new Parse.Query(Parse.Session)
    .equalTo('user', request.object)
    .descending('createdAt')
    .addDescending('objectId')
    .skip(MAX_SESSIONS)
    .limit(100)
    .find(MASTER);
  // Log-ins side by side find the same oldest sessions: what another one removed is done, and
  // a trim that failed waits for the next log-in rather than failing this one.
  await destroyPresent(old, 'sessions past the bound');
});

Parse.Cloud.afterSave(Parse.User, async request => {
  const keep = request.context.revokeSessionsBut;
  if (keep === undefined) {
    return;
  }
  const sessions = await new Parse.Query(Parse.Session)
    .equalTo('user', request.object)
    .notEqualTo('sessionToken', keep)
    .find(MASTER);
  await destroyPresent(sessions, 'sessions of a changed password');
});
