'use strict';
// How often one may knock at the doors that invite abuse: guessing passwords, sending reset
// mails, making accounts, pestering players with invitations or probing e-mail addresses. The
// counts leave ample room for a player who mistypes or invites a few friends.
//
// The server counts for itself, in the gate in front of the REST interface, rather than with
// parse-server's limits, which matched the whole URL (a query string slipped past them), only
// the methods named, and skipped any request that showed a master-key header:
//  - a route is matched on its path alone, without the query, and on every method;
//  - failed log-ins count per account and address: one player's wrong passwords never lock out
//    another player behind the same address (a LAN, a proxy, a NAT). An attempt counts from
//    the moment it arrives (so attempts sent side by side count too) and is taken back once it
//    succeeded. A looser count per address still holds whoever tries many accounts;
//  - invitations and address probes count per session, the rest per address.
// A request refused by a limit counts no further. Every request reaches this server from its
// own machine (it listens on the loopback interface only), so the limits count those too.

const MINUTE = 60 * 1000;
const LIMITED_TEXT = 'Too many attempts. Please wait a few minutes and try again.';
// Entries kept before the expired ones are swept out.
const SWEEP_AT = 10000;

// Counts in fixed windows: a key's window starts with its first count.
class WindowCounter {
  constructor(count, minutes) {
    this.count = count;
    this.window = minutes * MINUTE;
    this.seen = new Map();
  }

  entry(key, now) {
    let entry = this.seen.get(key);
    if (!entry || now - entry.since >= this.window) {
      entry = { since: now, count: 0 };
      this.seen.set(key, entry);
      if (this.seen.size > SWEEP_AT) {
        for (const [old, value] of this.seen) {
          if (now - value.since >= this.window) {
            this.seen.delete(old);
          }
        }
      }
    }
    return entry;
  }

  full(key, now = Date.now()) {
    return this.entry(key, now).count >= this.count;
  }

  // Counts one; the returned function takes it back (within the same window only).
  add(key, now = Date.now()) {
    const entry = this.entry(key, now);
    entry.count += 1;
    return () => {
      if (this.seen.get(key) === entry && entry.count > 0) {
        entry.count -= 1;
      }
    };
  }
}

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

// A limit on failed log-ins: per account and address, and looser per address.
const logIns = (path, account) => ({
  path, account, count: 10, minutes: 5, addressCount: 100,
});
// A limit on every request to the path, keyed by the address or the session.
const plain = (path, count, minutes, zone = 'address') => ({ path, count, minutes, zone });

const LIMITS = [
  logIns('/login', req => field(req, 'username')),
  logIns('/functions/loginByEmail', req => field(req, 'email')),
  plain('/requestPasswordReset', 3, 60),
  plain('/users', 10, 60),
  plain('/functions/invite', 10, 10, 'session'),
  plain('/functions/addFriendByEmail', 10, 10, 'session'),
];

// The account page checks passwords outside the REST interface: it keeps its own count, as
// strict as the log-in's.
const PAGE_ATTEMPTS = { count: 10, minutes: 5, addressCount: 100 };

// Failed password checks of one kind: check(address, account) says whether one more may be
// tried and, when it may, counts it and gives back the function that takes it back.
function failedLogIns({ count, minutes, addressCount }) {
  const pairs = new WindowCounter(count, minutes);
  const addresses = new WindowCounter(addressCount, minutes);
  return (address, account) => {
    const pair = JSON.stringify([address, accountKey(account)]);
    const now = Date.now();
    if (pairs.full(pair, now) || addresses.full(address, now)) {
      return null;
    }
    const undoPair = pairs.add(pair, now);
    const undoAddress = addresses.add(address, now);
    return () => {
      undoPair();
      undoAddress();
    };
  };
}

function refuseLimited(res) {
  res.status(429).json({ code: 100, error: LIMITED_TEXT });
}

// The middleware: req.path is the path below the REST root, without its query.
function rateLimiter(limits = LIMITS) {
  const checks = limits.map(limit => {
    if (limit.account) {
      const check = failedLogIns(limit);
      return { path: limit.path, handle: (req, res) => {
        const undo = check(req.ip, limit.account(req));
        if (!undo) {
          return false;
        }
        // A log-in that succeeded is no failure.
        res.on('finish', () => {
          if (res.statusCode >= 200 && res.statusCode < 300) {
            undo();
          }
        });
        return true;
      } };
    }
    const counter = new WindowCounter(limit.count, limit.minutes);
    return { path: limit.path, handle: req => {
      const key = limit.zone === 'session' && sessionOf(req) ? `session:${sessionOf(req)}` : `address:${req.ip}`;
      if (counter.full(key)) {
        return false;
      }
      counter.add(key);
      return true;
    } };
  });
  return (req, res, next) => {
    // The server's own router takes a path in any case, and with a trailing or doubled slash.
    const path = req.path.toLowerCase().replace(/\/{2,}/g, '/').replace(/(.)\/$/, '$1');
    for (const check of checks) {
      if (check.path.toLowerCase() === path && !check.handle(req, res)) {
        refuseLimited(res);
        return;
      }
    }
    next();
  };
}

module.exports = { rateLimits: LIMITS, rateLimiter, failedLogIns, PAGE_ATTEMPTS, LIMITED_TEXT };
