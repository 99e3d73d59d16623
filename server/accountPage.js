'use strict';
// The page on which a player deletes the account; the game opens it from its account screen.
//
//   GET  /account/delete_account.html   a form: user name or e-mail address, password
//   POST /account/delete_account.html   deletes the account when the password is right
//
// Deleting ends the user's sessions, removes the user's friend and ignore rows (both ways) and
// the user. Matches stay, so opponents keep their history. The page carries no script and
// shows no text it was sent.

/* global Parse */

const express = require('express');
const { isClosed, CLOSED_TEXT } = require('./serviceStatus');
const { accountLimit, PAGE_ATTEMPTS, LIMITED_TEXT } = require('./rateLimits');

const MASTER = { useMasterKey: true };
const MAX_FIELD = 320;

const escapeRegex = text => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function page(message) {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Delete your Kelvador account</title></head>
<body>
<h1>Delete your Kelvador account</h1>
${message ? `<p>${message}</p>` : ''}
<form method="post" action="delete_account.html">
<p><label>User name or e-mail address: <input name="user" maxlength="${MAX_FIELD}"></label></p>
<p><label>Password: <input name="password" type="password" maxlength="${MAX_FIELD}"></label></p>
<p><button type="submit">Delete my account</button></p>
</form>
<p>Deleting your account cannot be undone. Your matches stay in your opponents' lists.</p>
</body></html>
`;
}

async function logIn(user, password) {
  let name = user;
  if (user.includes('@')) {
    const found = await new Parse.Query(Parse.User).matches('email', `^${escapeRegex(user)}$`, 'i').first(MASTER);
    if (!found) {
      return null;
    }
    name = found.get('username');
  }
  try {
    return await Parse.User.logIn(name, password);
  } catch (error) {
    if (error.code === Parse.Error.OBJECT_NOT_FOUND) {
      return null;
    }
    throw error;
  }
}

async function destroyWhere(className, field, user) {
  const rows = await new Parse.Query(className).equalTo(field, user).limit(10000).find(MASTER);
  await Parse.Object.destroyAll(rows, MASTER);
}

async function deleteAccount(user) {
  const pointer = Parse.User.createWithoutData(user.id);
  await destroyWhere('_Session', 'user', pointer);
  await destroyWhere('Friends', 'theUser', pointer);
  await destroyWhere('Friends', 'theFriend', pointer);
  await destroyWhere('Ignore', 'theUser', pointer);
  await destroyWhere('Ignore', 'theIgnored', pointer);
  await pointer.destroy(MASTER);
}

// limited: false lifts the limit on attempts (the test run's shared server); known: the
// server's answers the limit counts on (identities.js).
function accountRouter({ limited = true, known } = {}) {
  const router = express.Router();
  // The page checks passwords as a log-in does, so it is held to the log-in's limits: failed
  // attempts per account and address, and a ceiling per address of failures against accounts
  // that exist.
  const attempt = limited ? accountLimit(PAGE_ATTEMPTS, known.accountExists) : async () => () => {};
  const send = (res, status, message) => {
    res.set('Cache-Control', 'no-store');
    res.set('Content-Security-Policy', "default-src 'none'; form-action 'self'");
    res.status(status).type('html').send(page(message));
  };
  router.get('/delete_account.html', (req, res) => send(res, 200, ''));
  router.post('/delete_account.html', express.urlencoded({ extended: false, limit: '4kb' }), async (req, res) => {
    if (isClosed()) {
      // The page shows only its own texts.
      send(res, 503, CLOSED_TEXT);
      return;
    }
    // A post that is no form leaves no body at all.
    const form = req.body && typeof req.body === 'object' ? req.body : {};
    const user = typeof form.user === 'string' ? form.user.trim() : '';
    const password = typeof form.password === 'string' ? form.password : '';
    const undo = await attempt(req.ip, user.includes('@') ? 'email' : 'username', user);
    if (!undo) {
      send(res, 429, LIMITED_TEXT);
      return;
    }
    // Only a wrong name or password counts as a failed attempt: a form without them, or a
    // fault of the server's own (its database away, say), counts for nothing.
    let refused = false;
    try {
      // A NUL cannot be in any name or address, and the database refuses to compare one.
      if (!user || !password || user.length > MAX_FIELD || password.length > MAX_FIELD ||
          user.includes('\u0000')) {
        send(res, 400, 'Please enter your user name or e-mail address and your password.');
        return;
      }
      const found = await logIn(user, password);
      if (!found) {
        refused = true;
        send(res, 403, 'Incorrect username or password.');
        return;
      }
      await deleteAccount(found);
      send(res, 200, 'Your account has been deleted.');
    } catch (error) {
      console.error(`account deletion failed: ${error && error.message ? error.message : error}`);
      send(res, 500, 'The account could not be deleted. Please try again later.');
    } finally {
      if (!refused) {
        undo();
      }
    }
  });
  return router;
}

module.exports = { accountRouter };
