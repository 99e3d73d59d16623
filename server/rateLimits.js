'use strict';
// How often one may knock at the doors that invite abuse: guessing passwords, sending reset
// mails, making accounts, pestering players with invitations or probing e-mail addresses. The
// counts leave ample room for a player who mistypes or invites a few friends, and the counts
// per address leave room for many players behind one address (a school, a carrier's shared
// address; and every request reaches this server from its own machine, since it listens on
// the loopback interface only).
//
// The server counts for itself, in the gate in front of the REST interface, rather than with
// parse-server's limits, which matched the whole URL (a query string slipped past them), only
// the methods named, and skipped any request that showed a master-key header:
//  - a route is matched on its path alone, without the query, and on every method;
//  - a count is kept only on what the server has checked: the address a request came from,
//    the user of a session the server knows, whether an account asked for exists. A session
//    token the server does not know counts for nothing (the server refuses the request);
//  - a request counts from the moment it arrives (so requests sent side by side count too), and
//    is taken back when the server failed it (a 5xx: its database was away, say): an outage of
//    the server's own parts never counts against a player;
//  - failed log-ins count per account asked for and address, and only those the server refused
//    for their name or password: any other answer takes the attempt back. Names that exist and
//    names that do not are counted alike, each in a store of
//    its own, so that the answers tell neither apart and made-up names cannot push a real
//    account's count out. A ceiling per address holds whoever tries many real accounts; it
//    counts only failures against accounts that exist, so made-up names refuse nobody else;
//  - reset mails count per address asked for, and against a ceiling per address that counts
//    only requests for addresses of an account (the others send no mail);
//  - friends added by name or by row, and ignored players, count per user: each adds a row to
//    a list of its own, and a name tried is a probe for an account;
//  - invitations, address probes, requests for a random opponent and uploads of match states
//    count per user, sign-ups per address. Each request for an opponent may leave a match, and
//    each upload a state of up to 64 kB, for good.
// A request refused by a limit counts no further.

const { WindowCounter } = require('./windowCounter');

const LIMITED_TEXT = 'Too many attempts. Please wait a few minutes and try again.';

const text = value => (typeof value === 'string' ? value : '');
// Names and addresses are compared as the player may type them: a change of case or spaces
// around it is no new account to guess at.
const accountKey = value => text(value).trim().toLowerCase().slice(0, 320);

// Where a request carries what: a log-in takes its name from the body or, sent as GET, from the
// query.
const field = (req, name) => (req.body && typeof req.body === 'object' && !Array.isArray(req.body) &&
  typeof req.body[name] === 'string' ? req.body[name] : text(req.query[name]));
const sessionOf = req => text(req.get('X-Parse-Session-Token')) ||
  (req.body && typeof req.body === 'object' ? text(req.body._SessionToken) : '');

// The server's answer to a wrong name or password (code 101), by name and by e-mail address.
const BAD_LOGIN_STATUS = 404;

// Whether a request the server answered with `status` stays counted.
const counted = (limit, status) => (limit.failuresOnly ? status === BAD_LOGIN_STATUS : status < 500);

// Failed log-ins: per account (its user name or e-mail address) and address, and a ceiling per
// address of failures against accounts that exist.
const logIns = (path, accountField) => ({
  path, zone: 'account', accountField, asked: req => field(req, accountField),
  count: 10, minutes: 5, ceiling: 300, withAddress: true, failuresOnly: true,
});
// Reset mails: per address asked for, and a ceiling per address of mails to accounts.
const resetMails = path => ({
  path, zone: 'account', accountField: 'email', asked: req => field(req, 'email'),
  count: 3, minutes: 60, ceiling: 100, withAddress: false, failuresOnly: false,
});
const perAddress = (path, count, minutes) => ({ path, zone: 'address', count, minutes });
const perUser = (path, count, minutes) => ({ path, zone: 'user', count, minutes });

const LIMITS = [
  logIns('/login', 'username'),
  logIns('/functions/loginByEmail', 'email'),
  resetMails('/requestPasswordReset'),
  perAddress('/users', 100, 60),
  perUser('/functions/invite', 10, 10),
  perUser('/functions/addFriendByEmail', 10, 10),
  perUser('/functions/addFriendByUsername', 10, 10),
  perUser('/classes/Friends', 20, 10),
  perUser('/classes/Ignore', 20, 10),
  perUser('/functions/requestMatch', 20, 10),
  perUser('/classes/MatchState', 60, 10),
];

// The account page checks passwords outside the REST interface: it keeps its own count, as
// strict as the log-in's.
const PAGE_ATTEMPTS = { count: 10, minutes: 5, ceiling: 300, withAddress: true };

// Requests about an account asked for by name or address. check(address, field, asked) says
// whether one more may be made and, when it may, counts it and gives back the function that
// takes it back. accountExists(field, value) is the server's answer.
function accountLimit({ count, minutes, ceiling, withAddress }, accountExists) {
  const known = new WindowCounter(count, minutes);
  const unknown = new WindowCounter(count, minutes);
  const addresses = new WindowCounter(ceiling, minutes);
  const check = async (address, accountField, asked) => {
    if (addresses.full(address)) {
      return null;
    }
    let exists;
    try {
      exists = await accountExists(accountField, asked);
    } catch (error) {
      // Counted as a real account: a fault of the database lifts no limit.
      console.error(`account look-up failed: ${error && error.message ? error.message : error}`);
      exists = true;
    }
    const key = withAddress ? JSON.stringify([address, accountKey(asked)]) : accountKey(asked);
    const store = exists ? known : unknown;
    // Asked again: the look-up let other requests in.
    if (store.full(key) || addresses.full(address)) {
      return null;
    }
    const undoKey = store.add(key);
    const undoAddress = exists ? addresses.add(address) : () => {};
    return () => {
      undoKey();
      undoAddress();
    };
  };
  check.stores = [known, unknown, addresses];
  return check;
}

// The server's own router takes a path in any case, and with a trailing or doubled slash.
const routedPath = path => path.toLowerCase().replace(/\/{2,}/g, '/').replace(/(.)\/$/, '$1');

function refuseLimited(res) {
  res.status(429).json({ code: 100, error: LIMITED_TEXT });
}

// Takes the count back once the server's answer shows it should not stay. An answer that never
// went out (the client left first) leaves it counted.
function settleOnAnswer(limit, res, undo) {
  res.on('finish', () => {
    if (!counted(limit, res.statusCode)) {
      undo();
    }
  });
}

// One limit as the middleware holds it: pass(req, res) resolves to whether the request may
// go on, and has counted it when it may.
function limitCheck(limit, { sessionUser, accountExists }) {
  if (limit.zone === 'account') {
    const check = accountLimit(limit, accountExists);
    return { path: limit.path, stores: check.stores, pass: async (req, res) => {
      const undo = await check(req.ip, limit.accountField, limit.asked(req));
      if (!undo) {
        return false;
      }
      settleOnAnswer(limit, res, undo);
      return true;
    } };
  }
  const counter = new WindowCounter(limit.count, limit.minutes);
  return { path: limit.path, stores: [counter], pass: async (req, res) => {
    const key = limit.zone === 'user' ? await sessionUser(sessionOf(req)) : req.ip;
    if (!key) {
      // No session the server knows: it refuses the request itself.
      return true;
    }
    if (counter.full(key)) {
      return false;
    }
    settleOnAnswer(limit, res, counter.add(key));
    return true;
  } };
}

// The middleware: req.path is the path below the REST root, without its query. known holds the
// server's answers: sessionUser(token) and accountExists(field, value) (identities.js).
function rateLimiter(limits, known) {
  const checks = limits.map(limit => limitCheck(limit, known));
  const middleware = async (req, res, next) => {
    const path = routedPath(req.path);
    try {
      for (const check of checks) {
        if (check.path.toLowerCase() === path && !(await check.pass(req, res))) {
          refuseLimited(res);
          return;
        }
      }
    } catch (error) {
      console.error(`rate limit check failed: ${error && error.message ? error.message : error}`);
      res.status(500).json({ code: 1, error: 'The game service could not complete the request.' });
      return;
    }
    next();
  };
  // What the limits keep, for the tests that hold it bounded.
  middleware.entries = () => checks.reduce((sum, check) =>
    sum + check.stores.reduce((total, store) => total + store.size, 0), 0);
  return middleware;
}

module.exports = { rateLimits: LIMITS, rateLimiter, accountLimit, routedPath, PAGE_ATTEMPTS, LIMITED_TEXT };
